#pragma once
// A notice that slides up out of the bottom of the desktop work area near its
// right end, stays for a while, slides back down and deletes itself. Each
// pop-up created while others are open starts 10 pixels further left. The
// background is a vertical gradient; child labels draw over it. Derived
// pop-ups build their children in OnInitDialog and may close early with
// HideNow. Made on the heap with new; the owner keeps no pointer. UI thread
// only.
#include "controls/CGradientPainter.h"
#include "platform/qt/MessageLayer.h"

#include <QRect>
#include <QWidget>

// The left edge of a pop-up made while nOpenCount others are open.
int GetNotifyPopupLeft(const QRect &workArea, int nOpenCount);

// One 20 ms step of the slide: the top moves 5 pixels. Rising, the step that
// reaches the full height stops without moving, so the shown height stays at
// the largest multiple of 5 below the height; hiding ends at top == bottom.
struct NotifyPopupSlide {
    enum Result { kMoved, kFullyShown, kHidden };
    int nTop = 0;
    int nBottom = 0;
    int nHeight = 0;
    bool bRising = true;

    Result Step();
    int GetShownHeight() const { return nBottom - nTop; }
};

class CNotifyPopup : public QWidget, public platform::MessageTarget {
public:
    static constexpr uint32_t kSlideTimer = 10;
    static constexpr uint32_t kSlideStepMs = 20;
    static constexpr uint32_t kStayTimer = 100;

    // The one-shot hooks: each fires at most once in the process's life.
    enum Hook { kHookShowingHalf, kHookHidingTwoThirds, kHookHidingHalf, kHookCount };
    static bool IsHookArmed(Hook eHook);
    // Pop-ups created and not yet destroyed.
    static int GetOpenCount();

    CNotifyPopup();
    ~CNotifyPopup() override;

    void LiftBottom(int dy) { m_nBottom -= dy; }
    // Owners that place the pop-up against their own window, not the work area.
    void SetLeft(int x) { m_nX = x; }
    int GetLeft() const { return m_nX; }
    int GetBottom() const { return m_nBottom; }
    void SetSize(int nWidth, int nHeight);
    // Where the pop-up rests once fully shown.
    QRect GetRestingRect() const { return QRect(m_nX, m_nBottom - m_nHeight, m_nWidth, m_nHeight); }
    void SetStayTime(int nSeconds) { m_nStayMs = nSeconds * 1000; }
    void SetGradientStartColour(platform::COLORREF cr) { m_crStart = cr; }
    void SetGradientEndColour(platform::COLORREF cr) { m_crEnd = cr; }

    // Starts rising from the work area's bottom. pWindowToFront, when given,
    // is brought to the front (owners pass the window that was in front).
    bool Create(QWidget *pWindowToFront);
    // Starts hiding at once, whether rising or staying.
    void HideNow();

    bool IsRising() const { return m_bRising; }
    int GetShownHeight() const { return m_nBottom - m_nTop; }

    void OnTimer(uint32_t nIDEvent) override;

protected:
    virtual bool OnInitDialog() { return true; }
    virtual void OnHidingTwoThirds() {}
    virtual void OnShowingHalf() {}
    virtual void OnFullyShown() {}
    virtual void OnHidingHalf() {}

    void paintEvent(QPaintEvent *pEvent) override;

private:
    void StepSlide();
    void FireHookOnce(Hook eHook);
    void Destroy();

    platform::COLORREF m_crEnd = 0xFFFFFF;
    platform::COLORREF m_crStart = 0;
    QRect m_workArea;
    int m_nX;
    int m_nTop = 0;
    int m_nBottom;
    int m_nWidth = 240;
    int m_nHeight = 120;
    int m_nStayMs = 3000;
    bool m_bRising = true;
    bool m_bCreated = false;
    bool m_bDestroyed = false;
    CGradientPainter m_painter;
};
