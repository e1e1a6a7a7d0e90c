# Test, fuzz and benchmark helpers shared by every folder.
find_package(GTest REQUIRED)
include(GoogleTest)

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

# mj_add_tests(NAME exe DIR dir LIBS libs... [QT] [X11] [LONG])
# Builds every .cpp of DIR into one GoogleTest program. QT gives it a main that
# owns a QApplication; X11 runs it under the Xvfb fixture with the label x11.
# LONG labels its tests long: scripts/test leaves them out unless asked
# (scripts/test asan -L long runs them).
function(mj_add_tests)
  cmake_parse_arguments(T "QT;X11;LONG" "NAME;DIR" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${T_DIR}/*.cpp)
  add_executable(${T_NAME} ${sources})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gmock)
  if(T_QT OR T_X11)
    target_link_libraries(${T_NAME} PRIVATE mj_qt_test_main)
  else()
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main)
  endif()
  set(launcher ${MJ_TEST_ENV})
  set(extra)
  if(T_X11)
    list(APPEND launcher --x11 ${CMAKE_BINARY_DIR}/xvfb)
    # One display serves every x11 test: a capture that runs beside another
    # test's window reads that window's pixels, so they take turns.
    set(extra LABELS x11 FIXTURES_REQUIRED xvfb RESOURCE_LOCK xvfb_display)
  endif()
  # A long test plays for many minutes by design; ctest's bound stays a
  # guard against a hang, not a measure of speed.
  set(timeout 120)
  if(T_LONG)
    list(APPEND extra LABELS long)
    set(timeout 7200)
  endif()
  set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
  gtest_discover_tests(${T_NAME} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${timeout} ENVIRONMENT MJ_ARTIFACT_DIR=${MJ_ARTIFACT_DIR} ${extra})
endfunction()

# mj_add_fuzz(NAME target SOURCE file LIBS libs...)
# Called from fuzz/<target>/CMakeLists.txt. The corpus/ folder beside it is
# replayed as an ordinary test in every build; with MJ_FUZZ the same source
# also builds as a libFuzzer program.
#
# An input too slow to be a seed (the fuzzer would time out loading it) is a
# kept regression of its own: slow/NAME beside slow/NAME.bound, whose line
# "max_ms=N max_mb=M" (the others say why) bounds its replay's time and the
# memory it may take above the picture the input declares. Each is its own test; the
# bound is checked in optimised builds without sanitizers, where time and
# memory mean what they will mean for the program, and other builds replay
# the input without it.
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
  add_executable(replay_${F_NAME} ${F_SOURCE} ${CMAKE_SOURCE_DIR}/fuzz/ReplayMain.cpp)
  target_link_libraries(replay_${F_NAME} PRIVATE ${F_LIBS})
  add_test(NAME fuzz_replay_${F_NAME}
    COMMAND ${MJ_TEST_ENV} $<TARGET_FILE:replay_${F_NAME}> ${CMAKE_CURRENT_SOURCE_DIR}/corpus)
  set_tests_properties(fuzz_replay_${F_NAME} PROPERTIES LABELS fuzz TIMEOUT 300
    ENVIRONMENT MJ_ARTIFACT_DIR=${MJ_ARTIFACT_DIR})
  file(GLOB bounds CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/slow/*.bound)
  foreach(bound ${bounds})
    string(REGEX REPLACE "\\.bound$" "" input ${bound})
    get_filename_component(input_name ${input} NAME)
    file(STRINGS ${bound} limits REGEX "^max_ms=[0-9]+ max_mb=[0-9]+$")
    if(NOT limits)
      message(FATAL_ERROR "${bound}: expected a line \"max_ms=N max_mb=M\"")
    endif()
    set(limit_args)
    if(MJ_FUZZ_CHECK_BOUNDS)
      string(REGEX REPLACE "^max_ms=([0-9]+) max_mb=([0-9]+)$" "--max-ms;\\1;--max-mb;\\2" limit_args "${limits}")
    endif()
    add_test(NAME fuzz_slow_${F_NAME}_${input_name}
      COMMAND ${MJ_TEST_ENV} $<TARGET_FILE:replay_${F_NAME}> ${limit_args} ${input})
    set_tests_properties(fuzz_slow_${F_NAME}_${input_name} PROPERTIES LABELS fuzz TIMEOUT 300
      ENVIRONMENT MJ_ARTIFACT_DIR=${MJ_ARTIFACT_DIR})
  endforeach()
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
  set_property(GLOBAL APPEND PROPERTY MJ_BENCHMARKS ${B_NAME})
endfunction()
