# ICU's character properties (u_charType, u_charDigitValue) for the Windows build, static: the four
# files of ICU's common library that hold them and their compiled-in tables. They need no data
# file, so none is built or shipped.
cmake_minimum_required(VERSION 3.25)
project(icu_properties LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 17)
add_library(icuuc STATIC
  ${ICU_SOURCE}/common/uchar.cpp ${ICU_SOURCE}/common/utrie2.cpp
  ${ICU_SOURCE}/common/cmemory.cpp ${ICU_SOURCE}/common/utf_impl.cpp)
target_include_directories(icuuc PRIVATE ${ICU_SOURCE}/common)
target_compile_definitions(icuuc PRIVATE U_COMMON_IMPLEMENTATION U_STATIC_IMPLEMENTATION)
install(TARGETS icuuc ARCHIVE DESTINATION lib)
install(DIRECTORY ${ICU_SOURCE}/common/unicode DESTINATION include)
