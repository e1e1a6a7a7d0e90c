/*
 * Draws one style's tiles, clock, buttons and frame pieces. Tiles all come from DrawTile, which
 * paints one cell: MakeStrip lays out a row of kStripColumns tiles, MakeSingle makes one tile
 * back, and both return a keyed picture. The column number chooses the tile, and GetTileLabel
 * turns it into characters and a colour. Generate writes the style's own pictures, while
 * GenerateClassic writes upper-case bitmaps with the classic keys into a folder its caller names.
 */
#include "assets/StyleArt.h"

#include <QPainterPath>
#include <QtMath>

namespace assets {

namespace {

const QString kNumerals[9] = {"一", "二", "三", "四", "五", "六", "七", "八", "九"};
const QString kHonours[7] = {"东", "南", "西", "北", "中", "发", "白"};
const QString kFlowers[8] = {"春", "夏", "秋", "冬", "梅", "兰", "竹", "菊"};
const QString kExtras[4] = {"甲", "乙", "丙", "丁"};

const QColor kRed(200, 30, 30);
const QColor kGreen(20, 120, 50);
const QColor kBlue(30, 60, 170);

}  // namespace

// Columns 0 to 8, 9 to 17 and 18 to 26 are the three suits, then come honours to 33, flowers to 41
// and extras to 45; higher ones are blank. Column 12 gives kNumerals[3], a four, over the second
// suit's character. An empty bottom tells DrawTile to use one large glyph. nColumn must not be
// negative.
TileLabel GetTileLabel(int nColumn)
{
    if (nColumn < 9)
        return {kNumerals[nColumn], "万", kRed};
    if (nColumn < 18)
        return {kNumerals[nColumn - 9], "条", kGreen};
    if (nColumn < 27)
        return {kNumerals[nColumn - 18], "筒", kBlue};
    if (nColumn < 34) {
        int i = nColumn - 27;
        return {kHonours[i], "", i == 4 ? kRed : (i == 5 ? kGreen : kInk)};
    }
    if (nColumn < 42)
        // A violet well away from the magenta key's hue.
        return {kFlowers[nColumn - 34], "花", QColor(100, 50, 160)};
    if (nColumn < 46)
        return {kExtras[nColumn - 42], "", QColor(120, 80, 20)};
    return {"", "", kInk};
}

// The top nFaceH rows are the face, and the rows below show the tile's thickness in the back
// colour: a cell 32 high with a face of 21 leaves 11. nQuarter turns only the label, 90 degrees
// clockwise a step.
void StyleArt::DrawTile(QPainter &painter, const QRect &cell, int nFaceH, int nColumn, int nQuarter) const
{
    const bool bBack = nColumn == kBackColumn;
    QRect face(cell.x(), cell.y(), cell.width(), nFaceH);
    painter.fillRect(cell, m_look.backColor);
    painter.fillRect(face.adjusted(1, 1, -1, -1), bBack ? m_look.backColor.lighter(130) : m_look.faceColor);
    painter.setPen(m_look.backColor.darker(150));
    // A one-pixel drawRect covers one pixel more than the size given, so the shrink keeps the
    // outline inside the cell and off the next tile.
    painter.drawRect(cell.adjusted(0, 0, -1, -1));
    if (bBack)
        return;
    TileLabel label = GetTileLabel(nColumn);
    painter.save();
    // center() is a whole pixel; the added half moves to that pixel's middle, 16.5 for a 33-pixel
    // face.
    painter.translate(face.center() + QPointF(0.5, 0.5));
    painter.rotate(90.0 * nQuarter);
    // A label turned sideways sees the face with its sides swapped: 33 x 21 becomes 21 x 33, so a
    // single glyph gets 33 * 6 / 10 = 19 pixels.
    const bool bTurned = nQuarter % 2 != 0;
    const int w = bTurned ? face.height() : face.width();
    const int h = bTurned ? face.width() : face.height();
    QRectF box(-w / 2.0, -h / 2.0, w, h);
    if (label.bottom.isEmpty()) {
        AssetCanvas::DrawCentred(painter, box, label.top, AssetCanvas::Font(std::max(6, h * 6 / 10), true), label.color);
    } else {
        QFont font = AssetCanvas::Font(std::max(5, h * 4 / 10), true);
        AssetCanvas::DrawCentred(painter, QRectF(box.x(), box.y(), w, h / 2.0), label.top, font, label.color);
        AssetCanvas::DrawCentred(painter, QRectF(box.x(), box.y() + h / 2.0, w, h / 2.0), label.bottom, font,
                                 label.color);
    }
    painter.restore();
}

QImage StyleArt::MakeStrip(int nCellW, int nCellH, int nStride, int nFaceH, int nQuarter, const QColor &key) const
{
    // The last column gets the larger of cell and stride, so a cell wider than the stride is not
    // cut off at the strip's end.
    const int nWidth = nStride * (kStripColumns - 1) + std::max(nCellW, nStride);
    QImage image = AssetCanvas::MakeImage(nWidth, nCellH, Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (int i = 0; i < kStripColumns; ++i)
        DrawTile(painter, QRect(i * nStride, 0, nCellW, nCellH), nFaceH, i, nQuarter);
    painter.end();
    return AssetCanvas::Keyed(image, key);
}

void StyleArt::MakeLargeAndLying()
{
    // Face and cell heights are equal here, so these tiles show no thickness.
    m_canvas.SaveBmp(Path("mj_large1024.bmp"), MakeStrip(54, 77, 54, 77, 0));
    m_canvas.SaveBmp(Path("mj_large800.bmp"), MakeStrip(42, 60, 42, 60, 0));
    // Lies 0 and 2: the face's top points right or left; 1 is upside down.
    m_canvas.SaveBmp(Path("mj_middle0.bmp"), MakeStrip(33, 32, 33, 21, 1));
    m_canvas.SaveBmp(Path("mj_middle2.bmp"), MakeStrip(33, 32, 33, 21, 3));
    m_canvas.SaveBmp(Path("mj_middle1.bmp"), MakeStrip(26, 36, 26, 25, 2));
    m_canvas.SaveBmp(Path("mj_middle3.bmp"), MakeStrip(26, 36, 26, 25, 0));
}

QImage StyleArt::MakeSingle(int w, int h, int nFaceH, const QColor &key) const
{
    QImage image = AssetCanvas::MakeImage(w, h, Qt::transparent);
    QPainter painter(&image);
    DrawTile(painter, QRect(0, 0, w, h), nFaceH, kBackColumn, 0);
    painter.end();
    return AssetCanvas::Keyed(image, key);
}

void StyleArt::MakeBacksAndSides()
{
    // Sizes match the face-up strips: mj_back0 goes with mj_middle0 and mj_middle2, mj_back1 with
    // mj_middle1 and mj_middle3.
    auto single = [this](int w, int h, int nFaceH) { return MakeSingle(w, h, nFaceH); };
    m_canvas.SaveBmp(Path("mj_back0.bmp"), single(33, 32, 21));
    m_canvas.SaveBmp(Path("mj_back1.bmp"), single(26, 36, 25));
    m_canvas.SaveBmp(Path("mj_side0.bmp"), single(19, 49, 38));
    m_canvas.SaveBmp(Path("mj_side2.bmp"), single(19, 49, 38));
    m_canvas.SaveBmp(Path("mj_side1.bmp"), single(26, 37, 26));
    m_canvas.SaveBmp(Path("mj_smallback0.bmp"), single(23, 23, 13));
    m_canvas.SaveBmp(Path("mj_smallback1.bmp"), single(17, 27, 17));
}

void StyleArt::MakeWall()
{
    // The left/right wall strip is read both as 23 x 22 and as 22 x 23 cells
    // at a stride of 22, so each tile sits in a 22 x 23 box and the strip is
    // wide enough for either reading of the last column.
    QImage left = MakeStrip(22, 23, 22, 13, 1);
    // Column 46 starts at 1012, and the width of 1035 leaves it 23 pixels.
    m_canvas.SaveBmp(Path("mj_small0.bmp"), left.copy(0, 0, 46 * 22 + 23, 23));
    m_canvas.SaveBmp(Path("mj_small1.bmp"), MakeStrip(17, 27, 17, 17, 0));
}

QImage StyleArt::MakeDial(const QColor &key) const
{
    QImage dial = AssetCanvas::MakeImage(65, 65, Qt::transparent);
    QPainter painter(&dial);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(kClockDial);
    painter.setPen(QPen(QColor(120, 80, 30), 3));
    // The three-pixel pen reaches from 0.5 to 64.5, so the rim just fits in the 65 pixels.
    painter.drawEllipse(QRectF(2, 2, 61, 61));
    painter.end();
    return AssetCanvas::Keyed(dial, key);
}

QImage StyleArt::MakeHands(const QColor &key) const
{
    QImage hands = AssetCanvas::MakeImage(448, 56, Qt::transparent);
    QPainter painter(&hands);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(150, 20, 20), 4, Qt::SolidLine, Qt::RoundCap));
    for (int k = 0; k < 8; ++k) {
        // Position 0 points left; each step turns 45 degrees clockwise.
        const double dAngle = qDegreesToRadians(180.0 + 45.0 * k);
        QPointF centre(k * 56 + 28, 28);
        // y grows downwards, so k = 2, at 270 degrees, gives the offset (0, -22), straight up. The
        // line and its round cap reach 24 pixels, inside the cell's half width of 28.
        painter.drawLine(centre, centre + QPointF(22 * std::cos(dAngle), 22 * std::sin(dAngle)));
    }
    painter.end();
    return AssetCanvas::Keyed(hands, key);
}

