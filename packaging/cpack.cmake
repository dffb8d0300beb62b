# The Debian package built by `make package`: velamo_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velamo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "Velamo developers <velamo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "catches every picture put on the clipboard")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Velamo waits hidden in the background and catches every picture that lands on\nthe clipboard. It saves it at once as JPEG, BMP or PNG on the desktop, asks\nfor a name, or shows it in a small editor. Ctrl+F12 brings the window back. The\ninterface is Turkish.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries come from what the program links; the font and Qt's Turkish texts are read
# at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, qt6-translations-l10n")
include(CPack)
