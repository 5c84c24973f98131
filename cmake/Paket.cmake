# The Debian package: "cpack" in the build folder makes kelvaro_VERSION_ARCH.deb
# from the install rules, and beside it the debug symbols as a -dbgsym .ddeb.

# Who answers for the package, and the AppStream id that software centres know
# the program by (the reverse of a domain the project holds). Placeholders like
# the other build settings; a release passes the real ones with -D.
set(KELVARO_MAINTAINER "Kelvaro maintainers <maintainers@kelvaro.example.invalid>"
    CACHE STRING "Maintainer of the Debian package: name <address>")
set(KELVARO_APPSTREAM_ID "invalid.example.kelvaro"
    CACHE STRING "AppStream component id, reverse domain name in lower case")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvaro)
set(CPACK_PACKAGE_VENDOR "Kelvaro")
set(CPACK_PACKAGE_CONTACT "${KELVARO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "watch and control the charging of a Dacia electric car")
set(CPACK_PACKAGE_DESCRIPTION
    "Kelvaro watches and controls the charging and the climate pre-conditioning
of a Dacia electric car through the car maker's cloud. It stops charging at
the limit you choose, runs charge programmes, starts the climate now or on a
programme, keeps a consumption statistic and logs every contact with the
cloud. It runs with a window on the desktop, or without one as a systemd user
service, and can share its records with a second installation through a
MongoDB server.")

# Installed into a staging folder under DESTDIR with the prefix /usr, so that
# what the install rules decide by the prefix (the unit's path to the program,
# the autostart entry in /etc) is what the package holds.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own translations, for the buttons of its dialogs in the user's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
# The binaries are stripped and their debug symbols go into the -dbgsym
# package, found by build id. Stripping is left to that step: it needs the
# symbols still in the files.
set(CPACK_STRIP_FILES OFF)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_POST_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/PaketDbgsym.cmake")
# The autostart entry lies in /etc: the administrator's changes to it survive
# an upgrade.
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/paket/conffiles"
     CONTENT "/etc/xdg/autostart/kelvaro-autostart.desktop\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${CMAKE_BINARY_DIR}/paket/conffiles")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
