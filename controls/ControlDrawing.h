#pragma once
// Drawing helpers of the widgets: skin bitmaps tiled over an area and the
// size of a GBK text.
#include "platform/qt/SystemColors.h"

#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <string_view>

class QPainter;

// Tiles the bitmap over the rectangle with the tiles aligned to the
// coordinate origin, so neighbouring rectangles tiled apart still line up; a
// null or empty bitmap fills the rectangle with the colour instead.
void TileBitmap(QPainter &painter, const QRect &rect, const QPixmap *pBitmap, platform::COLORREF crFill);

// The size of a GBK text in the font.
QSize GetTextSize(const QFont &font, std::string_view gbkText);
