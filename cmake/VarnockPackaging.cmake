# Installed layout: bin/varnock, share/varnock/assets/*, a desktop entry and its icon.
include(GNUInstallDirs)
install(TARGETS varnock RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES assets/app.ico assets/app-32.png assets/app-256.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/varnock/assets)
install(FILES packaging/varnock.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES assets/app-256.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
        RENAME varnock.png)
install(FILES assets/app-32.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps
        RENAME varnock.png)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnock)
set(CPACK_PACKAGE_VENDOR "Varnock")
set(CPACK_PACKAGE_CONTACT "Varnock maintainers <varnock@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Scheduled SQL reports delivered to Telegram")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Runtime libraries of Debian 12 and the fonts the interface is drawn with.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libtcl8.6, libtk8.6, libmariadb3, libcurl4, libssl3, libicu72, libstdc++6, fonts-thai-tlwg, fonts-symbola")
include(CPack)
