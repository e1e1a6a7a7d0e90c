/*
 * Draws images with one colour left out and scales window geometry from 96 dots per inch to the
 * primary screen. Without a screen the resolution counts as 96, which leaves sizes unchanged. The
 * single-value scalers keep the first resolution they read, whereas moving a window reads it
 * afresh.
 */
#include "shell/ShellDrawing.h"


#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace {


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

}  // namespace

void DrawTransparent(QPainter &painter, int x, int y, int nWidth, int nHeight, const QImage &source, int nSourceX,
                     int nSourceY, platform::COLORREF crKey)
{
    QRect sourceRect = QRect(nSourceX, nSourceY, nWidth, nHeight).intersected(source.rect());
    if (sourceRect.isEmpty())
        return;
    QImage piece = source.copy(sourceRect).convertToFormat(QImage::Format_ARGB32);
    // Alpha is masked off on both sides, so the key matches by red, green and blue alone.
    QRgb key = platform::ColorrefToQColor(crKey).rgb() & RGB_MASK;
    for (int row = 0; row < piece.height(); ++row) {
        auto *pLine = reinterpret_cast<QRgb *>(piece.scanLine(row));
        for (int col = 0; col < piece.width(); ++col) {
            if ((pLine[col] & RGB_MASK) == key)
                pLine[col] = 0;
        }
    }
    // Clipping at the left or top moves the target by the same amount: with nSourceX = -5 the
    // piece starts at x + 5.
    painter.drawImage(QPoint(x + sourceRect.x() - nSourceX, y + sourceRect.y() - nSourceY), piece);
}

int ScaleByDpiX(int n)
{
    // Fixed at the first call, so that call must come after the application object exists.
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
    // Position and size are truncated separately: at 120 dpi x = 3 and width 3 become 3 and 3, so
    // the right edge is 6, not 7.
    pWindow->setGeometry(Scale(x, dDpiX), Scale(y, dDpiY), Scale(nWidth, dDpiX), Scale(nHeight, dDpiY));
    if (bRepaint)
        pWindow->update();
}
