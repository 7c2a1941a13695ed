# The four installation values: the application passphrase, the initial password of the account
# "tg", the fallback password of the account "admin" and the application identifier. None is
# committed. A value given on the command line (-DVARNOCK_...=...) wins; otherwise it is read from
# the git-ignored local file, and a value missing there too is generated once and appended to it.

set(VARNOCK_SETTINGS_FILE "${PROJECT_SOURCE_DIR}/local/install-settings.cmake"
    CACHE FILEPATH "Local file holding the generated installation values")

set(_varnock_alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_")

function(_varnock_random_text out length)
  file(READ /dev/urandom raw LIMIT ${length} HEX)
  set(text "")
  string(LENGTH "${raw}" hexlen)
  math(EXPR last "${hexlen} - 2")
  foreach(i RANGE 0 ${last} 2)
    string(SUBSTRING "${raw}" ${i} 2 byte)
    math(EXPR idx "0x${byte} % 64")
    string(SUBSTRING "${_varnock_alphabet}" ${idx} 1 ch)
    string(APPEND text "${ch}")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

if(EXISTS "${VARNOCK_SETTINGS_FILE}")
  include("${VARNOCK_SETTINGS_FILE}")
endif()

set(_varnock_generated "")
foreach(spec "ENC_PASSWORD;15" "INITIAL_PASSWORD;12" "FALLBACK_PASSWORD;16" "APP_ID;0")
  list(GET spec 0 name)
  list(GET spec 1 length)
  if(DEFINED CACHE{VARNOCK_${name}} AND NOT "$CACHE{VARNOCK_${name}}" STREQUAL "")
    set(_value "$CACHE{VARNOCK_${name}}")
  elseif(DEFINED VARNOCK_LOCAL_${name})
    set(_value "${VARNOCK_LOCAL_${name}}")
  else()
    if(name STREQUAL "APP_ID")
      _varnock_random_text(_suffix 8)
      set(_value "Varnock.ReportScheduler.${_suffix}")
    else()
      _varnock_random_text(_value ${length})
    endif()
    string(APPEND _varnock_generated "set(VARNOCK_LOCAL_${name} \"${_value}\")\n")
  endif()
  set(VARNOCK_VALUE_${name} "${_value}")
endforeach()

if(NOT _varnock_generated STREQUAL "")
  get_filename_component(_dir "${VARNOCK_SETTINGS_FILE}" DIRECTORY)
  file(MAKE_DIRECTORY "${_dir}")
  if(NOT EXISTS "${VARNOCK_SETTINGS_FILE}")
    file(WRITE "${VARNOCK_SETTINGS_FILE}" "# Generated installation values of this checkout. Keep private.\n")
  endif()
  file(APPEND "${VARNOCK_SETTINGS_FILE}" "${_varnock_generated}")
  file(CHMOD "${VARNOCK_SETTINGS_FILE}" PERMISSIONS OWNER_READ OWNER_WRITE)
  message(STATUS "Generated installation values into ${VARNOCK_SETTINGS_FILE} (readable by its owner only)")
endif()

string(LENGTH "${VARNOCK_VALUE_ENC_PASSWORD}" _len)
if(NOT _len EQUAL 15 OR NOT VARNOCK_VALUE_ENC_PASSWORD MATCHES "^[ -~]+$")
  message(WARNING "VARNOCK_ENC_PASSWORD should be 15 printable ASCII characters in a shipped build")
endif()

# Each value becomes a byte list, so no character of it can break the generated C++ source.
function(_varnock_bytes out value)
  string(HEX "${value}" hex)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1', " list "${hex}")
  set(${out} "${list}" PARENT_SCOPE)
endfunction()
_varnock_bytes(VARNOCK_BYTES_ENC_PASSWORD "${VARNOCK_VALUE_ENC_PASSWORD}")
_varnock_bytes(VARNOCK_BYTES_INITIAL_PASSWORD "${VARNOCK_VALUE_INITIAL_PASSWORD}")
_varnock_bytes(VARNOCK_BYTES_FALLBACK_PASSWORD "${VARNOCK_VALUE_FALLBACK_PASSWORD}")
_varnock_bytes(VARNOCK_BYTES_APP_ID "${VARNOCK_VALUE_APP_ID}")
set(VARNOCK_GENERATED_DIR "${PROJECT_BINARY_DIR}/generated")
configure_file("${PROJECT_SOURCE_DIR}/cmake/install_settings_values.h.in"
               "${VARNOCK_GENERATED_DIR}/install_settings_values.h"
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE @ONLY)
