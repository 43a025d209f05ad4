# An install that works wherever it is put, the AppStream metainfo, and the
# Debian package: cpack -G DEB in the build folder.

set(POPRANGE_HOMEPAGE "https://github.com/poprange/poprange" CACHE STRING "The project's home page")
set(POPRANGE_SCREENSHOTS "https://raw.githubusercontent.com/poprange/poprange/main/docs/images"
    CACHE STRING "Where the README's pictures are on the web, for software centres")
set(POPRANGE_APPSTREAM_ID "io.github.poprange.poprange" CACHE STRING "The AppStream component id")
set(POPRANGE_MAINTAINER "The poprange developers" CACHE STRING "The package's maintainer")

# The game looks for its data from its own folder first, so an install can be
# put anywhere and moved; the configured prefix is only the last resort.
file(RELATIVE_PATH _data_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/poprange)
target_compile_definitions(poprange_app PRIVATE POPRANGE_DATA_FROM_BIN="${_data_from_bin}")

set(POPRANGE_METAINFO ${CMAKE_BINARY_DIR}/${POPRANGE_APPSTREAM_ID}.metainfo.xml)
configure_file(${CMAKE_SOURCE_DIR}/data/poprange.metainfo.xml.in ${POPRANGE_METAINFO} @ONLY)
install(FILES ${POPRANGE_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(CPACK_PACKAGE_NAME poprange)
set(CPACK_PACKAGE_VENDOR "${POPRANGE_MAINTAINER}")
set(CPACK_PACKAGE_CONTACT "${POPRANGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "target-shooting game after a 1990s DOS game")
# Debian shows the long description as it is written: lines of under 80.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Targets pop up on a tiled ground and sink back if nobody hits them. Aim"
  "with the mouse, shoot with the left button and chase the multiplier; after"
  "90 seconds the theme's table of the ten best scores asks for your name."
  "Three themes come with the game, and a theme of your own is one picture"
  "to paint.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${POPRANGE_HOMEPAGE}")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

if(TARGET poprange_system_tests)
  target_compile_definitions(poprange_system_tests PRIVATE
    POPRANGE_METAINFO="${POPRANGE_METAINFO}"
    POPRANGE_DESKTOP_FILE="${CMAKE_SOURCE_DIR}/data/poprange.desktop"
    POPRANGE_CMAKE="${CMAKE_COMMAND}"
    POPRANGE_CPACK="${CMAKE_CPACK_COMMAND}")
endif()
