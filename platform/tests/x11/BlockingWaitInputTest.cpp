#include "platform/qt/BlockingWait.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QtTest/QTest>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace platform {
namespace {

// libxcb is already loaded by Qt's xcb plugin; the test borrows its calls
// instead of linking it.
struct Xcb {
    decltype(&xcb_send_event) pSendEvent = nullptr;
    decltype(&xcb_get_input_focus) pGetInputFocus = nullptr;
    decltype(&xcb_get_input_focus_reply) pGetInputFocusReply = nullptr;

    bool Load()
    {
        void *pLib = dlopen("libxcb.so.1", RTLD_NOW | RTLD_NOLOAD);
        if (pLib == nullptr)
            return false;
        pSendEvent = reinterpret_cast<decltype(pSendEvent)>(dlsym(pLib, "xcb_send_event"));
        pGetInputFocus = reinterpret_cast<decltype(pGetInputFocus)>(dlsym(pLib, "xcb_get_input_focus"));
        pGetInputFocusReply =
            reinterpret_cast<decltype(pGetInputFocusReply)>(dlsym(pLib, "xcb_get_input_focus_reply"));
        return pSendEvent && pGetInputFocus && pGetInputFocusReply;
    }

    // Sends a left-button click to window and returns once the server has
    // handed it to our connection.
    void ClickButton(xcb_connection_t *pConnection, xcb_window_t window) const
    {
        SendButton(pConnection, window, XCB_BUTTON_PRESS, 0, XCB_EVENT_MASK_BUTTON_PRESS);
        SendButton(pConnection, window, XCB_BUTTON_RELEASE, XCB_BUTTON_MASK_1, XCB_EVENT_MASK_BUTTON_RELEASE);
        free(pGetInputFocusReply(pConnection, pGetInputFocus(pConnection), nullptr));
    }

    void SendButton(xcb_connection_t *pConnection, xcb_window_t window, uint8_t type, uint16_t state,
                    uint32_t mask) const
    {
        xcb_button_press_event_t event = {};  // a release has the same layout
        event.response_type = type;
        event.detail = 1;
        event.event = window;
        event.event_x = 10;
        event.event_y = 10;
        event.state = state;
        event.same_screen = 1;
        pSendEvent(pConnection, 0, window, mask, reinterpret_cast<const char *>(&event));
    }
};

class PressCounter : public QWidget {
public:
    int m_nPresses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++m_nPresses; }
};

TEST(BlockingWaitInputTest, InputStaysQueuedUntilTheWaitEnds)
{
    auto *pX11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(pX11, nullptr);
    Xcb xcb;
    ASSERT_TRUE(xcb.Load());
    PressCounter window;
    window.resize(100, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
    BlockingWait::RegisterWaitingDialog(&window);  // input is held even for the dialog
    const auto xWindow = static_cast<xcb_window_t>(window.winId());

    // Outside a wait the press arrives: the fixture works.
    xcb.ClickButton(pX11->connection(), xWindow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.m_nPresses == 1; }, 60000));

    xcb.ClickButton(pX11->connection(), xWindow);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(BlockingWait::Wait([&] { return clock.elapsed() >= 100; }, 60000));
    EXPECT_EQ(window.m_nPresses, 1);
    // The xcb plugin reads the input it kept back when the X connection next
    // has something to say, so a later click brings the held one first.
    xcb.ClickButton(pX11->connection(), xWindow);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.m_nPresses == 3; }, 60000));
    BlockingWait::RegisterWaitingDialog(nullptr);
}

}  // namespace
}  // namespace platform
