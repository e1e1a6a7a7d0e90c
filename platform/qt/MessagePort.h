#pragma once
// The QObject through which a MessageTarget receives its message events and
// its window timers. It lives and dies with its target, so Qt discards the
// events still queued for it (freeing their payloads) and stops its timers
// when the target goes away.
//
// The UI thread takes its posted messages in slices: a chain of posts runs
// to its end before the thread paints or takes input, but once a slice has
// run kDeliverySliceMs (and handed out at least kMinSliceMessages) the
// messages still to come wait, in their order, until the loop has taken its
// input and painted; then the next slice begins with the oldest of them.
#include "platform/TickClock.h"
#include "platform/qt/MessageLayer.h"

#include <QObject>
#include <map>

namespace platform {

// The time after which a slice takes no more messages, once it has handed
// out kMinSliceMessages: the slice ends with the handler that crosses it, so
// it lasts the longer of this plus one handler and kMinSliceMessages
// handlers. With handlers of a few milliseconds, as the program's are, a
// slice, the paint after it and the key together stay under the tenth of a
// second where a typist notices the lag, with room for a busy machine; a
// handler slower than that makes the lag, and no slice can shorten it.
constexpr uint32_t kDeliverySliceMs = 50;
// A few messages always go together, however slow their handlers: splitting
// them would only add a turn of the loop to a burst that ends anyway.
constexpr int kMinSliceMessages = 16;

// The clock the slices are measured on (the real tick count when nullptr).
// UI thread; for tests.
void SetDeliveryClock(const IClock *pClock);

class MessagePort : public QObject {
public:
    explicit MessagePort(MessageTarget &target) : m_target(target) {}
    ~MessagePort() override;

    MessageTarget &GetTarget() const { return m_target; }
    HWND GetHandle() const { return m_target.GetHandle(); }

    // Window timers of this target, by the caller's id; uElapse already
    // clamped by the timer service.
    bool StartWindowTimer(uint32_t nIDEvent, uint32_t uElapse);
    bool StopWindowTimer(uint32_t nIDEvent);
    bool IsWindowTimerRunning(uint32_t nIDEvent) const;
    // Maps a Qt timer id of this port back to the caller's id.
    bool FindWindowTimer(int nQtTimerId, uint32_t &nIDEvent) const;

    // Hands a posted message to the target now, then the posts that follow
    // it within the thread's slice.
    void Deliver(UINT message, WPARAM wParam, LPARAM lParam, std::unique_ptr<MessagePayload> payload);

protected:
    bool event(QEvent *e) override;

private:
    MessageTarget &m_target;
    std::map<uint32_t, int> m_timers;  // caller's id -> Qt timer id
};

}  // namespace platform
