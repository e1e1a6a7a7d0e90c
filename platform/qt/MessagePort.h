#pragma once
// The QObject through which a MessageTarget receives its message events and
// its window timers. It lives and dies with its target, so Qt discards the
// events still queued for it (freeing their payloads) and stops its timers
// when the target goes away.
#include "platform/qt/MessageLayer.h"

#include <QObject>
#include <map>

namespace platform {

class MessagePort : public QObject {
public:
    explicit MessagePort(MessageTarget &target) : m_target(target) {}

    MessageTarget &GetTarget() const { return m_target; }
    HWND GetHandle() const { return m_target.GetHandle(); }

    // Window timers of this target, by the caller's id; uElapse already
    // clamped by the timer service.
    bool StartWindowTimer(uint32_t nIDEvent, uint32_t uElapse);
    bool StopWindowTimer(uint32_t nIDEvent);
    bool IsWindowTimerRunning(uint32_t nIDEvent) const;
    // Maps a Qt timer id of this port back to the caller's id.
    bool FindWindowTimer(int nQtTimerId, uint32_t &nIDEvent) const;

protected:
    bool event(QEvent *e) override;

private:
    MessageTarget &m_target;
    std::map<uint32_t, int> m_timers;  // caller's id -> Qt timer id
};

}  // namespace platform
