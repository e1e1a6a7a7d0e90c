#include "shell/RequestPopupGeometry.h"

namespace {

// The gap kept between the pop-up and the main window's right and bottom edges.
constexpr int kEdgeGap = 10;
constexpr double kBaseDpi = 96.0;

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
