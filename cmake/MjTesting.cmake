# Test, fuzz and benchmark helpers shared by every folder.
find_package(GTest REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/MjPrecompiledHeaders.cmake)

# Every test program runs through scripts/test-env, which sets offscreen Qt,
# dummy sound and the sanitizer options, so a test run by hand through it
# sees what ctest gives it.
set(MJ_TEST_ENV ${CMAKE_SOURCE_DIR}/scripts/test-env)

# Screenshots and other files that tests keep for people to look at; every
# test finds the folder in MJ_ARTIFACT_DIR.
set(MJ_ARTIFACT_DIR ${CMAKE_BINARY_DIR}/artifacts)
file(MAKE_DIRECTORY ${MJ_ARTIFACT_DIR})

# An Xvfb on a display it picks itself, for the tests labelled x11.
add_test(NAME xvfb_start COMMAND ${CMAKE_SOURCE_DIR}/scripts/xvfb-fixture start ${CMAKE_BINARY_DIR}/xvfb)
add_test(NAME xvfb_stop COMMAND ${CMAKE_SOURCE_DIR}/scripts/xvfb-fixture stop ${CMAKE_BINARY_DIR}/xvfb)
set_tests_properties(xvfb_start PROPERTIES FIXTURES_SETUP xvfb LABELS x11)
set_tests_properties(xvfb_stop PROPERTIES FIXTURES_CLEANUP xvfb LABELS x11)
# The fixture driven as a repeated run drives it: one server, none left.
add_test(NAME xvfb_fixture_repeated_run
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/tests/xvfb-fixture-test ${CMAKE_SOURCE_DIR}/scripts/xvfb-fixture)
set_tests_properties(xvfb_fixture_repeated_run PROPERTIES LABELS x11 TIMEOUT 300)
# The plain-text check of scripts/test against each form it must catch.
add_test(NAME check_plain_text_forms
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/tests/check-plain-text-test ${CMAKE_SOURCE_DIR}/scripts/check-plain-text)
set_tests_properties(check_plain_text_forms PROPERTIES TIMEOUT 300)

# How the GoogleTest cases become ctest tests. Starting a test program and
# its leak check at exit cost about a second of processor time (ASan's start,
# Qt's set-up), more than most suites, so MJ_TEST_GROUP_SUITES light suites
# of a program run as one ctest test, all their cases in one process, named
# by their filter ("SuiteA.*:SuiteB.*"). Fixtures restore what they change
# (timer service, engine hooks, the environment), so the cases of a program
# share a process safely, as they do when the program runs whole. A heavy
# case runs in a process of its own, "Suite.Case", so that the heavy ones
# spread over the cores and none holds up a group.
set(MJ_TEST_GROUP_SUITES 16)
# The tests on the shared display (x11) take it one at a time, and the
# acceptance scenarios (each on a display of its own) are the longest tests
# of the run. Ranked above every heavy case, they start with the run and the
# other tests go beside them; ranked last (the order of a clean tree, which
# has no costs measured yet), they ran alone at the end while the other
# cores idled.
set(MJ_TEST_DISPLAY_COST 2000)
# A group's time-out: light cases by the dozen on a machine loaded ten
# times over (a group takes seconds of processor time).
set(MJ_TEST_TIMEOUT 900)
# The heavy cases: "seconds regex" (on Suite.Case), their ctest time-out and
# why they need it. The bounds are generous, for a loaded machine under
# ASan: no test asserts speed, a time-out only ends a hang. Each takes
# seconds of processor time alone (the blitter case some 12 s); a busy
# machine stretches that tenfold.
set(MJ_TESTS_HEAVY
  # Every blit path against the literal reference over all rect shapes.
  "1200 ^Blitter\\.FastPathsEqualTheLiteralReference$"
  # Sets the game and its art up afresh for each of some twenty push rows.
  "1200 ^HandlersTest\\.EachPushOneByteUnderItsMinimumIsIgnored$"
  # Runs the asset generator (an ASan build) into a folder of its own.
  "1200 ^AssetTree\\.SecondRunWritesTheSameBytes$"
  # Whole hands through the table core and the program, on fake time.
  "1200 ^([A-Za-z]+/)?(StandinScenarioTest|StandinTableFlowTest|StandinWholeHandTest|StandinTableNetwork|StandinTableReentry|StandinTableLookOn)\\."
  # Twenty whole hands and more (label long).
  "1800 ^(StandinWholeHandLongTest|StandinLongHands)\\."
  # Two hundred hands with faults, each lost or late reply waited out on
  # real time: twenty minutes under ASan on a loaded machine (label long).
  "7200 ^StandinTableSoak\\."
)

