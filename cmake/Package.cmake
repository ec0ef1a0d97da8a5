# The Debian package: "cpack -G DEB" in the build folder (or scripts/package)
# writes velmora_<version>_<arch>.deb with everything "cmake --install"
# installs under /usr. Its library dependencies come from dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Velmora developers")
set(CPACK_PACKAGE_CONTACT "The Velmora developers <velmora@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "self-learning conversation program that speaks Russian")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The settings shipped by default name the DejaVu fonts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, fonts-dejavu-extra")
# The long description under the summary line (CPack indents it).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Velmora answers in Russian with lines from its memory, chosen by how well
each remembered piece of dialogue matches the recent conversation. With
teaching on it learns what it is told. It runs in a window or in a
terminal, and keeps a person's settings, learned memory and log in the
usual per-user folders.")
if(DEFINED VELMORA_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VELMORA_HOMEPAGE})
endif()

include(CPack)
