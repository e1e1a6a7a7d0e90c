#include "shell/ShellDrawing.h"

#include "platform/GbkText.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace {

constexpr double kBaseDpi = 96.0;

double ReadDpiX()
{
    QScreen *pScreen = QGuiApplication::primaryScreen();
    return pScreen != nullptr ? pScreen->logicalDotsPerInchX() : kBaseDpi;
}

double ReadDpiY()
{
    QScreen *pScreen = QGuiApplication::primaryScreen();
    return pScreen != nullptr ? pScreen->logicalDotsPerInchY() : kBaseDpi;
}

int Scale(int n, double dDpi)
{
    return int(n * dDpi / kBaseDpi);
}

// Floor modulo: the first tile of a rectangle at a negative coordinate must
// start left of it, not right.
int AlignDown(int nCoordinate, int nStep)
{
    int nRemainder = nCoordinate % nStep;
    if (nRemainder < 0)
        nRemainder += nStep;
    return nCoordinate - nRemainder;
}

}  // namespace

void DrawTransparent(QPainter &painter, int x, int y, int nWidth, int nHeight, const QImage &source, int nSourceX,
                     int nSourceY, platform::COLORREF crKey)
{
    QRect sourceRect = QRect(nSourceX, nSourceY, nWidth, nHeight).intersected(source.rect());
    if (sourceRect.isEmpty())
        return;
    QImage piece = source.copy(sourceRect).convertToFormat(QImage::Format_ARGB32);
    QRgb key = platform::ColorrefToQColor(crKey).rgb() & RGB_MASK;
    for (int row = 0; row < piece.height(); ++row) {
        auto *pLine = reinterpret_cast<QRgb *>(piece.scanLine(row));
        for (int col = 0; col < piece.width(); ++col) {
            if ((pLine[col] & RGB_MASK) == key)
                pLine[col] = 0;
        }
    }
    painter.drawImage(QPoint(x + sourceRect.x() - nSourceX, y + sourceRect.y() - nSourceY), piece);
}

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
    QPoint offset(rect.left() - AlignDown(rect.left(), nWidth), rect.top() - AlignDown(rect.top(), nHeight));
    painter.drawTiledPixmap(rect, *pBitmap, offset);
}

QSize GetTextSize(const QFont &font, std::string_view gbkText)
{
    QFontMetrics metrics(font);
    QString text = QString::fromStdString(platform::GbkToUtf8(gbkText));
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

int ScaleByDpiX(int n)
{
    static const double dDpi = ReadDpiX();
    return Scale(n, dDpi);
}

int ScaleByDpiY(int n)
{
    static const double dDpi = ReadDpiY();
    return Scale(n, dDpi);
}

void MoveWindowScaled(QWidget *pWindow, int x, int y, int nWidth, int nHeight, bool bRepaint)
{
    if (pWindow == nullptr)
        return;
    double dDpiX = ReadDpiX();
    double dDpiY = ReadDpiY();
    pWindow->setGeometry(Scale(x, dDpiX), Scale(y, dDpiY), Scale(nWidth, dDpiX), Scale(nHeight, dDpiY));
    if (bRepaint)
        pWindow->update();
}
