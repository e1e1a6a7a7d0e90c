/*
 * Runs a pop-up's life from timer ticks. Create starts the slide timer, whose ticks go through
 * OnTimer to StepSlide; at full height the stay timer takes over, and when that fires the slide
 * timer returns with m_bRising cleared, until Destroy closes the window. Position is held as
 * m_nTop against a fixed m_nBottom, and the open count and hook flags are shared by all pop-ups of
 * the process.
 */
#include "controls/CNotifyPopup.h"

#include "platform/qt/TimerService.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <array>

namespace {

int g_nOpenCount = 0;
// Process-wide and never re-armed: the hooks are meant to run once in the
// program's life, not once per pop-up.
std::array<bool, CNotifyPopup::kHookCount> g_hookArmed = {true, true, true};

QRect GetWorkArea()
{
    QScreen *pScreen = QGuiApplication::primaryScreen();
    return pScreen != nullptr ? pScreen->availableGeometry() : QRect(0, 0, 800, 600);
}

}  // namespace

// With a work area 1920 wide at x 0 and two pop-ups open, the result is 1920 - 250 - 20 = 1650.
int GetNotifyPopupLeft(const QRect &workArea, int nOpenCount)
{
    return workArea.x() + workArea.width() - 250 - 10 * nOpenCount;
}

// With bottom 1000 and height 120, the top falls by 5 a step and the 24th step reaches 880, which
// reports kFullyShown.
NotifyPopupSlide::Result NotifyPopupSlide::Step()
{
    if (bRising) {
        nTop -= 5;
        return nTop <= nBottom - nHeight ? kFullyShown : kMoved;
    }
    nTop += 5;
    return nTop >= nBottom ? kHidden : kMoved;
}

bool CNotifyPopup::IsHookArmed(Hook eHook)
{
    return g_hookArmed[eHook];
}

int CNotifyPopup::GetOpenCount()
{
    return g_nOpenCount;
}

CNotifyPopup::CNotifyPopup()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      platform::MessageTarget(this),
      m_workArea(GetWorkArea()),
      m_nX(GetNotifyPopupLeft(m_workArea, g_nOpenCount)),
      m_nBottom(m_workArea.y() + m_workArea.height())
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
}

CNotifyPopup::~CNotifyPopup()
{
    // Gives back only what a successful Create counted.
    if (m_bCreated)
        --g_nOpenCount;
}

void CNotifyPopup::SetSize(int nWidth, int nHeight)
{
    m_nWidth = nWidth;
    m_nHeight = nHeight;
}

bool CNotifyPopup::Create(QWidget *pWindowToFront)
{
    if (m_bCreated)
        return false;
    // The top is taken from the bottom here, so LiftBottom belongs before this call.
    m_nTop = m_nBottom;
    m_painter.m_nMode = CGradientPainter::kTopToBottom;
    m_painter.SetStops({m_crStart, m_crStart, m_crEnd});
    // Runs before the timer and the count, so a refusal leaves both untouched.
    if (!OnInitDialog())
        return false;
    if (pWindowToFront != nullptr)
        pWindowToFront->activateWindow();
    platform::SetTimer(GetHandle(), kSlideTimer, kSlideStepMs);
    m_bCreated = true;
    ++g_nOpenCount;
    return true;
}

void CNotifyPopup::HideNow()
{
    platform::KillTimer(GetHandle(), kStayTimer);
    platform::SetTimer(GetHandle(), kSlideTimer, kSlideStepMs);
    m_bRising = false;
}

void CNotifyPopup::OnTimer(uint32_t nIDEvent)
{
    // The close only schedules the deletion, so a tick that still arrives in between must do
    // nothing.
    if (m_bDestroyed)
        return;
    if (nIDEvent == kSlideTimer) {
        StepSlide();
        return;
    }
    if (nIDEvent == kStayTimer) {
        platform::KillTimer(GetHandle(), kStayTimer);
        platform::SetTimer(GetHandle(), kSlideTimer, kSlideStepMs);
        m_bRising = false;
    }
}

void CNotifyPopup::StepSlide()
{
    NotifyPopupSlide slide{m_nTop, m_nBottom, m_nHeight, m_bRising};
    NotifyPopupSlide::Result result = slide.Step();
    m_nTop = slide.nTop;
    if (result == NotifyPopupSlide::kFullyShown) {
        platform::KillTimer(GetHandle(), kSlideTimer);
        // A negative stay time becomes zero before the cast, which would otherwise turn it into a
        // huge delay.
        platform::SetTimer(GetHandle(), kStayTimer, static_cast<uint32_t>(std::max(m_nStayMs, 0)));
        OnFullyShown();
        return;
    }
    if (result == NotifyPopupSlide::kHidden) {
        Destroy();
        return;
    }
    // At height 120 the showing hook is due from 60 up, the hiding ones from 80 and 60 down. The
    // tests are ranges because 5-pixel steps can jump over an exact value and HideNow can start
    // below it.
    int nShown = GetShownHeight();
    if (m_bRising) {
        if (nShown >= m_nHeight / 2)
            FireHookOnce(kHookShowingHalf);
    } else {
        if (nShown <= m_nHeight * 2 / 3)
            FireHookOnce(kHookHidingTwoThirds);
        if (nShown <= m_nHeight / 2)
            FireHookOnce(kHookHidingHalf);
    }
    // The window itself grows and shrinks. It gets its geometry before the first show, so it
    // appears in place as a thin strip.
    setGeometry(m_nX, m_nTop, m_nWidth, nShown);
    if (!isVisible())
        show();
}

void CNotifyPopup::FireHookOnce(Hook eHook)
{
    if (!g_hookArmed[eHook])
        return;
    // Disarmed before the call, so a hook that leads back here cannot fire twice.
    g_hookArmed[eHook] = false;
    switch (eHook) {
    case kHookShowingHalf:
        OnShowingHalf();
        break;
    case kHookHidingTwoThirds:
        OnHidingTwoThirds();
        break;
    case kHookHidingHalf:
        OnHidingHalf();
        break;
    default:
        break;
    }
}

void CNotifyPopup::Destroy()
{
    platform::KillTimer(GetHandle(), kSlideTimer);
    m_bDestroyed = true;
    // Deletes the pop-up once control is back in the event loop.
    close();
}

void CNotifyPopup::paintEvent(QPaintEvent * /*pEvent*/)
{
    QPainter painter(this);
    m_painter.Draw(painter, QRect(0, 0, m_nWidth, GetShownHeight()), 0, -1, 0);
}
