#pragma once
// Window messages between our objects, across threads.
//
// Every object that receives messages derives from MessageTarget, which gives
// it a small non-zero handle in a locked process-wide table for as long as it
// lives. PostMessage may be called from any thread: it looks the handle up
// under the lock and queues one of our own message events to the target's
// thread, so the target sees its messages one at a time, in order, on the
// thread that created it. A payload travels with the message and is freed on
// every path: by the handler that takes it, by PostMessage when the handle is
// unknown, or with the event when the target went away before delivery.
// SendMessage is a direct call on the target's own thread.
//
// These messages never travel as queued signals: BlockingWait must be able to
// hold them back while the UI thread waits for a reply.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class QObject;

namespace platform {

using HWND = uint32_t;
using UINT = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

constexpr UINT WM_COPYDATA = 0x004A;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_USER = 0x0400;

// Base of every heap block that rides on a message.
struct MessagePayload {
    virtual ~MessagePayload() = default;
};

template <class T>
struct ValuePayload : MessagePayload {
    explicit ValuePayload(T v) : value(std::move(v)) {}
    T value;
};

using BytesPayload = ValuePayload<std::vector<uint8_t>>;

class MessagePort;

// A receiver of messages and timers. It belongs to the thread that creates
// it; that thread must run a Qt event loop. pOwner, when given, is the widget
// this target is part of (usually `this` of a QWidget that also derives from
// MessageTarget); BlockingWait uses it to let messages for the waiting dialog
// and its children through.
class MessageTarget {
public:
    explicit MessageTarget(QObject *pOwner = nullptr);
    virtual ~MessageTarget();
    MessageTarget(const MessageTarget &) = delete;
    MessageTarget &operator=(const MessageTarget &) = delete;

    HWND GetHandle() const { return m_hWnd; }
    QObject *GetOwner() const { return m_pOwner; }

    virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam,
                              std::unique_ptr<MessagePayload> payload);
    virtual void OnTimer(uint32_t nIDEvent);

    MessagePort *GetPort() const { return m_pPort.get(); }

private:
    std::unique_ptr<MessagePort> m_pPort;
    QObject *m_pOwner;
    HWND m_hWnd;
};

// Queues a message for hWnd. False, with the payload freed, when no target
// has that handle.
bool PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                 std::unique_ptr<MessagePayload> payload = {});

// Calls the target's handler now and returns its result. Only on the target's
// own thread; 0 (payload freed) for an unknown handle or another thread.
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                    std::unique_ptr<MessagePayload> payload = {});

bool IsWindow(HWND hWnd);

}  // namespace platform
