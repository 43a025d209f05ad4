# The manual page poprange.6 and --help's list of options, both made from
# data/manual/poprange.txt by a small tool of ours.

# The page carries the date of this version's release entry in the metainfo.
file(STRINGS ${CMAKE_SOURCE_DIR}/data/poprange.metainfo.xml.in _release
     REGEX "<release version=\"${PROJECT_VERSION}\" date=\"[0-9-]+\"")
string(REGEX REPLACE ".*date=\"([0-9-]+)\".*" "\\1" POPRANGE_RELEASE_DATE "${_release}")

set(POPRANGE_MANPAGE ${CMAKE_BINARY_DIR}/poprange.6)
# The project's facts go in first (cmake/project.cmake).
set(_manual_source ${CMAKE_BINARY_DIR}/generated/poprange.txt)
configure_file(${CMAKE_SOURCE_DIR}/data/manual/poprange.txt ${_manual_source} @ONLY)
set(_option_table ${CMAKE_BINARY_DIR}/generated/option_docs.cpp)
add_executable(poprange_make_manual ${CMAKE_SOURCE_DIR}/data/manual/make_manual.cpp)
if(EMSCRIPTEN)
  # The web build runs its copy under Node (the emulator), on this machine's files.
  target_link_options(poprange_make_manual PRIVATE -sNODERAWFS -sENVIRONMENT=node -sEXIT_RUNTIME)
endif()
add_custom_command(
  OUTPUT ${POPRANGE_MANPAGE} ${_option_table}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:poprange_make_manual> ${_manual_source} ${PROJECT_VERSION} "${POPRANGE_RELEASE_DATE}"
          ${POPRANGE_MANPAGE} ${_option_table}
  DEPENDS poprange_make_manual ${_manual_source}
  COMMENT "Writing the manual page and the option list"
  VERBATIM)
target_sources(poprange_app PRIVATE ${_option_table})
add_custom_target(poprange_manual ALL DEPENDS ${POPRANGE_MANPAGE})
# Made once, by the page's own target, not raced by two.
add_dependencies(poprange_app poprange_manual)

# Installed compressed, as Debian keeps its manual pages, when gzip is there.
find_program(POPRANGE_GZIP gzip)
if(POPRANGE_GZIP)
  add_custom_command(
    OUTPUT ${POPRANGE_MANPAGE}.gz
    COMMAND ${POPRANGE_GZIP} -9 -n -f -k ${POPRANGE_MANPAGE}
    DEPENDS ${POPRANGE_MANPAGE}
    VERBATIM)
  add_custom_target(poprange_manual_gz ALL DEPENDS ${POPRANGE_MANPAGE}.gz)
  add_dependencies(poprange_manual_gz poprange_manual)
  install(FILES ${POPRANGE_MANPAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
else()
  install(FILES ${POPRANGE_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()

if(TARGET poprange_system_tests)
  add_dependencies(poprange_system_tests poprange_manual)
  target_compile_definitions(poprange_system_tests PRIVATE POPRANGE_MANPAGE="${POPRANGE_MANPAGE}")
endif()
