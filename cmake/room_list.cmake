# The rooms' list as poprange_room notes it (NAME=FOLDER=ROOMS=EXCLUDED) and
# the test binaries' (BINARY=FOLDERS=ROOMS), each list in them split by
# commas: read by the build (rooms.cmake) and by the layer check, which runs
# as a script of its own (check_layers.cmake).

# poprange_read_entries(out FIELDS field... ENTRIES entry...) sets, in the
# caller, <field>_<NAME> to each field of an entry after its name, in order
# (a list, empty where the entry stops short), and out to the names.
function(poprange_read_entries out)
  cmake_parse_arguments(E "" "" "FIELDS;ENTRIES" ${ARGN})
  set(names "")
  foreach(entry ${E_ENTRIES})
    string(REPLACE "=" ";" parts "${entry}")
    list(POP_FRONT parts name)
    list(APPEND names ${name})
    foreach(field ${E_FIELDS})
      set(value "")
      if(parts)
        list(POP_FRONT parts value)
        string(REPLACE "," ";" value "${value}")
      endif()
      set(${field}_${name} "${value}" PARENT_SCOPE)
    endforeach()
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# Every room reached from the given ones through the rooms each links
# (deps_<room>, as read above), the given ones included.
function(poprange_reach out)
  set(reached "")
  set(queue ${ARGN})
  while(queue)
    list(POP_FRONT queue next)
    if(NOT next IN_LIST reached)
      list(APPEND reached ${next})
      list(APPEND queue ${deps_${next}})
    endif()
  endwhile()
  set(${out} "${reached}" PARENT_SCOPE)
endfunction()

# The C++ files the given paths of root name: a .cpp or .hpp itself, or
# those of a folder (not below it). The build passes CONFIGURE_DEPENDS, so
# that a file added to a folder is seen; a script may not.
function(poprange_cpp_files out root)
  cmake_parse_arguments(F "CONFIGURE_DEPENDS" "" "" ${ARGN})
  set(glob "")
  if(F_CONFIGURE_DEPENDS)
    set(glob CONFIGURE_DEPENDS)
  endif()
  set(all "")
  foreach(path ${F_UNPARSED_ARGUMENTS})
    if(path MATCHES "\\.(cpp|hpp)$")
      list(APPEND all ${root}/${path})
    else()
      file(GLOB files ${glob} ${root}/${path}/*.cpp ${root}/${path}/*.hpp)
      list(APPEND all ${files})
    endif()
  endforeach()
  set(${out} "${all}" PARENT_SCOPE)
endfunction()
