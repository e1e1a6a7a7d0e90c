# Run after a test program is built (cmake -P): lists its GoogleTest cases
# and writes the ctest file that registers them. The light suites run a few
# together, all their cases in one process, as one ctest test named by its
# filter, "SuiteA.*:SuiteB.*"; the heavy cases run one process each,
# "Suite.Case".
#
# -D CONFIG= a file that sets
#   EXECUTABLE  the test program
#   LAUNCHER    what runs it (scripts/test-env and its options; a list)
#   CTEST_FILE  the file to write
#   HEAVY       list of "seconds regex": cases matching the regex (on
#               Suite.Case) run alone, with that time-out (the largest match)
#   TIMEOUT     the time-out of a single case or a group of light ones
#   GROUP_SUITES  how many light suites share a process
#   PROPERTIES  further test properties (a list of name value ...)
#   LABELS      the tests' labels
#   REPEAT      ON for a test NAME.repeat, labelled repeat as well: the whole
#               program but its heavy cases, twice in one process, shuffled
#   REPEAT_LABELS  the labels NAME.repeat takes besides LABELS (repeat,
#               and slow_repeat for the programs scripts/test leaves out)
#   NAME        the program's target name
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
  foreach(word IN LISTS LAUNCHER ITEMS "${EXECUTABLE}" "--gtest_filter=${filter}" ${ARGN})
    string(APPEND command " [==[${word}]==]")
  endforeach()
  set(properties "")
  foreach(word IN LISTS PROPERTIES)
    string(APPEND properties " [==[${word}]==]")
  endforeach()
  set(labels ${LABELS})
  if(name MATCHES "\\.repeat$")
    list(APPEND labels ${REPEAT_LABELS})
  endif()
  if(labels)
    string(APPEND properties " LABELS [==[${labels}]==]")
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

# The light suites go together, GROUP_SUITES of them in one process, in the
# program's order: a test program's start and its leak check at exit cost a
# second of processor time under the sanitizers, more than most suites. The
# test is named by its filter, so "ctest -R Suite" still selects the suite.
set(group_positive)
set(group_negative)
set(group_count 0)
function(flush_group)
  if(group_count EQUAL 0)
    return()
  endif()
  list(JOIN group_positive ":" name)
  set(filter "${name}")
  if(group_negative)
    list(JOIN group_negative ":" negative)
    string(APPEND filter "-${negative}")
  endif()
  add_group("${name}" "${filter}" ${TIMEOUT} 0)
  set(script "${script}" PARENT_SCOPE)
  set(group_positive PARENT_SCOPE)
  set(group_negative PARENT_SCOPE)
  set(group_count 0 PARENT_SCOPE)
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
    list(APPEND group_positive "${suite}.*")
    list(APPEND group_negative ${alone})
    math(EXPR group_count "${group_count} + 1")
    if(group_count GREATER_EQUAL GROUP_SUITES)
      flush_group()
    endif()
  endif()
endforeach()
flush_group()

# A case that leaves something behind for the next (a window, a setting, a
# process-wide library state) fails here, whatever order the groups keep.
set(heavy_cases)
foreach(suite IN LISTS suites)
  foreach(case IN LISTS cases_${suite})
    heavy_timeout_of("${suite}.${case}" seconds)
    if(seconds GREATER 0)
      list(APPEND heavy_cases "${suite}.${case}")
    endif()
  endforeach()
endforeach()
if(REPEAT AND suites)
  set(filter "*")
  if(heavy_cases)
    list(JOIN heavy_cases ":" negative)
    string(APPEND filter "-${negative}")
  endif()
  add_group("${NAME}.repeat" "${filter}" ${TIMEOUT} 0 --gtest_repeat=2 --gtest_shuffle)
endif()
file(WRITE "${CTEST_FILE}" "${script}")
