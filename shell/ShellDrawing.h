#pragma once
// Drawing helpers of the panes and dialogs, and the scaling of window
// geometry to the screen's resolution (96 dots per inch is 1:1).
#include "platform/qt/SystemColors.h"

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <string_view>

class QPainter;
class QWidget;

// The resolution at which window geometry is used as it stands.
inline constexpr double kBaseDpi = 96.0;
// The smallest font a list or dialog steps down to when its room is narrow.
inline constexpr int kMinFontPixels = 9;

// Draws the source rectangle at (x, y), leaving out every pixel of the key
// colour. The source rectangle is clipped to the image.
void DrawTransparent(QPainter &painter, int x, int y, int nWidth, int nHeight, const QImage &source, int nSourceX,
                     int nSourceY, platform::COLORREF crKey);

// n scaled by the screen's dots per inch over 96, truncated; the factors are
// read once.
int ScaleByDpiX(int n);
int ScaleByDpiY(int n);
// Moves and sizes the window with the geometry scaled as above, reading the
// resolution on every call.
void MoveWindowScaled(QWidget *pWindow, int x, int y, int nWidth, int nHeight, bool bRepaint);
