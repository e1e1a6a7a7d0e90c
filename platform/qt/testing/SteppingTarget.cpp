/*
 * Runs the handler, if there is one, before counting the message and moving the clock, so the
 * handler still sees the time its message arrived at.
 */
#include "platform/qt/testing/SteppingTarget.h"

#include <utility>

namespace platform::testing {

SteppingTarget::SteppingTarget(ManualClock &clock, uint32_t dwStepMs, Handler handler)
    : m_clock(clock), m_dwStepMs(dwStepMs), m_handler(std::move(handler))
{
}

LRESULT SteppingTarget::OnMessage(UINT message, WPARAM wParam, LPARAM, std::unique_ptr<MessagePayload> payload)
{
    if (m_handler)
        m_handler(message, wParam, std::move(payload));
    ++m_nHandled;
    m_clock.Advance(m_dwStepMs);
    return 0;
}

}  // namespace platform::testing
