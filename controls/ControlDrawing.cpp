/*
 * Paints tiled bitmaps whose pattern depends on the coordinates and not on the rectangle, and
 * measures GBK text by converting it to a QString first.
 */
#include "controls/ControlDrawing.h"

#include "platform/GbkText.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// Floor modulo: the first tile of a rectangle at a negative coordinate must
// start left of it, not right.
int AlignDown(int nCoordinate, int nStep)
{
    // The % operator keeps the sign of the coordinate: for -3 and step 8 it gives -3, raised to 5,
    // so the result is -8.
    int nRemainder = nCoordinate % nStep;
    if (nRemainder < 0)
        nRemainder += nStep;
    return nCoordinate - nRemainder;
}

}  // namespace

void TileBitmap(QPainter &painter, const QRect &rect, const QPixmap *pBitmap, platform::COLORREF crFill)
{
    if (rect.isEmpty())
        return;
    if (pBitmap == nullptr || pBitmap->width() <= 0 || pBitmap->height() <= 0) {
        painter.fillRect(rect, platform::ColorrefToQColor(crFill));
        return;
    }
    int nWidth = pBitmap->width();
    int nHeight = pBitmap->height();
    // How far into a tile the rectangle begins: left 10 with width 8 gives 2.
    QPoint offset(rect.left() - AlignDown(rect.left(), nWidth), rect.top() - AlignDown(rect.top(), nHeight));
    painter.drawTiledPixmap(rect, *pBitmap, offset);
}

QSize GetTextSize(const QFont &font, std::string_view gbkText)
{
    QFontMetrics metrics(font);
    QString text = QString::fromStdString(platform::GbkToUtf8(gbkText));
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}
