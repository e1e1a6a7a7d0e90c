/*
 * Draws with TileBitmap and DrawTransparent onto a small black canvas and compares single pixels.
 * Each test closes its painter in an inner scope before reading the canvas back.
 */
#include "shell/ShellDrawing.h"

#include "controls/ControlDrawing.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

QImage MakeCanvas()
{
    QImage canvas(8, 8, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    return canvas;
}

// A 2 x 2 tile: red at (0, 0), green elsewhere.
QPixmap MakeTile()
{
    QImage tile(2, 2, QImage::Format_RGB32);
    tile.fill(Qt::green);
    tile.setPixel(0, 0, qRgb(255, 0, 0));
    return QPixmap::fromImage(tile);
}

TEST(ShellDrawing, TilesLineUpWithTheOriginEvenAtNegativeCoordinates)
{
    QPixmap tile = MakeTile();
    for (int nLeft : { 1, -1, -3 }) {
        SCOPED_TRACE(nLeft);
        QImage canvas = MakeCanvas();
        {
            QPainter painter(&canvas);
            // Moving the origin to the middle gives negative coordinates a place on the canvas to
            // be read from.
            painter.translate(4, 4);
            TileBitmap(painter, QRect(nLeft, nLeft, 4, 4), &tile, 0);
        }
        // Red wherever both coordinates are even, whatever the rectangle.
        int x = 4 + (nLeft % 2 == 0 ? nLeft : nLeft + 1);
        EXPECT_EQ(canvas.pixel(x, x), qRgb(255, 0, 0));
        EXPECT_EQ(canvas.pixel(x + 1, x), qRgb(0, 255, 0));
    }
}

TEST(ShellDrawing, TileWithoutBitmapFillsAndTransparentLeavesTheKeyOut)
{
    QImage canvas = MakeCanvas();
    QImage source(2, 1, QImage::Format_RGB32);
    source.setPixel(0, 0, qRgb(0, 128, 128));
    source.setPixel(1, 0, qRgb(10, 20, 30));
    {
        QPainter painter(&canvas);
        TileBitmap(painter, QRect(0, 0, 2, 2), nullptr, platform::RGB(0, 0, 255));
        DrawTransparent(painter, 4, 4, 2, 1, source, 0, 0, platform::RGB(0, 128, 128));
        // A source rectangle past the image draws only what exists.
        DrawTransparent(painter, 6, 6, 5, 5, source, 1, 0, platform::RGB(0, 128, 128));
    }
    EXPECT_EQ(canvas.pixel(1, 1), qRgb(0, 0, 255));
    EXPECT_EQ(canvas.pixel(4, 4), qRgb(0, 0, 0));
    EXPECT_EQ(canvas.pixel(5, 4), qRgb(10, 20, 30));
    EXPECT_EQ(canvas.pixel(6, 6), qRgb(10, 20, 30));
    EXPECT_EQ(canvas.pixel(7, 6), qRgb(0, 0, 0));
}

}  // namespace
