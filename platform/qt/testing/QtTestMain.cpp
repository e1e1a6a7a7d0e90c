// Main of the GoogleTest programs that need a QApplication. Listing the tests
// (as ctest's discovery does at build time) needs no display, so the
// application is made only when tests run. Every test then runs under a
// TestLeftoverListener: the cases of a program share one process (and run
// again with --gtest_repeat), so none may leave a window or a translator to
// the next. A label or tooltip shown with text of any format but plain text
// fails the test that shows it (PlainTextShowCheck).
#include "platform/qt/testing/PlainTextShowCheck.h"
#include "platform/qt/testing/TestLeftoverListener.h"

#include <QApplication>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    testing::InitGoogleMock(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    QApplication app(argc, argv);
    platform::testing::PlainTextShowCheck plainTextCheck;
    app.installEventFilter(&plainTextCheck);
    // After the result printer: GoogleTest tells the listeners of a test's
    // end in reverse order, so a leftover's failure is this test's, printed
    // with it.
    testing::UnitTest::GetInstance()->listeners().Append(new platform::testing::TestLeftoverListener);
    return RUN_ALL_TESTS();
}
