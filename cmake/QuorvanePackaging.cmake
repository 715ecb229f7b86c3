# The Debian package: `cpack -G DEB` in the build folder packs what `cmake --install`
# puts in place, under /usr. Its dependencies are worked out from the libraries the
# programs link (Qt 6, QScintilla, RtAudio, libsndfile and the C++ run time), never
# from the build tools.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VENDOR "Quorvane developers")
set(CPACK_PACKAGE_CONTACT "${QUORVANE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "simulator for the programming game Core War")
# Debian shows the description as it stands: lines under 80 characters.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Quorvane lets you write Redcode warriors, watch their battles in a circular"
    "core cell by cell, slow them down at five granularities, step them by hand"
    "and listen to them."
    "It comes with quorvane-battle (battle series for scripts and hills),"
    "tollwick95 (the Redcode assembler) and halvetone (a battle of two warriors"
    "played as sound).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Debian's games section asks for the programs in /usr/games; ours live in /usr/bin
# with the other programs of the prefix.
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUORVANE_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# quorvane and quorvane-battle load libsndfile only when they write a WAV file, so
# its package cannot be worked out from what they link: it is named here.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsndfile1")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
