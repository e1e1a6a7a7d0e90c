#include "shell/RequestPopupGeometry.h"

#include "shell/ShellDrawing.h"

namespace {

// The gap kept between the pop-up and the main window's right and bottom edges.
constexpr int kEdgeGap = 10;
// The gap between request pop-ups open at once.
constexpr int kStackGap = 4;

}  // namespace

int ScaleByDpiValue(int n, double dDpi)
{
    if (dDpi <= 0)
        return n;
    return int(double(n) * dDpi / kBaseDpi);
}

RequestPopupGeometry MakeRequestPopupGeometry(const QRect &mainWindow, const QRect &workArea, double dDpiX,
                                              double dDpiY, QSize baseSize, PopupHeightScale eHeightScale)
{
    RequestPopupGeometry geometry;
    geometry.nWidth = ScaleByDpiValue(baseSize.width(), dDpiX);
    geometry.nHeight = ScaleByDpiValue(baseSize.height(), eHeightScale == PopupHeightScale::Horizontal ? dDpiX : dDpiY);
    // Window rectangles here are exclusive on the right and bottom, as the
    // system's are: x + width, y + height.
    int nMainRight = mainWindow.x() + mainWindow.width();
    int nMainBottom = mainWindow.y() + mainWindow.height();
    int nWorkBottom = workArea.y() + workArea.height();
    geometry.nLeft = nMainRight - geometry.nWidth - ScaleByDpiValue(kEdgeGap, dDpiX);
    geometry.nBottomLift = ScaleByDpiValue(kEdgeGap, dDpiY) + (nWorkBottom - nMainBottom);
    return geometry;
}

int StackRequestPopup(const RequestPopupGeometry &geometry, const QRect &workArea, std::span<const QRect> open)
{
    const int nWorkBottom = workArea.y() + workArea.height();
    int nLift = geometry.nBottomLift;
    // Each pass rises above one pop-up it covers: at most one pass each.
    for (size_t nPass = 0; nPass <= open.size(); ++nPass) {
        const QRect place(geometry.nLeft, nWorkBottom - nLift - geometry.nHeight, geometry.nWidth, geometry.nHeight);
        const QRect *pCovered = nullptr;
        for (const QRect &other : open)
            if (place.intersects(other.adjusted(-kStackGap, -kStackGap, kStackGap, kStackGap)))
                pCovered = &other;
        if (pCovered == nullptr)
            return place.top() >= workArea.top() ? nLift : geometry.nBottomLift;
        nLift = nWorkBottom - (pCovered->top() - kStackGap);
    }
    return geometry.nBottomLift;
}
