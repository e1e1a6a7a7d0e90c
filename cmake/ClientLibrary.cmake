# The client library: the connection and notification layers (net/, outside
# net/channel), the widgets (controls/), the application shell (shell/) and
# the game object chain (mahjong/, outside mahjong/rules). They call each
# other through virtual operations and form one link unit. Each folder's
# test doubles go to client_testing, which only tests link.
set(client_dirs net controls controls/page shell mahjong)
set(client_sources)
set(client_testing_sources)
foreach(dir ${client_dirs})
  # Headers are listed too, so that AUTOMOC sees every Q_OBJECT header as
  # soon as it appears, not only after its build folder is wiped.
  file(GLOB dir_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  list(APPEND client_sources ${dir_sources})
  file(GLOB dir_testing CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/testing/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/testing/*.h)
  list(APPEND client_testing_sources ${dir_testing})
endforeach()
if(NOT client_sources MATCHES "\\.cpp")
  return()
endif()
# main() belongs to the executable, not the library.
list(FILTER client_sources EXCLUDE REGEX "/shell/main\\.cpp$")

find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Network)
add_library(client STATIC ${client_sources})
# No source of the library or of its test programs is kept out of the
# batches: a name two files share lives once, in the header that owns it,
# and a file-local helper is named after its own meaning. Keep it so rather
# than listing a file in mj_unity_alone.
set_target_properties(client PROPERTIES AUTOMOC ON)
mj_precompile_headers(client QT)
target_link_libraries(client PUBLIC engine_qt mjrules channel platform_qt Qt6::Widgets Qt6::Network)

if(client_testing_sources)
  add_library(client_testing STATIC ${client_testing_sources})
  set_target_properties(client_testing PROPERTIES AUTOMOC ON)
  # The whole-hand harness (mahjong/testing) plays against the stand-in's
  # table core on the generated art tree, and reports through GoogleTest.
  target_link_libraries(client_testing PUBLIC client platform_qt_testing engine_testing server_standin_testing
                        GTest::gtest)
  if(TARGET asset_tree)
    target_compile_definitions(client_testing PRIVATE MJ_ASSET_DIR="${MJ_ASSET_DIR}")
  endif()
  set(client_test_libs client client_testing server_standin server_standin_testing hall_standin)
else()
  set(client_test_libs client platform_qt_testing engine_testing server_standin server_standin_testing hall_standin)
endif()

# One test program per folder, each with a QApplication on the offscreen platform.
foreach(pair "net/tests/client;client_net_tests" "controls/tests;controls_tests"
             "shell/tests;shell_tests" "mahjong/tests/game;game_tests")
  list(GET pair 0 test_dir)
  list(GET pair 1 test_name)
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${test_dir}/*.cpp)
  if(test_sources)
    mj_add_tests(NAME ${test_name} DIR ${CMAKE_SOURCE_DIR}/${test_dir} LIBS ${client_test_libs} QT)
    # The program's built-in resources as the build lays them out beside
    # mjclient (cmake/ProgramTree.cmake).
    target_compile_definitions(${test_name} PRIVATE MJ_RES_DIR="${CMAKE_BINARY_DIR}/res/")
    add_dependencies(${test_name} program_res)
    # The generated art and sound tree beside mjclient (assets/).
    if(TARGET asset_tree)
      target_compile_definitions(${test_name} PRIVATE MJ_ASSET_DIR="${MJ_ASSET_DIR}")
      add_dependencies(${test_name} asset_tree)
    endif()
  endif()
endforeach()
# The files the tests compare with or read, copied into the build folder,
# from where the tests read them: the ordinary page's reference picture (Qt's
# own HTML import of the page), the hostile pages the server sent, and the
# scene dumps of a deal and a restore.
if(TARGET controls_tests)
  configure_file(${CMAKE_SOURCE_DIR}/controls/tests/reference_page.png
                 ${CMAKE_BINARY_DIR}/test-data/controls/reference_page.png COPYONLY)
  foreach(page page-179-bytes-comment-ends-style-import-dev-zero.htm page-259-bytes-entity-ends-url-padding-no-end.htm)
    configure_file(${CMAKE_SOURCE_DIR}/fuzz/page_charset/slow/${page}
                   ${CMAKE_BINARY_DIR}/test-data/controls/${page} COPYONLY)
  endforeach()
  target_compile_definitions(controls_tests PRIVATE MJ_TEST_DATA_DIR="${CMAKE_BINARY_DIR}/test-data/controls")
endif()
if(TARGET game_tests)
  file(GLOB game_golden CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/mahjong/tests/game/golden/*)
  foreach(golden ${game_golden})
    get_filename_component(golden_name ${golden} NAME)
    configure_file(${golden} ${CMAKE_BINARY_DIR}/test-data/game/golden/${golden_name} COPYONLY)
  endforeach()
  # MJ_UPDATE_GOLDEN=1 writes new dumps into the source folder.
  target_compile_definitions(game_tests PRIVATE MJ_TEST_DATA_DIR="${CMAKE_BINARY_DIR}/test-data/game"
                             MJ_GOLDEN_SOURCE_DIR="${CMAKE_SOURCE_DIR}/mahjong/tests/game/golden")
endif()

# Twenty whole hands of the client against the stand-in's table (label long),
# on the game tests' whole-hand harness.
if(TARGET game_tests)
  mj_add_tests(NAME game_long_tests DIR ${CMAKE_SOURCE_DIR}/mahjong/tests/game/long LIBS ${client_test_libs} QT LONG)
  target_compile_definitions(game_long_tests PRIVATE MJ_RES_DIR="${CMAKE_BINARY_DIR}/res/")
  add_dependencies(game_long_tests program_res)
  if(TARGET asset_tree)
    target_compile_definitions(game_long_tests PRIVATE MJ_ASSET_DIR="${MJ_ASSET_DIR}")
    add_dependencies(game_long_tests asset_tree)
  endif()
endif()

# The whole program through two hundred hands with faults (label long), on
# the shell tests' stand-in table fixture.
if(TARGET shell_tests)
  mj_add_tests(NAME shell_long_tests DIR ${CMAKE_SOURCE_DIR}/shell/tests/long LIBS ${client_test_libs} QT LONG)
  target_compile_definitions(shell_long_tests PRIVATE MJ_RES_DIR="${CMAKE_BINARY_DIR}/res/")
  add_dependencies(shell_long_tests program_res)
  if(TARGET asset_tree)
    target_compile_definitions(shell_long_tests PRIVATE MJ_ASSET_DIR="${MJ_ASSET_DIR}")
    add_dependencies(shell_long_tests asset_tree)
  endif()
endif()

# The client's CPU time per auto-played hand, beside the table core's bench
# (scripts/bench finds it there); defined here, after the client library.
if(TARGET game_long_tests AND MJ_BENCH)
  mj_add_bench(NAME client_hand_bench
    SOURCES ${CMAKE_SOURCE_DIR}/bench/standin_hand/ClientHandBench.cpp
    LIBS ${client_test_libs})
  if(TARGET client_hand_bench)
    set_target_properties(client_hand_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench/standin_hand)
    target_compile_definitions(client_hand_bench PRIVATE MJ_RES_DIR="${CMAKE_BINARY_DIR}/res/")
    add_dependencies(client_hand_bench program_res)
    if(TARGET asset_tree)
      target_compile_definitions(client_hand_bench PRIVATE MJ_ASSET_DIR="${MJ_ASSET_DIR}")
      add_dependencies(client_hand_bench asset_tree)
    endif()
  endif()
endif()

# The program the hall starts.
add_executable(mjclient ${CMAKE_SOURCE_DIR}/shell/main.cpp)
target_link_libraries(mjclient PRIVATE client)
# Every picture and sound the program loads, laid out beside it.
if(TARGET asset_tree)
  add_dependencies(mjclient asset_tree)
endif()

# The three programs as scripts/play runs them, on the test Xvfb: the table,
# its start button drawn, must show (within a generous 60 s of their start:
# the time it took goes to the log, speed is bench/'s business); a click on
# that button must get a hand dealt and the client playing it. The table and
# the dealt hand are kept in the artifacts. Its time-out covers the start,
# the deal and the first move, each on its own generous bound.
# The client deals and holds the first turn; with the default table's 15 s
# turn its first move was the discard when that turn ran out, waited out in
# full. A short turn brings that same move seconds after the deal.
file(WRITE ${CMAKE_BINARY_DIR}/play-smoke-table.txt "client = 0\nbanker = 0\nturn = 2\n")
add_test(NAME play_smoke
  COMMAND ${MJ_TEST_ENV} --x11 ${CMAKE_BINARY_DIR}/xvfb ${CMAKE_SOURCE_DIR}/scripts/play --on-display 0
          --within 60 --build-dir ${CMAKE_BINARY_DIR} --shots ${MJ_ARTIFACT_DIR}/play
          --table ${CMAKE_BINARY_DIR}/play-smoke-table.txt)
set_tests_properties(play_smoke PROPERTIES LABELS x11 FIXTURES_REQUIRED xvfb RESOURCE_LOCK xvfb_display TIMEOUT 600
  COST ${MJ_TEST_DISPLAY_COST}
  ENVIRONMENT MJ_ARTIFACT_DIR=${MJ_ARTIFACT_DIR})

# The table captured on the X server (ctest's Xvfb fixture).
if(TARGET asset_tree AND EXISTS ${CMAKE_SOURCE_DIR}/mahjong/tests/x11)
  mj_add_tests(NAME game_x11_tests DIR ${CMAKE_SOURCE_DIR}/mahjong/tests/x11 LIBS ${client_test_libs} X11)
  target_compile_definitions(game_x11_tests PRIVATE MJ_ASSET_DIR="${MJ_ASSET_DIR}")
  add_dependencies(game_x11_tests asset_tree)
endif()