void StyleArt::MakeClock()
{
    m_canvas.SaveBmp(Path("clock.bmp"), MakeDial(kMagenta));
    m_canvas.SaveBmp(Path("clock_hand.bmp"), MakeHands(kMagenta));

    // As large as one mj_large1024 cell with the mark in the top right corner, so both line up
    // when laid over each other.
    QImage joker = AssetCanvas::MakeImage(54, 77, Qt::transparent);
    {
        QPainter jp(&joker);
        AssetCanvas::DrawCentred(jp, QRectF(30, 0, 24, 24), "财", AssetCanvas::Font(18, true), QColor(210, 150, 0));
    }
    m_canvas.SaveBmp(Path("mj_joker.bmp"), AssetCanvas::Keyed(joker, kMagenta));
}

void StyleArt::MakeButtonsAndBars()
{
    const QString kOperate[6] = {"碰", "杠", "吃", "胡", "过", "消"};
    QImage buttons = AssetCanvas::MakeImage(240, 40, Qt::transparent);
    {
        QPainter painter(&buttons);
        painter.setRenderHint(QPainter::Antialiasing);
        // Button i starts at 40 * i, so the order of kOperate fixes which cell holds which button.
        for (int i = 0; i < 6; ++i) {
            QRectF cell(i * 40 + 1, 1, 38, 38);
            painter.setPen(QPen(QColor(90, 50, 10), 2));
            painter.setBrush(QColor(250, 210, 90));
            painter.drawRoundedRect(cell, 6, 6);
            AssetCanvas::DrawCentred(painter, cell, kOperate[i], AssetCanvas::Font(24, true), QColor(150, 20, 20));
        }
    }
    m_canvas.SavePng(Path("PGCHG.png"), buttons);

    const QColor bar = m_look.backColor.darker(120);
    auto piece = [&](int w, int h) { return AssetCanvas::MakeImage(w, h, bar); };
    // Every style has the .png pieces: a style name that differs from the
    // bitmap style only by case reaches its folder but takes them.
    if (m_look.bBmpBars) {
        m_canvas.SaveBmp(Path("frame0_left.bmp"), piece(10, 48));
        m_canvas.SaveBmp(Path("frame0_main.bmp"), piece(48, 48));
        m_canvas.SaveBmp(Path("frame0_right.bmp"), piece(10, 48));
    }
    m_canvas.SavePng(Path("frame0_left.png"), piece(10, 48));
    m_canvas.SavePng(Path("frame0_main.png"), piece(48, 48));
    m_canvas.SavePng(Path("frame0_right.png"), piece(10, 48));
    m_canvas.SaveBmp(Path("frame1_left.bmp"), piece(10, 30));
    m_canvas.SaveBmp(Path("frame1_main.bmp"), piece(40, 30));
    m_canvas.SaveBmp(Path("frame1_right.bmp"), piece(24, 30));
}

