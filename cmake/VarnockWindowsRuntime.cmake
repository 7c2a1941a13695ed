# Windows: every executable lands in the build folder's root beside what it needs at run time,
# so varnock.exe and the test programs run from there, and from any folder the folder is copied
# to:
#
#   varnock.exe  tcl86.dll  tk86.dll  zlib1.dll
#   lib/tcl8.6/  lib/tk8.6/     Tcl's and Tk's script libraries (found through lib/ beside the
#                               executable)
#   lib/tcl8/8.5/msgcat-*.tm    the message catalogue module (Tk's dialogs and the passphrase
#                               prompt use it)
#   assets/                     app.ico, app-32.png, app-256.png and both at 125-200 % scaling
#   fonts/                      the program's own "Noto Sans Thai" (Regular, Bold; built by
#                               scripts/windows/thai-face from Debian's fonts) and its licence
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

set(_p "${VARNOCK_WINDOWS_PREFIX}")
set(VARNOCK_WINDOWS_DLLS "${_p}/bin/tcl86.dll" "${_p}/bin/tk86.dll" "${_p}/bin/zlib1.dll")
file(COPY ${VARNOCK_WINDOWS_DLLS} DESTINATION ${PROJECT_BINARY_DIR})
# Tk's demos and the Tcl tests' helpers are not part of the run-time library.
file(COPY "${_p}/lib/tcl8.6" "${_p}/lib/tk8.6" DESTINATION ${PROJECT_BINARY_DIR}/lib
     PATTERN demos EXCLUDE)
file(GLOB _msgcat "${_p}/lib/tcl8/8.5/msgcat-*.tm")
file(COPY ${_msgcat} DESTINATION ${PROJECT_BINARY_DIR}/lib/tcl8/8.5)
file(GLOB varnock_assets ${PROJECT_SOURCE_DIR}/assets/app.ico ${PROJECT_SOURCE_DIR}/assets/app-*.png)
file(COPY ${varnock_assets} DESTINATION ${PROJECT_BINARY_DIR}/assets)

# fonts/ is built on both systems: cmake/VarnockThaiFace.cmake (included by chart/).
