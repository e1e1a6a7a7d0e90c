#include <QGuiApplication>
#include <QWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// Proves the Xvfb fixture: a real xcb window is mapped and exposed.
TEST(X11WindowTest, OpensAWindowOnTheXServer)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QWidget window;
    window.resize(200, 120);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
    EXPECT_NE(window.winId(), 0u);
}

}  // namespace
