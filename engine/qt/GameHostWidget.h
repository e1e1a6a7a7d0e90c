#pragma once
// The Qt window that hosts the engine: it implements the engine's host window
// on the platform's timer service (a 1 ms timer runs at 10 ms), owns the
// host driver, shows the engine's present plane wrapped in a QImage without
// copying, and repaints only the rectangles a frame changed. Input follows
// the Windows rules the engine was made for: moves arrive without a button
// held, a left double click is a second press, right and middle double
// clicks are dropped, moves and releases outside the widget are dropped
// (there is no mouse capture), auto-repeated key releases are dropped, and
// keys arrive as virtual-key codes. UI thread only.
#include "engine/core/GameHostDriver.h"
#include "engine/core/GameHostWindow.h"
#include "platform/qt/MessageLayer.h"

#include <QPoint>
#include <QWidget>
#include <functional>
#include <string>

namespace engine {

class GameBase;

class GameHostWidget : public QWidget, public platform::MessageTarget, public IGameHostWindow {
public:
    explicit GameHostWidget(QWidget *pParent = nullptr);
    // Cleans the engine up and stops the timers before the widget goes.
    ~GameHostWidget() override;

    GameHostDriver &GetDriver() { return m_driver; }
    bool AttachEngine(GameBase *pGame) { return m_driver.AttachEngine(pGame); }
    // The shell's start message, at the widget's current size.
    void StartEngine();

    // Tests put their own cursor here; the default reads QCursor::pos().
    using CursorSource = std::function<QPoint()>;
    void SetCursorSource(CursorSource source);
    // Where the pointer tool's chat lines go (the shell's chat pane).
    using ChatSink = std::function<void(const std::string &gbkText)>;
    void SetChatSink(ChatSink sink) { m_chatSink = std::move(sink); }

    // IGameHostWindow
    void SetTimer(uint32_t dwId, uint32_t dwPeriodMs) override;
    void KillTimer(uint32_t dwId) override;
    EnginePoint GetCursorPos() override;
    void SetCursorPos(int32_t x, int32_t y) override;
    Rect GetWindowRect() override;
    void SetCursorShape(uint32_t dwCursorId) override;
    void InvalidateRect(const Rect &rect) override;
    void AddChatText(const std::string &gbkText) override;

    // platform::MessageTarget
    void OnTimer(uint32_t nIDEvent) override;

protected:
    void showEvent(QShowEvent *pEvent) override;
    void paintEvent(QPaintEvent *pEvent) override;
    void resizeEvent(QResizeEvent *pEvent) override;
    void enterEvent(QEnterEvent *pEvent) override;
    void leaveEvent(QEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseReleaseEvent(QMouseEvent *pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent *pEvent) override;
    void wheelEvent(QWheelEvent *pEvent) override;
    void keyPressEvent(QKeyEvent *pEvent) override;
    void keyReleaseEvent(QKeyEvent *pEvent) override;

private:
    void ForwardPress(QMouseEvent *pEvent);

    GameHostDriver m_driver;
    CursorSource m_cursorSource;
    ChatSink m_chatSink;
    int m_nWheelRest = 0;
    bool m_bUpdated = false;
};

}  // namespace engine
