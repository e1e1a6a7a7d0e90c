/*
 * Keeps six colours in m_cells and paints them as a strip. The constructor and SetColors compute
 * them from the two colours; after that a tick only turns the array by one place and asks for a
 * repaint, so DrawBar shows whatever order the cells have reached. Start and Stop keep the timer
 * and m_bRunning in step.
 */
#include "controls/CWaitingBar.h"

#include "platform/qt/TimerService.h"

#include <QPainter>
#include <QPaintEvent>
#include <algorithm>

using platform::COLORREF;

CWaitingBar::CWaitingBar(QWidget *pParent) : QWidget(pParent), platform::MessageTarget(this)
{
    ComputeCells();
}

CWaitingBar::~CWaitingBar()
{
    // Kills the timer while the message target base still exists, as bases are destroyed after
    // this body.
    Stop();
}

void CWaitingBar::SetColors(COLORREF crForeground, COLORREF crBackground)
{
    m_crForeground = crForeground;
    m_crBackground = crBackground;
    // Puts the peak back at index m_nPeak, so a running bar begins its turn anew.
    ComputeCells();
    update();
}

void CWaitingBar::Start(uint32_t nPeriodMs)
{
    platform::KillTimer(GetHandle(), kTimerId);
    m_bRunning = platform::SetTimer(GetHandle(), kTimerId, nPeriodMs);
}

void CWaitingBar::Stop()
{
    platform::KillTimer(GetHandle(), kTimerId);
    m_bRunning = false;
}

// One step toward the background; a channel that would pass the
// background's value stops at it.
COLORREF CWaitingBar::FadeColor(COLORREF cr) const
{
    COLORREF crFaded = 0;
    for (int nChannel = 0; nChannel < 3; ++nChannel) {
        const int nBackground = platform::GetColorChannel(m_crBackground, nChannel);
        const int nStep = m_steps[nChannel];
        int nValue = platform::GetColorChannel(cr, nChannel) - nStep;
        // The step's sign tells on which side the background lies. A channel whose colours are
        // less than 3 apart has step 0 and keeps its value.
        if ((nStep > 0 && nValue < nBackground) || (nStep < 0 && nValue > nBackground))
            nValue = nBackground;
        crFaded |= static_cast<COLORREF>(nValue & 0xFF) << (8 * nChannel);
    }
    return crFaded;
}

void CWaitingBar::ComputeCells()
{
    for (int nChannel = 0; nChannel < 3; ++nChannel)
        m_steps[nChannel] = (platform::GetColorChannel(m_crForeground, nChannel) -
                             platform::GetColorChannel(m_crBackground, nChannel)) /
                            m_nPeak;
    // The peak is set first because each loop fades from the neighbour nearer to it. Black on
    // white gives steps of (0 - 255) / 3 = -85, so every channel holds 255, 170, 85, 0, 85, 170.
    m_cells[m_nPeak] = m_crForeground;
    for (int i = m_nPeak - 1; i >= 0; --i)
        m_cells[i] = FadeColor(m_cells[i + 1]);
    for (int i = m_nPeak + 1; i < kCellCount; ++i)
        m_cells[i] = FadeColor(m_cells[i - 1]);
}

void CWaitingBar::TurnCells()
{
    // Reverse iterators bring the last cell to the front and move the others one index up.
    if (m_eDirection == Direction::TowardHigher)
        std::rotate(m_cells.rbegin(), m_cells.rbegin() + 1, m_cells.rend());
    else
        std::rotate(m_cells.begin(), m_cells.begin() + 1, m_cells.end());
}

void CWaitingBar::OnTimer(uint32_t nIDEvent)
{
    if (nIDEvent != kTimerId)
        return;
    TurnCells();
    update();
}

void CWaitingBar::DrawBar(QPainter &painter) const
{
    const QRect client = rect();
    painter.fillRect(client, platform::ColorrefToQColor(m_crBackground));
    const bool bHorizontal = m_eOrientation == Orientation::Horizontal;
    // Integer division first: the last cell takes the remainder.
    const int nExtent = bHorizontal ? client.width() : client.height();
    // 100 pixels give cells of 16 and a last one of 20; below 6 pixels nCell is 0 and the last
    // cell covers the whole extent.
    const int nCell = nExtent / kCellCount;
    for (int i = 0; i < kCellCount; ++i) {
        const int nStart = i * nCell;
        const int nEnd = i == kCellCount - 1 ? nExtent : nStart + nCell;
        const QRect cell = bHorizontal ? QRect(nStart, 0, nEnd - nStart, client.height())
                                       : QRect(0, nStart, client.width(), nEnd - nStart);
        painter.fillRect(cell, platform::ColorrefToQColor(m_cells[i]));
    }
}

void CWaitingBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    DrawBar(painter);
}
