# Run after a test program is built (cmake -P): lists its GoogleTest cases
# and writes the ctest file that registers them. Each suite is one ctest
# test, "Suite.*", that runs all of the suite's cases in one process; the
# heavy cases run one process each, "Suite.Case".
#
# -D CONFIG= a file that sets
#   EXECUTABLE  the test program
#   LAUNCHER    what runs it (scripts/test-env and its options; a list)
#   CTEST_FILE  the file to write
#   HEAVY       list of "seconds regex": cases matching the regex (on
#               Suite.Case) run alone, with that time-out (the largest match)
#   TIMEOUT     the time-out of a single case or a group of light ones
#   PROPERTIES  further test properties (a list of name value ...)
#   LABELS      the tests' labels
cmake_minimum_required(VERSION 3.25)
include(${CONFIG})

execute_process(COMMAND ${LAUNCHER} ${EXECUTABLE} --gtest_list_tests
  OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}")
endif()

# "Suite." lines, then "  Case" lines; parameterised ones carry "  # GetParam() = ..."
# after the name, which the filter does not take.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(cases_${suite})
  elseif(line MATCHES "^  ([A-Za-z0-9_/]+)" AND NOT suite STREQUAL "")
    list(APPEND cases_${suite} "${CMAKE_MATCH_1}")
  endif()
endforeach()

# The case's time-out when it is heavy; 0 when it is not.
function(heavy_timeout_of name out)
  set(seconds 0)
  foreach(entry IN LISTS HEAVY)
    string(FIND "${entry}" " " space)
    string(SUBSTRING "${entry}" 0 ${space} heavy_seconds)
    math(EXPR space "${space} + 1")
    string(SUBSTRING "${entry}" ${space} -1 pattern)
    if(name MATCHES "${pattern}" AND heavy_seconds GREATER seconds)
      set(seconds ${heavy_seconds})
    endif()
  endforeach()
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()

set(script "")
function(add_group name filter seconds cost)
  set(command "")
  foreach(word IN LISTS LAUNCHER ITEMS "${EXECUTABLE}" "--gtest_filter=${filter}")
    string(APPEND command " [==[${word}]==]")
  endforeach()
  set(properties "")
  foreach(word IN LISTS PROPERTIES)
    string(APPEND properties " [==[${word}]==]")
  endforeach()
  if(NOT LABELS STREQUAL "")
    string(APPEND properties " LABELS [==[${LABELS}]==]")
  endif()
  # A case that skips itself marks a test of its own skipped; in a group
  # the others still ran, and the group's log lists the skipped one.
  if(NOT filter MATCHES "\\*")
    string(APPEND properties " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]")
  endif()
  # A heavy case starts first, before ctest has costs of its own: the last
  # test to start should not be the longest one.
  if(cost GREATER 0)
    string(APPEND properties " COST ${cost}")
  endif()
  string(APPEND script "add_test([==[${name}]==]${command})\n"
    "set_tests_properties([==[${name}]==] PROPERTIES TIMEOUT ${seconds}${properties})\n")
  set(script "${script}" PARENT_SCOPE)
endfunction()

foreach(suite IN LISTS suites)
  set(shared)
  set(alone)
  foreach(case IN LISTS cases_${suite})
    heavy_timeout_of("${suite}.${case}" seconds)
    if(seconds GREATER 0)
      add_group("${suite}.${case}" "${suite}.${case}" ${seconds} ${seconds})
      list(APPEND alone "${suite}.${case}")
    else()
      list(APPEND shared "${case}")
    endif()
  endforeach()
  if(shared)
    set(filter "${suite}.*")
    if(alone)
      list(JOIN alone ":" negative)
      string(APPEND filter "-${negative}")
    endif()
    add_group("${suite}.*" "${filter}" ${TIMEOUT} 0)
  endif()
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
