# Installed layout and the Debian package.
#
#   bin/varnock
#   share/varnock/assets/{app.ico,app-*.png}   found at run time as ../share/varnock beside the
#                                              executable's folder; the window icon and the logo
#                                              at 100, 125, 150 and 200 % scaling
#   share/varnock/fonts/NotoSansThai-{Regular,Bold}.ttf      the chart's face (the program's own,
#                                                            the same as on Windows) and its licence
#   share/applications/varnock.desktop
#   share/icons/hicolor/{32x32,256x256}/apps/varnock.png
#
# The run-time lookup names "share" itself, so the data folder stays "share" whatever
# CMAKE_INSTALL_DATADIR says.
include(GNUInstallDirs)
set(VARNOCK_INSTALL_DATA share)

install(TARGETS varnock RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
file(GLOB varnock_scaled_assets ${PROJECT_SOURCE_DIR}/assets/app-*.png)
install(FILES assets/app.ico ${varnock_scaled_assets} DESTINATION ${VARNOCK_INSTALL_DATA}/varnock/assets)
# The face is installed with the program, so building the program builds it.
add_dependencies(varnock thai_face)
install(FILES ${PROJECT_BINARY_DIR}/fonts/NotoSansThai-Regular.ttf
        ${PROJECT_BINARY_DIR}/fonts/NotoSansThai-Bold.ttf
        ${PROJECT_BINARY_DIR}/fonts/NotoSansThai-LICENSE.txt DESTINATION ${VARNOCK_INSTALL_DATA}/varnock/fonts)
install(FILES packaging/varnock.desktop DESTINATION ${VARNOCK_INSTALL_DATA}/applications)
install(FILES assets/app-256.png DESTINATION ${VARNOCK_INSTALL_DATA}/icons/hicolor/256x256/apps
        RENAME varnock.png)
install(FILES assets/app-32.png DESTINATION ${VARNOCK_INSTALL_DATA}/icons/hicolor/32x32/apps
        RENAME varnock.png)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnock)
set(CPACK_PACKAGE_VENDOR "Varnock")
set(CPACK_PACKAGE_CONTACT "Varnock maintainers <varnock@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Scheduled SQL reports delivered to Telegram")
# The long description; CPack puts the summary above it and indents its lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Varnock runs report jobs on a schedule in the Asia/Bangkok zone: each job queries a
MySQL or MariaDB database, fills a message template with the rows and sends the text
to a Telegram chat through the Bot API. It has a Thai Tk user interface with a login
window, and keeps its settings in one JSON file with sealed secrets.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_STRIP_FILES ON)
# dpkg-shlibdeps (package dpkg-dev) works out the shared libraries and their versions from the
# executable itself (Tcl's and Tk's script libraries come with libtcl8.6 and libtk8.6); what it
# cannot see is named here: the fonts the interface is drawn with on X11, Thai with stacked marks
# and monochrome emoji.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-thai-tlwg, fonts-symbola")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-core")
include(CPack)
