# `make package`: a Debian package of the installed layout (see data/CMakeLists.txt). Its
# dependencies are what dpkg-shlibdeps finds the executables linked against (the Qt runtime
# packages among them) plus the one plugin package no executable names.
#
# The tools of the program folder go into it too: the simulator for training, the replays for a
# look at captured streams. (Installed here, where every target of the tree is known; the rest
# of the layout is installed by src/app and data/.)
install(TARGETS frame-replay capture-replay RUNTIME DESTINATION ${KORVEX_INSTALL_APPDIR})
if(TARGET devsim)
  install(TARGETS devsim RUNTIME DESTINATION ${KORVEX_INSTALL_APPDIR})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Velmora-PK)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Auricular electropuncture diagnosis with a hand-held device")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "The doctor keeps a card index of patients and diagnoses the points of the ear with the\n"
  "device on a serial port: live gauges, charts, the auricle with the current point, the\n"
  "comparison of diagnoses and printed reports. Each user's database is kept in the\n"
  "user's data folder.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Velmora-PK <support@velmora-pk.invalid>")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The SQLite driver of the database is a plugin that Qt loads by name, invisible to
# dpkg-shlibdeps; the other plugins the program loads (platforms, JPEG, sound) come with the
# libraries it links.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite")
include(CPack)
