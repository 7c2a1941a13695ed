# The libraries Varnock links, under one set of target names for both platforms:
#   varnock::icu_uc    Unicode character properties
#   varnock::icu_i18n  time zones and calendars (Linux only; Windows uses its own zone API)
#   varnock::crypto    digests (OpenSSL libcrypto; Windows: CNG)
#   varnock::mariadb   MariaDB Connector/C
#   varnock::curl      libcurl (Windows: schannel)
#   varnock::tcltk     Tcl/Tk 8.6
#   varnock::httplib   cpp-httplib (tests and tools only)
#   varnock::xlsxwriter libxlsxwriter (Excel workbooks)
#   varnock::chart_libs FreeType, HarfBuzz, libpng and zlib (the chart's picture)
#   nlohmann_json::nlohmann_json, GTest::gtest/gmock/gtest_main, Threads::Threads
find_package(Threads REQUIRED)

if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
  find_package(nlohmann_json 3 REQUIRED)
  find_package(OpenSSL REQUIRED COMPONENTS Crypto)
  find_package(ICU REQUIRED COMPONENTS uc i18n)
  find_package(CURL REQUIRED)
  find_package(TCL REQUIRED)
  pkg_check_modules(MARIADB REQUIRED IMPORTED_TARGET libmariadb)
  pkg_check_modules(CPP_HTTPLIB QUIET IMPORTED_TARGET cpp-httplib)
  pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
  pkg_check_modules(CHART_LIBS REQUIRED IMPORTED_TARGET freetype2 harfbuzz libpng zlib)

  add_library(varnock::icu_uc ALIAS ICU::uc)
  add_library(varnock::icu_i18n ALIAS ICU::i18n)
  add_library(varnock::crypto ALIAS OpenSSL::Crypto)
  add_library(varnock::mariadb ALIAS PkgConfig::MARIADB)
  add_library(varnock::curl ALIAS CURL::libcurl)
  add_library(varnock::tcltk INTERFACE IMPORTED)
  target_link_libraries(varnock::tcltk INTERFACE ${TCL_LIBRARY} ${TK_LIBRARY})
  target_include_directories(varnock::tcltk SYSTEM INTERFACE ${TCL_INCLUDE_PATH} ${TK_INCLUDE_PATH})
  add_library(varnock::xlsxwriter ALIAS PkgConfig::XLSXWRITER)
  add_library(varnock::chart_libs ALIAS PkgConfig::CHART_LIBS)
  if(TARGET PkgConfig::CPP_HTTPLIB)
    add_library(varnock::httplib ALIAS PkgConfig::CPP_HTTPLIB)
  endif()
  return()
endif()

# Windows: the libraries scripts/build-windows-deps built from Debian's sources.
enable_language(RC)  # the executable's icon and manifest
set(VARNOCK_WINDOWS_PREFIX "" CACHE PATH "Windows libraries built by scripts/build-windows-deps")
if(NOT EXISTS "${VARNOCK_WINDOWS_PREFIX}/.complete")
  message(FATAL_ERROR "VARNOCK_WINDOWS_PREFIX must name a folder made by "
                      "scripts/build-windows-deps (got '${VARNOCK_WINDOWS_PREFIX}')")
endif()
set(_p "${VARNOCK_WINDOWS_PREFIX}")
list(APPEND CMAKE_FIND_ROOT_PATH "${_p}")
list(APPEND CMAKE_PREFIX_PATH "${_p}")

