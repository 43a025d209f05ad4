# Its manual page, poprange-board.8, and --help's option list, made from
# data/manual/poprange-board.txt as the game's are from poprange.txt.
set(POPRANGE_BOARD_MANPAGE ${CMAKE_BINARY_DIR}/poprange-board.8)
set(_board_options ${CMAKE_BINARY_DIR}/generated/board_option_docs.cpp)
add_custom_command(
  OUTPUT ${POPRANGE_BOARD_MANPAGE} ${_board_options}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND poprange_make_manual ${CMAKE_SOURCE_DIR}/data/manual/poprange-board.txt ${PROJECT_VERSION}
          "${POPRANGE_RELEASE_DATE}" ${POPRANGE_BOARD_MANPAGE} ${_board_options} board
  DEPENDS poprange_make_manual ${CMAKE_SOURCE_DIR}/data/manual/poprange-board.txt
  COMMENT "Writing the board's manual page and option list"
  VERBATIM)
target_sources(poprange_board PRIVATE ${_board_options})
add_custom_target(poprange_board_manual ALL DEPENDS ${POPRANGE_BOARD_MANPAGE})
add_dependencies(poprange_board poprange_board_manual)
install(FILES ${POPRANGE_BOARD_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man8)
