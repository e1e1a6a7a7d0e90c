/*
 * Decides when the waiting text of a launch is hidden. Begin resets the state and starts two
 * timers; the launcher's return and the shorter timer each set a flag and call HideWhenDue, which
 * acts once both are set. The longer timer ends the wait without hiding anything.
 */
#include "shell/CUrlLaunchWait.h"

#include "platform/qt/TimerService.h"

CUrlLaunchWait::CUrlLaunchWait(std::function<uint64_t()> textChanges, std::function<void()> hideText)
    : m_textChanges(std::move(textChanges)), m_hideText(std::move(hideText))
{
}

CUrlLaunchWait::~CUrlLaunchWait()
{
    StopTimers();
}

platform::WPARAM CUrlLaunchWait::Begin()
{
    StopTimers();
    m_bWaiting = true;
    m_bReturned = false;
    m_bLeastShown = false;
    m_nOwnText = m_textChanges ? m_textChanges() : 0;
    platform::SetTimer(GetHandle(), kLeastShownTimerId, kLeastShownMs);
    platform::SetTimer(GetHandle(), kTextEndTimerId, uint32_t(kTextSeconds) * 1000);
    // The number tells launches apart: after Begin has given 1 and then 2, a return carrying 1 is
    // dropped.
    return ++m_nLaunch;
}

platform::LRESULT CUrlLaunchWait::OnMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                                            std::unique_ptr<platform::MessagePayload> payload)
{
    if (message != WM_LAUNCH_RETURNED)
        return platform::MessageTarget::OnMessage(message, wParam, lParam, std::move(payload));
    // An earlier launch's return says nothing of the text shown now.
    if (wParam == m_nLaunch && m_bWaiting) {
        m_bReturned = true;
        HideWhenDue();
    }
    return 0;
}

void CUrlLaunchWait::OnTimer(uint32_t nIDEvent)
{
    if (nIDEvent == kLeastShownTimerId) {
        platform::KillTimer(GetHandle(), kLeastShownTimerId);
        m_bLeastShown = true;
        HideWhenDue();
    } else if (nIDEvent == kTextEndTimerId) {
        // The dialog has hidden the text itself.
        StopTimers();
        m_bWaiting = false;
    }
}

void CUrlLaunchWait::StopTimers()
{
    platform::KillTimer(GetHandle(), kLeastShownTimerId);
    platform::KillTimer(GetHandle(), kTextEndTimerId);
}

// A return after 80 ms hides the text at the 500 ms tick; a return after 3000 ms hides it at once.
void CUrlLaunchWait::HideWhenDue()
{
    if (!m_bWaiting || !m_bReturned || !m_bLeastShown)
        return;
    StopTimers();
    m_bWaiting = false;
    // A changed count means another text was shown or hidden since Begin, so the one on screen is
    // no longer this launch's. Without a counter the text is taken as its own.
    const bool bStillOwnText = !m_textChanges || m_textChanges() == m_nOwnText;
    if (bStillOwnText && m_hideText)
        m_hideText();
}
