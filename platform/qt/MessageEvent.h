#pragma once
// The events that carry our messages and deferred timer ticks to a
// MessagePort. Only the message layer, the timer service and BlockingWait
// use them.
#include "platform/qt/MessageLayer.h"

#include <QEvent>

namespace platform {

// One posted message; the payload dies with the event unless a handler
// takes it.
struct HeldMessage {
    HWND hWnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::unique_ptr<MessagePayload> payload;
};

class MessageEvent : public QEvent {
public:
    explicit MessageEvent(HeldMessage msg) : QEvent(GetType()), m_msg(std::move(msg)) {}
    static QEvent::Type GetType();
    HeldMessage TakeMessage() { return std::move(m_msg); }

private:
    HeldMessage m_msg;
};

// A timer that fell due while the UI thread waited, delivered once afterwards.
class TimerFireEvent : public QEvent {
public:
    explicit TimerFireEvent(uint32_t nIDEvent) : QEvent(GetType()), m_nIDEvent(nIDEvent) {}
    static QEvent::Type GetType();
    uint32_t GetTimerId() const { return m_nIDEvent; }

private:
    uint32_t m_nIDEvent;
};

}  // namespace platform
