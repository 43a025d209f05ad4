# The Windows build (MinGW-w64, cmake/mingw-w64.cmake): one executable that
# needs no DLL beside it and is a windowed program, and the zip that ships it.

# No console window behind the game; it answers in the console it was
# started from (files/program_windows.cpp). Everything is linked statically
# (cmake/mingw-w64.cmake).
target_link_options(poprange PRIVATE -mwindows)

# The icon Explorer and the taskbar show, and the version in the file's
# properties: a resource compiled by windres, the icon drawn by make_icon
# (cmake/install.cmake) from the same art as the window's.
enable_language(RC)
set(POPRANGE_ICO ${CMAKE_BINARY_DIR}/icons/poprange.ico)
configure_file(${CMAKE_SOURCE_DIR}/data/windows/poprange.rc.in ${CMAKE_BINARY_DIR}/poprange.rc @ONLY)
target_sources(poprange PRIVATE ${CMAKE_BINARY_DIR}/poprange.rc)
set_source_files_properties(${CMAKE_BINARY_DIR}/poprange.rc PROPERTIES OBJECT_DEPENDS ${POPRANGE_ICO})
add_dependencies(poprange poprange_icons)

# The zip: poprange-VERSION/ with the game, its sheets, an empty high/ for the
# tables, the licences and a read-me. `cmake --build . --target windows_zip`.
set(POPRANGE_ZIP ${CMAKE_BINARY_DIR}/poprange-${PROJECT_VERSION}-windows-x64.zip)
set(_stage ${CMAKE_BINARY_DIR}/zip/poprange-${PROJECT_VERSION})
configure_file(${CMAKE_SOURCE_DIR}/data/windows/README.txt.in ${CMAKE_BINARY_DIR}/zip/README.txt @ONLY NEWLINE_STYLE CRLF)
file(GLOB _sheets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/gfx/*.bmp)
file(GLOB _licences CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSES/*.txt)
# A double-click starts the game with no theme: one launcher per theme.
set(_launchers "")
foreach(sheet ${_sheets})
  get_filename_component(theme ${sheet} NAME_WE)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/zip/${theme}.cmd
       CONTENT "@start \"\" \"%~dp0poprange.exe\" ${theme}\r\n" @ONLY)
  list(APPEND _launchers ${CMAKE_BINARY_DIR}/zip/${theme}.cmd)
endforeach()
find_program(POPRANGE_STRIP NAMES ${CMAKE_STRIP} x86_64-w64-mingw32-strip)
add_custom_command(
  OUTPUT ${POPRANGE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${_stage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_stage}/gfx ${_stage}/high ${_stage}/LICENSES
  COMMAND ${POPRANGE_STRIP} -o ${_stage}/poprange.exe $<TARGET_FILE:poprange>
  COMMAND ${CMAKE_COMMAND} -E copy ${_sheets} ${_stage}/gfx/
  COMMAND ${CMAKE_COMMAND} -E copy ${_licences} ${_stage}/LICENSES/
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/zip/README.txt ${_launchers} ${_stage}/
  COMMAND ${CMAKE_COMMAND} -E rm -f ${POPRANGE_ZIP}
  # One date for every entry, so that the same build makes the same zip.
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/zip
          ${CMAKE_COMMAND} -E tar cf ${POPRANGE_ZIP} --format=zip --mtime=${POPRANGE_RELEASE_DATE}
          poprange-${PROJECT_VERSION}
  DEPENDS poprange ${_sheets} ${_licences} ${CMAKE_BINARY_DIR}/zip/README.txt ${_launchers}
  COMMENT "Packing ${POPRANGE_ZIP}"
  VERBATIM)
add_custom_target(windows_zip DEPENDS ${POPRANGE_ZIP})