// File names must match the list that CommonArt::GenerateWindowSkin writes to skin.ini, and strDir
// must end in '/'. Some small tiles differ in size from Generate's: MJ_SMALL1 is 26 high,
// mj_small1 27.
void StyleArt::GenerateClassic(const std::string &strDir)
{
    const QColor &key = kClassicKey;
    m_canvas.SaveBmp(strDir + "MJ_LARGE1.bmp", MakeStrip(42, 60, 42, 60, 0, key));
    // The same strip again, to be darkened: darker(140) divides the brightness by 1.4, so 210
    // becomes 150.
    QImage grey = MakeStrip(42, 60, 42, 60, 0, key);
    for (int y = 0; y < grey.height(); ++y) {
        for (int x = 0; x < grey.width(); ++x) {
            const QColor c = grey.pixelColor(x, y);
            // Key pixels are left alone, or they would no longer match the key and would show as a
            // dark background.
            if (c != key)
                grey.setPixelColor(x, y, c.darker(140));
        }
    }
    m_canvas.SaveBmp(strDir + "MJ_LARGE2.bmp", grey);
    // The tile fills the whole picture, so the glyph's soft edges blend with the tile back and not
    // with the key; no second Keyed pass is needed.
    QImage hu = MakeSingle(42, 60, 60, key);
    {
        QPainter painter(&hu);
        AssetCanvas::DrawCentred(painter, QRectF(0, 0, 42, 60), "胡", AssetCanvas::Font(30, true), QColor(200, 30, 30));
    }
    m_canvas.SaveBmp(strDir + "MJ_HU.bmp", hu);
    // This glyph has nothing behind it, so its soft edges do need the Keyed pass.
    QImage joker = AssetCanvas::MakeImage(42, 60, Qt::transparent);
    {
        QPainter painter(&joker);
        AssetCanvas::DrawCentred(painter, QRectF(22, 0, 20, 20), "财", AssetCanvas::Font(15, true), QColor(210, 150, 0));
    }
    m_canvas.SaveBmp(strDir + "MJ_JOKER.bmp", AssetCanvas::Keyed(joker, key));
    m_canvas.SaveBmp(strDir + "MJ_SIDE0.bmp", MakeSingle(19, 49, 38, key));
    m_canvas.SaveBmp(strDir + "MJ_SIDE1.bmp", MakeSingle(26, 37, 26, key));
    m_canvas.SaveBmp(strDir + "MJ_SIDE2.bmp", MakeSingle(19, 49, 38, key));
    m_canvas.SaveBmp(strDir + "MJ_BACK0.bmp", MakeSingle(33, 32, 21, key));
    m_canvas.SaveBmp(strDir + "MJ_BACK1.bmp", MakeSingle(26, 36, 25, key));
    m_canvas.SaveBmp(strDir + "MJ_MIDDLE0.bmp", MakeStrip(33, 32, 33, 21, 1, key));
    m_canvas.SaveBmp(strDir + "MJ_MIDDLE1.bmp", MakeStrip(26, 36, 26, 25, 2, key));
    m_canvas.SaveBmp(strDir + "MJ_MIDDLE2.bmp", MakeStrip(33, 32, 33, 21, 3, key));
    m_canvas.SaveBmp(strDir + "MJ_MIDDLE3.bmp", MakeStrip(26, 36, 26, 25, 0, key));
    m_canvas.SaveBmp(strDir + "MJ_SMALL0.bmp", MakeStrip(22, 23, 22, 13, 1, key));
    m_canvas.SaveBmp(strDir + "MJ_SMALL1.bmp", MakeStrip(17, 26, 17, 17, 0, key));
    m_canvas.SaveBmp(strDir + "MJ_SMALLBACK0.bmp", MakeSingle(22, 23, 13, key));
    m_canvas.SaveBmp(strDir + "MJ_SMALLBACK1.bmp", MakeSingle(17, 26, 17, key));
    m_canvas.SaveBmp(strDir + "CLOCK.bmp", MakeDial(kClassicClockKey));
    m_canvas.SaveBmp(strDir + "CLOCK_HAND.bmp", MakeHands(kClassicClockKey));
}

// Each step saves its own files, so the order is free. GenerateClassic is not included and has to
// be called separately.
void StyleArt::Generate()
{
    MakeLargeAndLying();
    MakeBacksAndSides();
    MakeWall();
    MakeClock();
    MakeButtonsAndBars();
}

}  // namespace assets
