# Headers that nearly every unit of a target includes, parsed once per target
# instead of once per unit. Under clang a test unit spends about a third of
# its compile in the standard library, GoogleTest and Qt headers. GCC's
# precompiled headers gain nothing here: loading one costs what parsing the
# headers does, so GCC builds (tsan, dev, release) parse them as before.
set(MJ_PCH_STD <algorithm> <array> <chrono> <cstdint> <cstring> <filesystem> <fstream>
    <functional> <map> <memory> <mutex> <optional> <span> <string> <string_view> <thread> <vector>)
set(MJ_PCH_GTEST <gmock/gmock.h> <gtest/gtest.h>)
set(MJ_PCH_QT <QtCore/QObject> <QtCore/QString> <QtGui/QImage> <QtGui/QPainter> <QtGui/QPixmap>
    <QtWidgets/QApplication> <QtWidgets/QWidget>)

# mj_precompile_headers(target [GTEST] [QT])
# The standard headers always; GTEST adds GoogleTest and GoogleMock, QT the
# Qt Core, Gui and Widgets headers (only for targets that link them).
function(mj_precompile_headers target)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  cmake_parse_arguments(P "GTEST;QT" "" "" ${ARGN})
  set(headers ${MJ_PCH_STD})
  if(P_GTEST)
    list(APPEND headers ${MJ_PCH_GTEST})
  endif()
  if(P_QT)
    list(APPEND headers ${MJ_PCH_QT})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
  # Without a time stamp in the header, ccache can cache the units that use it.
  target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
endfunction()
