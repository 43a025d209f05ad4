# An install that works wherever it is put, the AppStream metainfo, and the
# Debian package: cpack -G DEB in the build folder.

# The maintainer, home page and ids are the project's facts (cmake/project.cmake).

# The game looks for its data from its own folder first, so an install can be
# put anywhere and moved; the configured prefix is only the last resort.
file(RELATIVE_PATH _data_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/poprange)
target_compile_definitions(poprange_app PRIVATE POPRANGE_DATA_FROM_BIN="${_data_from_bin}")

set(POPRANGE_METAINFO ${CMAKE_BINARY_DIR}/${POPRANGE_APPSTREAM_ID}.metainfo.xml)
configure_file(${CMAKE_SOURCE_DIR}/data/poprange.metainfo.xml.in ${POPRANGE_METAINFO} @ONLY)
install(FILES ${POPRANGE_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(CPACK_PACKAGE_NAME poprange)
set(CPACK_PACKAGE_VENDOR "${POPRANGE_DEVELOPER}")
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

# The package's machine-readable copyright file: the map of files to
# licences that `reuse lint` checks (.reuse/dep5), headed by the project's
# facts and followed by the licences' texts.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/.reuse/dep5)
file(READ ${CMAKE_SOURCE_DIR}/.reuse/dep5 _dep5)
# Its own header (up to the first empty line) gives way to the facts'.
string(FIND "${_dep5}" "\n\n" _header_end)
string(SUBSTRING "${_dep5}" ${_header_end} -1 _stanzas)
set(_copyright "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")
string(APPEND _copyright "Upstream-Name: ${PROJECT_NAME}\nUpstream-Contact: ${POPRANGE_MAINTAINER}\n")
string(APPEND _copyright "Source: ${POPRANGE_HOMEPAGE}${_stanzas}")
file(GLOB _licence_texts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSES/*.txt)
foreach(text ${_licence_texts})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${text})
  get_filename_component(id ${text} NAME_WLE)
  file(READ ${text} _text)
  string(STRIP "${_text}" _text)
  # Each line indented one blank; an empty one is a lone dot.
  string(REGEX REPLACE "\r" "" _text "${_text}")
  string(REGEX REPLACE "\n[ \t]*\n" "\n.\n" _text "${_text}")
  string(REGEX REPLACE "\n[ \t]*\n" "\n.\n" _text "${_text}")
  string(REPLACE "\n" "\n " _text "${_text}")
  string(APPEND _copyright "\nLicense: ${id}\n ${_text}\n")
endforeach()
set(POPRANGE_DEBIAN_COPYRIGHT ${CMAKE_BINARY_DIR}/copyright)
file(WRITE ${POPRANGE_DEBIAN_COPYRIGHT} "${_copyright}")
install(FILES ${POPRANGE_DEBIAN_COPYRIGHT} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${PROJECT_NAME})
