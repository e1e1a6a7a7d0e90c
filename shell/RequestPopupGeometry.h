#pragma once
// Where the player list's request pop-ups appear: against the lower right
// corner of the main window, scaled to the screen's resolution (96 dots per
// inch is 1:1). A pure function of the main window, the work area and the
// resolution, so that it can be checked without a screen.
#include <QRect>
#include <QSize>
#include <span>

struct RequestPopupGeometry {
    int nLeft = 0;
    int nWidth = 0;
    int nHeight = 0;
    // How far the pop-up's bottom rises above the work area's bottom.
    int nBottomLift = 0;
};

enum class PopupHeightScale { Vertical, Horizontal };

// baseSize is the size at 96 dots per inch. The look-on request scales its
// height vertically; the exit answer scales both sides horizontally.
RequestPopupGeometry MakeRequestPopupGeometry(const QRect &mainWindow, const QRect &workArea, double dDpiX,
                                              double dDpiY, QSize baseSize, PopupHeightScale eHeightScale);

// n scaled by dDpi / 96, truncated, as the system's scaling does.
int ScaleByDpiValue(int n, double dDpi);

// The bottom lift that keeps a pop-up of this geometry clear of the request
// pop-ups already open (their resting rectangles): it rises to just above
// each one it would cover, as long as it stays within the work area;
// where the work area has no such room it keeps its own place.
int StackRequestPopup(const RequestPopupGeometry &geometry, const QRect &workArea, std::span<const QRect> open);
