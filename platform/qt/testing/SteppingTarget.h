#pragma once
// A message target for storm tests on the slices' fake clock: each message
// goes to the test's handler, then the clock moves by a fixed step, the cost
// of the handler's work on time that moves only once a message has really
// been handled. UI thread, as every target.
#include "platform/TickClock.h"
#include "platform/qt/MessageLayer.h"

#include <functional>
#include <memory>

namespace platform::testing {

class SteppingTarget : public MessageTarget {
public:
    using Handler = std::function<void(UINT message, WPARAM wParam, std::unique_ptr<MessagePayload> payload)>;

    SteppingTarget(ManualClock &clock, uint32_t dwStepMs, Handler handler);

    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam, std::unique_ptr<MessagePayload> payload) override;
    // Messages handed to the handler so far.
    int GetHandled() const { return m_nHandled; }

private:
    ManualClock &m_clock;
    uint32_t m_dwStepMs;
    Handler m_handler;
    int m_nHandled = 0;
};

}  // namespace platform::testing
