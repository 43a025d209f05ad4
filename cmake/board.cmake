# poprange-board, the board of best games (docs/board.md): HTTP from
# libmicrohttpd, SQLite through its C API, PostgreSQL through libpq, all from
# Debian (libmicrohttpd-dev, libsqlite3-dev, libpq-dev).
find_package(PkgConfig REQUIRED)
pkg_check_modules(MICROHTTPD REQUIRED IMPORTED_TARGET libmicrohttpd)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(LIBPQ REQUIRED IMPORTED_TARGET libpq)
find_package(Threads REQUIRED)

poprange_room(board EXCLUDE board_main.cpp ROOMS verify replay script machine files platform
              EXTERNAL PkgConfig::MICROHTTPD PkgConfig::SQLITE3 PkgConfig::LIBPQ Threads::Threads)
target_compile_definitions(poprange_board PRIVATE
  POPRANGE_INSTALLED_DATA="${CMAKE_INSTALL_FULL_DATADIR}/poprange")

add_executable(poprange-board src/board/board_main.cpp)
target_link_libraries(poprange-board PRIVATE poprange_board)
install(TARGETS poprange-board RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

