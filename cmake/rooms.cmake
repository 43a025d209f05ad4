include(${CMAKE_CURRENT_LIST_DIR}/room_list.cmake)

# poprange_room(NAME [FOLDER dir] [EXCLUDE file...] [ROOMS room...] [EXTERNAL target...])
# makes the library poprange_NAME from src/<dir>/*.cpp (dir defaults to NAME),
# linked to the rooms it may use and nothing else, and notes those rooms for
# the layer check.
function(poprange_room name)
  cmake_parse_arguments(R "" "FOLDER" "EXCLUDE;ROOMS;EXTERNAL" ${ARGN})
  if(NOT R_FOLDER)
    set(R_FOLDER ${name})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${R_FOLDER}/*.cpp)
  foreach(excluded ${R_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/src/${R_FOLDER}/${excluded})
  endforeach()
  add_library(poprange_${name} STATIC ${sources})
  target_include_directories(poprange_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
  foreach(room ${R_ROOMS})
    target_link_libraries(poprange_${name} PUBLIC poprange_${room})
  endforeach()
  target_link_libraries(poprange_${name} PUBLIC ${R_EXTERNAL})
  string(REPLACE ";" "," deps "${R_ROOMS}")
  # Excluded files are not the room's (main.cpp is the program's, which
  # links every port), so the layer check leaves them out.
  string(REPLACE ";" "," excluded "${R_EXCLUDE}")
  set_property(GLOBAL APPEND PROPERTY POPRANGE_ROOMS "${name}=${R_FOLDER}=${deps}=${excluded}")
endfunction()

# Every include of "room/..." in a room's files must name the room itself or
# one it links (directly or through another); a test binary's files likewise
# only the rooms it links. Checked on every build.
function(poprange_layer_check)
  get_property(rooms GLOBAL PROPERTY POPRANGE_ROOMS)
  get_property(tests GLOBAL PROPERTY POPRANGE_TEST_ROOMS)
  set(stamp ${CMAKE_BINARY_DIR}/layer_check.stamp)
  poprange_read_entries(names FIELDS folder ENTRIES ${rooms})
  poprange_read_entries(binaries FIELDS folders ENTRIES ${tests})
  set(checked "")
  foreach(name ${names})
    list(APPEND checked src/${folder_${name}})
  endforeach()
  foreach(binary ${binaries})
    list(APPEND checked ${folders_${binary}})
  endforeach()
  poprange_cpp_files(all_sources ${CMAKE_SOURCE_DIR} ${checked} CONFIGURE_DEPENDS)
  string(REPLACE ";" "|" rooms_arg "${rooms}")
  string(REPLACE ";" "|" tests_arg "${tests}")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} "-DROOMS=${rooms_arg}" "-DTESTS=${tests_arg}" -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
            -DSTAMP=${stamp} -P ${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake
    DEPENDS ${all_sources} ${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake
    COMMENT "Checking that every include stays within the rooms it may use"
    VERBATIM)
  add_custom_target(layer_check ALL DEPENDS ${stamp})
endfunction()

# The rooms a room links, directly or through another, into out (empty for
# a name that is not a room of this build).
function(poprange_rooms_below name out)
  get_property(rooms GLOBAL PROPERTY POPRANGE_ROOMS)
  poprange_read_entries(names FIELDS folder deps ENTRIES ${rooms})
  poprange_reach(below ${deps_${name}})
  set(${out} "${below}" PARENT_SCOPE)
endfunction()