# Header-only libraries come from the build machine; only their own folders are made visible, so
# no Linux header can leak into a Windows compile.
set(_host_headers "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${_host_headers}")
file(CREATE_LINK /usr/include/nlohmann "${_host_headers}/nlohmann" SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${_host_headers}")
# cpp-httplib whole (Debian's package ships it split, its body in a Linux library): the header
# that scripts/windows/httplib-header unpacks from Debian's source package.
set(VARNOCK_WINDOWS_HTTPLIB "" CACHE PATH "Folder holding the single-header httplib.h")
if(EXISTS "${VARNOCK_WINDOWS_HTTPLIB}/httplib.h")
  add_library(varnock::httplib INTERFACE IMPORTED)
  target_include_directories(varnock::httplib SYSTEM INTERFACE "${VARNOCK_WINDOWS_HTTPLIB}")
  target_link_libraries(varnock::httplib INTERFACE ws2_32 crypt32)
endif()

add_library(varnock::icu_uc INTERFACE IMPORTED)
target_include_directories(varnock::icu_uc SYSTEM INTERFACE "${_p}/include")
target_compile_definitions(varnock::icu_uc INTERFACE U_STATIC_IMPLEMENTATION)
target_link_libraries(varnock::icu_uc INTERFACE "${_p}/lib/libicuuc.a")

add_library(varnock::crypto INTERFACE IMPORTED)
target_link_libraries(varnock::crypto INTERFACE bcrypt)

add_library(varnock::mariadb INTERFACE IMPORTED)
target_include_directories(varnock::mariadb SYSTEM INTERFACE "${_p}/include/mariadb")
target_link_libraries(varnock::mariadb INTERFACE "${_p}/lib/mariadb/libmariadbclient.a"
  ws2_32 secur32 crypt32 bcrypt shlwapi advapi32)

add_library(varnock::curl INTERFACE IMPORTED)
target_include_directories(varnock::curl SYSTEM INTERFACE "${_p}/include")
target_compile_definitions(varnock::curl INTERFACE CURL_STATICLIB)
target_link_libraries(varnock::curl INTERFACE "${_p}/lib/libcurl.a"
  ws2_32 secur32 crypt32 bcrypt iphlpapi advapi32)

# libxlsxwriter and its zlib, built apart by scripts/build-windows-xlsxwriter (their own cache).
set(VARNOCK_WINDOWS_XLSXWRITER "" CACHE PATH "libxlsxwriter built by scripts/build-windows-xlsxwriter")
if(NOT EXISTS "${VARNOCK_WINDOWS_XLSXWRITER}/.complete")
  message(FATAL_ERROR "VARNOCK_WINDOWS_XLSXWRITER must name a folder made by "
                      "scripts/build-windows-xlsxwriter (got '${VARNOCK_WINDOWS_XLSXWRITER}')")
endif()
add_library(varnock::xlsxwriter INTERFACE IMPORTED)
target_include_directories(varnock::xlsxwriter SYSTEM INTERFACE "${VARNOCK_WINDOWS_XLSXWRITER}/include")
target_link_libraries(varnock::xlsxwriter INTERFACE
  "${VARNOCK_WINDOWS_XLSXWRITER}/lib/libxlsxwriter.a" "${VARNOCK_WINDOWS_XLSXWRITER}/lib/libz.a")

# The chart's libraries, static, built apart by scripts/build-windows-chart (their own cache).
set(VARNOCK_WINDOWS_CHART "" CACHE PATH "Chart libraries built by scripts/build-windows-chart")
if(NOT EXISTS "${VARNOCK_WINDOWS_CHART}/.complete")
  message(FATAL_ERROR "VARNOCK_WINDOWS_CHART must name a folder made by "
                      "scripts/build-windows-chart (got '${VARNOCK_WINDOWS_CHART}')")
endif()
add_library(varnock::chart_libs INTERFACE IMPORTED)
target_include_directories(varnock::chart_libs SYSTEM INTERFACE "${VARNOCK_WINDOWS_CHART}/include"
  "${VARNOCK_WINDOWS_CHART}/include/freetype2" "${VARNOCK_WINDOWS_CHART}/include/harfbuzz")
target_link_libraries(varnock::chart_libs INTERFACE "${VARNOCK_WINDOWS_CHART}/lib/libharfbuzz.a"
  "${VARNOCK_WINDOWS_CHART}/lib/libfreetype.a" "${VARNOCK_WINDOWS_CHART}/lib/libpng.a"
  "${VARNOCK_WINDOWS_CHART}/lib/libz.a")

add_library(varnock::tcltk INTERFACE IMPORTED)
target_include_directories(varnock::tcltk SYSTEM INTERFACE "${_p}/include")
target_link_libraries(varnock::tcltk INTERFACE "${_p}/lib/libtcl86.dll.a" "${_p}/lib/libtk86.dll.a")

# One self-contained executable beside the Tcl/Tk DLLs: the C++ and thread runtimes are linked in.
add_link_options(-static)
add_compile_definitions(UNICODE _UNICODE NOMINMAX _WIN32_WINNT=0x0A00)