# The programs whose whole run twice (NAME.repeat) takes over 20 s of
# processor time under ASan (shell_tests and game_tests some 150 s each, the
# engine's 85 s): labelled slow_repeat, which scripts/test leaves out unless
# asked (scripts/test asan -L repeat runs every program's), so that CI on two
# cores stays within its time. The light programs' repeats run with the rest.
set(MJ_TESTS_SLOW_REPEAT client_net_tests controls_tests shell_tests game_tests engine_tests image_tests
    platform_tests channel_socket_tests)

# mj_unity_alone(files...)
# Keeps files out of the unity batches (MJ_UNITY): a file whose file-local
# helpers or constants share a name with another file's of the same target
# compiles on its own. Call it in the folder that defines the target.
function(mj_unity_alone)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# mj_add_tests(NAME exe DIR dir LIBS libs... [QT] [X11] [LONG] [FULL_UNWIND])
# Builds every .cpp of DIR into one GoogleTest program. QT gives it a main that
# owns a QApplication; X11 runs it under the Xvfb fixture with the label x11.
# LONG labels its tests long: scripts/test leaves them out unless asked
# (scripts/test asan -L long runs them). FULL_UNWIND has a sanitizer build
# unwind its allocations fully, for the narrow leak suppressions of
# cmake/lsan-full.supp (see scripts/test-env): the tests of code that calls
# fontconfig itself.
function(mj_add_tests)
  cmake_parse_arguments(T "QT;X11;LONG;FULL_UNWIND" "NAME;DIR" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${T_DIR}/*.cpp)
  add_executable(${T_NAME} ${sources})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gmock)
  if(T_QT OR T_X11)
    target_link_libraries(${T_NAME} PRIVATE mj_qt_test_main)
    mj_precompile_headers(${T_NAME} GTEST QT)
  else()
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main)
    mj_precompile_headers(${T_NAME} GTEST)
  endif()
  set(launcher ${MJ_TEST_ENV})
  if(T_FULL_UNWIND)
    list(APPEND launcher --full-unwind)
  endif()
  set(properties ENVIRONMENT MJ_ARTIFACT_DIR=${MJ_ARTIFACT_DIR})
  set(labels)
  if(T_X11)
    list(APPEND launcher --x11 ${CMAKE_BINARY_DIR}/xvfb)
    # One display serves every x11 test: a capture that runs beside another
    # test's window reads that window's pixels, so they take turns.
    list(APPEND labels x11)
    list(APPEND properties FIXTURES_REQUIRED xvfb RESOURCE_LOCK xvfb_display COST ${MJ_TEST_DISPLAY_COST})
  endif()
  if(T_LONG)
    list(APPEND labels long)
  endif()
  set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
  # Its cases share a process with each other in any order, and again in a
  # second round: NAME.repeat runs the program whole, twice, shuffled, but for
  # its heavy cases, which run alone by design. Not the long programs (hands
  # by the hundred) nor the *_load_tests, which check what one process loads
  # and so run once.
  set(repeat ON)
  if(T_LONG OR T_NAME MATCHES "_load_tests$")
    set(repeat OFF)
  endif()
  set(repeat_labels repeat)
  if(T_NAME IN_LIST MJ_TESTS_SLOW_REPEAT)
    list(APPEND repeat_labels slow_repeat)
  endif()

  # Listed again whenever the program, this file or the lister changes.
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_groups)
  file(GENERATE OUTPUT ${base}_config.cmake CONTENT
"set(EXECUTABLE [==[$<TARGET_FILE:${T_NAME}>]==])
set(LAUNCHER [==[${launcher}]==])
set(CTEST_FILE [==[${base}_tests.cmake]==])
set(HEAVY [==[${MJ_TESTS_HEAVY}]==])
set(TIMEOUT ${MJ_TEST_TIMEOUT})
set(GROUP_SUITES ${MJ_TEST_GROUP_SUITES})
set(PROPERTIES [==[${properties}]==])
set(LABELS [==[${labels}]==])
set(REPEAT ${repeat})
set(REPEAT_LABELS [==[${repeat_labels}]==])
set(NAME [==[${T_NAME}]==])
")
  add_custom_command(OUTPUT ${base}_tests.cmake
    COMMAND ${CMAKE_COMMAND} -D CONFIG=${base}_config.cmake -P ${CMAKE_SOURCE_DIR}/cmake/MjAddTestGroups.cmake
    DEPENDS ${T_NAME} ${base}_config.cmake ${CMAKE_SOURCE_DIR}/cmake/MjAddTestGroups.cmake
    VERBATIM)
  add_custom_target(${T_NAME}_groups ALL DEPENDS ${base}_tests.cmake)
  file(WRITE ${base}_include.cmake
    "if(EXISTS [==[${base}_tests.cmake]==])\n  include([==[${base}_tests.cmake]==])\nelse()\n"
    "  add_test(${T_NAME}_NOT_BUILT ${T_NAME}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()

# mj_add_fuzz(NAME target SOURCE file LIBS libs...)
# Called from fuzz/<target>/CMakeLists.txt. The corpus/ folder beside it is
# replayed as an ordinary test in every build; with MJ_FUZZ the same source
# also builds as a libFuzzer program.
#
# An input too slow to be a seed (the fuzzer would time out loading it) is a
# kept regression of its own: slow/NAME beside slow/NAME.bound, whose line
# "max_ms=N max_mb=M" (the others say why) bounds its replay's processor time
# and the memory it may take above the picture the input declares. Every
# build replays the target's slow inputs in one test (label fuzz), each
# named in its output before it runs. An input's bound is a figure of speed,
# judged only in optimised builds without sanitizers, where time and memory
# mean what they will mean for the program, by a test of its own labelled
# bound: no default run takes it (the test presets and scripts/test leave
# the label out), scripts/bench runs it.
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo)$" AND NOT MJ_SANITIZE AND NOT MJ_TSAN AND NOT MJ_FUZZ)
  set(MJ_FUZZ_CHECK_BOUNDS ON)
else()
  set(MJ_FUZZ_CHECK_BOUNDS OFF)
endif()

function(mj_add_fuzz)
  cmake_parse_arguments(F "" "NAME;SOURCE" "LIBS" ${ARGN})
  if(MJ_FUZZ)
    add_executable(fuzz_${F_NAME} ${F_SOURCE})
    target_compile_options(fuzz_${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
    target_link_options(fuzz_${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(fuzz_${F_NAME} PRIVATE ${F_LIBS})
  endif()
  # Every replay program shares one main, compiled once.
  if(NOT TARGET mj_fuzz_replay_main)
    add_library(mj_fuzz_replay_main OBJECT ${CMAKE_SOURCE_DIR}/fuzz/ReplayMain.cpp)
    mj_precompile_headers(mj_fuzz_replay_main)
  endif()
  add_executable(replay_${F_NAME} ${F_SOURCE} $<TARGET_OBJECTS:mj_fuzz_replay_main>)
  target_link_libraries(replay_${F_NAME} PRIVATE ${F_LIBS})
  mj_precompile_headers(replay_${F_NAME})
  add_test(NAME fuzz_replay_${F_NAME}
    COMMAND ${MJ_TEST_ENV} $<TARGET_FILE:replay_${F_NAME}> ${CMAKE_CURRENT_SOURCE_DIR}/corpus)
  set_tests_properties(fuzz_replay_${F_NAME} PROPERTIES LABELS fuzz TIMEOUT 300
    ENVIRONMENT MJ_ARTIFACT_DIR=${MJ_ARTIFACT_DIR})
  file(GLOB bounds CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/slow/*.bound)
  set(inputs)
  foreach(bound ${bounds})
    string(REGEX REPLACE "\\.bound$" "" input ${bound})
    get_filename_component(input_name ${input} NAME)
    file(STRINGS ${bound} limits REGEX "^max_ms=[0-9]+ max_mb=[0-9]+$")
    if(NOT limits)
      message(FATAL_ERROR "${bound}: expected a line \"max_ms=N max_mb=M\"")
    endif()
    list(APPEND inputs ${input})
    if(MJ_FUZZ_CHECK_BOUNDS)
      string(REGEX REPLACE "^max_ms=([0-9]+) max_mb=([0-9]+)$" "--max-ms;\\1;--max-mb;\\2" limit_args "${limits}")
      add_test(NAME fuzz_bound_${F_NAME}_${input_name}
        COMMAND ${MJ_TEST_ENV} $<TARGET_FILE:replay_${F_NAME}> ${limit_args} ${input})
      set_tests_properties(fuzz_bound_${F_NAME}_${input_name} PROPERTIES LABELS bound TIMEOUT 300
        ENVIRONMENT MJ_ARTIFACT_DIR=${MJ_ARTIFACT_DIR})
    endif()
  endforeach()
  # The slow inputs replay in one process, as the corpus does: the program's
  # start (Qt's, the sanitizers') costs more than most of them.
  if(inputs)
    add_test(NAME fuzz_slow_${F_NAME} COMMAND ${MJ_TEST_ENV} $<TARGET_FILE:replay_${F_NAME}> ${inputs})
    # Started early, as the heavy cases are: last in ctest's order, the
    # page inputs' dozen seconds ran on alone at the end of the run.
    set_tests_properties(fuzz_slow_${F_NAME} PROPERTIES LABELS fuzz TIMEOUT 900 COST 100
      ENVIRONMENT MJ_ARTIFACT_DIR=${MJ_ARTIFACT_DIR})
  endif()
endfunction()

# mj_add_bench(NAME exe SOURCES files... LIBS libs...)
# Benchmarks build in every preset so they never rot; only scripts/bench runs them.
function(mj_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT MJ_BENCH)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark)
  mj_precompile_headers(${B_NAME})
  set_property(GLOBAL APPEND PROPERTY MJ_BENCHMARKS ${B_NAME})
endfunction()
