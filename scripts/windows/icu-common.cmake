# ICU's common library and its stub data, static, for the Windows build. The character property
# tables are compiled into the common library, so no data file is needed for them.
cmake_minimum_required(VERSION 3.25)
project(icu_common LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 17)
file(GLOB common_sources ${ICU_SOURCE}/common/*.cpp)
add_library(icuuc STATIC ${common_sources})
add_library(icudata STATIC ${ICU_SOURCE}/stubdata/stubdata.cpp)
foreach(target icuuc icudata)
  target_include_directories(${target} PRIVATE ${ICU_SOURCE}/common)
  target_compile_definitions(${target} PRIVATE U_COMMON_IMPLEMENTATION U_STATIC_IMPLEMENTATION
   
    U_ATTRIBUTE_DEPRECATED=)
endforeach()
install(TARGETS icuuc icudata ARCHIVE DESTINATION lib)
install(DIRECTORY ${ICU_SOURCE}/common/unicode DESTINATION include)
