# Headers that nearly every unit of a target includes, parsed once instead of
# once per unit. Under clang a test unit spends about a third of its compile
# in the standard library, GoogleTest and Qt headers. GCC's precompiled
# headers gain nothing here: loading one costs what parsing the headers does,
# so GCC builds (tsan, dev, release) parse them as before.
set(MJ_PCH_STD <algorithm> <array> <chrono> <cstdint> <cstring> <filesystem> <fstream>
    <functional> <map> <memory> <mutex> <optional> <span> <string> <string_view> <thread> <vector>)
set(MJ_PCH_GTEST <gmock/gmock.h> <gtest/gtest.h>)
set(MJ_PCH_QT <QtCore/QObject> <QtCore/QString> <QtGui/QImage> <QtGui/QPainter> <QtGui/QPixmap>
    <QtWidgets/QApplication> <QtWidgets/QWidget>)

# Every target shares its headers' one compile, made by a target of its own
# for each set (the standard library, with GoogleTest and GoogleMock for the
# test programs, with Qt for those that link its widgets). Clang takes a
# precompiled header into a unit whose command line adds definitions (a
# test's source folder, Qt's modules) but not one that defines a macro
# otherwise or differs in the kind of position independence or in thread
# support: the host defines nothing of ours, and it and every target that
# uses it compile with -fPIC and -pthread, which the programs that link Qt
# and SDL get from those libraries anyway.
function(mj_pch_host name)
  if(TARGET ${name})
    return()
  endif()
  cmake_parse_arguments(P "GTEST;QT" "" "" ${ARGN})
  add_library(${name} OBJECT ${CMAKE_SOURCE_DIR}/cmake/PchHost.cpp)
  target_compile_options(${name} PRIVATE -fPIC -pthread "SHELL:-Xclang -fno-pch-timestamp")
  set(headers ${MJ_PCH_STD})
  if(P_GTEST)
    target_link_libraries(${name} PRIVATE GTest::gmock)
    list(APPEND headers ${MJ_PCH_GTEST})
  endif()
  if(P_QT)
    find_package(Qt6 REQUIRED COMPONENTS Widgets)
    target_link_libraries(${name} PRIVATE Qt6::Widgets)
    list(APPEND headers ${MJ_PCH_QT})
  endif()
  target_precompile_headers(${name} PRIVATE ${headers})
endfunction()

# mj_precompile_headers(target [GTEST] [QT])
# The standard headers always; GTEST adds GoogleTest and GoogleMock, QT the
# Qt Core, Gui and Widgets headers (only for targets that link them). The
# target reuses the shared compile of its set.
function(mj_precompile_headers target)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  cmake_parse_arguments(P "GTEST;QT" "" "" ${ARGN})
  set(host mj_pch_std)
  if(P_GTEST)
    set(host mj_pch_gtest)
  endif()
  if(P_QT)
    set(host ${host}_qt)
  endif()
  mj_pch_host(${host} ${ARGN})
  target_precompile_headers(${target} REUSE_FROM ${host})
  target_compile_options(${target} PRIVATE -fPIC -pthread "SHELL:-Xclang -fno-pch-timestamp")
endfunction()
