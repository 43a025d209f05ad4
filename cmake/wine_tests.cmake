# A GoogleTest binary of the Windows build under Wine, where each start
# costs about a second: the binary runs once (the test NAME), and each of its
# cases is a test of its own that reads its result from that run, so that a
# case skipped under Wine is reported skipped, and a failure under its own
# name.
#
# Included by tests/CMakeLists.txt for poprange_wine_tests(NAME LABEL TIMEOUT);
# run as a script by the tests it makes:
#   cmake -DMODE=list -DBINARY=... -DEMULATOR=... -DRESULTS=dir -DLABEL=... -DTIMEOUT=... -DOUT=file -P wine_tests.cmake
#       the binary's cases, written as CTest's lines (at build time)
#   cmake -DMODE=run -DBINARY=... -DEMULATOR=... -DRESULTS=dir -P wine_tests.cmake
#       one run; each case's result in dir
#   cmake -DMODE=case -DRESULTS=dir -DCASE=Suite.Name -P wine_tests.cmake
#       the result of one case: passes, fails, or says it was skipped

if(NOT CMAKE_SCRIPT_MODE_FILE)
  function(poprange_wine_tests name label timeout)
    set(results ${CMAKE_CURRENT_BINARY_DIR}/wine_results/${name})
    set(cases ${CMAKE_CURRENT_BINARY_DIR}/${name}_cases.cmake)
    set(script ${CMAKE_SOURCE_DIR}/cmake/wine_tests.cmake)
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DMODE=list "-DBINARY=$<TARGET_FILE:${name}>"
              "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}" -DRESULTS=${results} -DRUN=${name}
              -DLABEL=${label} -DTIMEOUT=${timeout} -DSCRIPT=${script} -DOUT=${cases} -P ${script}
      BYPRODUCTS ${cases}
      VERBATIM)
    add_test(NAME ${name}
      COMMAND ${CMAKE_COMMAND} -DMODE=run "-DBINARY=$<TARGET_FILE:${name}>"
              "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}" -DRESULTS=${results} -P ${script})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} LABELS ${label} FIXTURES_SETUP ${name})
    # Read when CTest starts; the list is there once the binary is built.
    set(include ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
    file(WRITE ${include} "if(EXISTS \"${cases}\")\n  include(\"${cases}\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
  endfunction()
  return()
endif()

cmake_minimum_required(VERSION 3.21)

# A case's name as a file name.
function(result_file case out)
  string(MAKE_C_IDENTIFIER "${case}" leaf)
  set(${out} "${RESULTS}/${leaf}.txt" PARENT_SCOPE)
endfunction()

function(run_binary out status)
  execute_process(COMMAND ${EMULATOR} ${BINARY} ${ARGN} OUTPUT_VARIABLE text ERROR_VARIABLE text
                  RESULT_VARIABLE code)
  string(REPLACE "\r" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
  set(${status} "${code}" PARENT_SCOPE)
endfunction()

if(MODE STREQUAL "list")
  run_binary(text code --gtest_list_tests)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${BINARY} --gtest_list_tests failed (${code}):\n${text}")
  endif()
  string(REPLACE ";" "\\;" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(suite "")
  set(made "")
  foreach(line ${lines})
    # "Suite." then "  Name", either followed by "  # GetParam() = ..." and the like.
    string(REGEX REPLACE "  #.*" "" line "${line}")
    if(line MATCHES "^([^ ]+\\.)$")
      set(suite "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^  ([^ ]+)$" AND suite)
      set(case "${suite}${CMAKE_MATCH_1}")
      if(case MATCHES "DISABLED_")
        continue()
      endif()
      result_file("${case}" file)
      string(APPEND made "add_test([==[${case}]==] \"${CMAKE_COMMAND}\" -DMODE=case \"-DRESULTS=${RESULTS}\" "
                         "[==[-DCASE=${case}]==] -P \"${SCRIPT}\")\n"
                         "set_tests_properties([==[${case}]==] PROPERTIES LABELS ${LABEL} TIMEOUT ${TIMEOUT} "
                         "FIXTURES_REQUIRED ${RUN} SKIP_REGULAR_EXPRESSION \"skipped under Wine: \")\n")
    endif()
  endforeach()
  file(WRITE ${OUT} "${made}")
  return()
endif()

if(MODE STREQUAL "run")
  file(REMOVE_RECURSE ${RESULTS})
  file(MAKE_DIRECTORY ${RESULTS})
  run_binary(text code --gtest_color=no)
  file(WRITE ${RESULTS}/output.txt "${text}")
  # Each case's lines from its "[ RUN      ]" to its verdict.
  set(rest "${text}")
  set(count 0)
  while(TRUE)
    string(FIND "${rest}" "[ RUN      ] " at)
    if(at EQUAL -1)
      break()
    endif()
    math(EXPR at "${at} + 13")
    string(SUBSTRING "${rest}" ${at} -1 rest)
    string(FIND "${rest}" "\n" end)
    string(SUBSTRING "${rest}" 0 ${end} case)
    set(verdict "")
    set(verdict_at 0)
    foreach(kind "OK" "FAILED" "SKIPPED")
      if(kind STREQUAL "OK")
        set(mark "[       OK ] ${case}")
      elseif(kind STREQUAL "FAILED")
        set(mark "[  FAILED  ] ${case}")
      else()
        set(mark "[  SKIPPED ] ${case}")
      endif()
      string(FIND "${rest}" "${mark}" where)
      if(NOT where EQUAL -1 AND (NOT verdict OR where LESS verdict_at))
        set(verdict ${kind})
        set(verdict_at ${where})
      endif()
    endforeach()
    if(NOT verdict)
      break()  # the binary stopped inside this case: it has no result
    endif()
    math(EXPR body "${end} + 1")
    math(EXPR length "${verdict_at} - ${body}")
    if(length LESS 0)
      set(length 0)
    endif()
    string(SUBSTRING "${rest}" ${body} ${length} lines)
    result_file("${case}" file)
    file(WRITE ${file} "${verdict}\n${lines}")
    math(EXPR count "${count} + 1")
  endwhile()
  # A failed case fails its own test; this one fails only when the binary
  # did not run to its end.
  if(NOT text MATCHES "\\[==========\\] [0-9]+ tests? from [0-9]+ test suites? ran")
    message(FATAL_ERROR "${BINARY} stopped before its end (${code}):\n${text}")
  endif()
  message(STATUS "${count} cases ran under Wine; each is reported as a test of its own")
  return()
endif()

if(MODE STREQUAL "case")
  result_file("${CASE}" file)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${CASE} has no result: its binary stopped before it (${RESULTS}/output.txt)")
  endif()
  file(READ ${file} result)
  string(FIND "${result}" "\n" end)
  string(SUBSTRING "${result}" 0 ${end} verdict)
  math(EXPR end "${end} + 1")
  string(SUBSTRING "${result}" ${end} -1 lines)
  if(verdict STREQUAL "SKIPPED")
    # The skip's reason follows gtest's "Skipped" line.
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "skipped under Wine: ${lines}")
  elseif(verdict STREQUAL "FAILED")
    message(FATAL_ERROR "${lines}")
  elseif(lines)
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${lines}")
  endif()
  return()
endif()

message(FATAL_ERROR "wine_tests.cmake: MODE is list, run or case, not \"${MODE}\"")
