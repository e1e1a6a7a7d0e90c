/*
 * Paints the shared pictures and the window skins' folders with QPainter and hands each result to
 * one AssetCanvas for saving. Generate fills skins/Common/; GenerateWindowSkin fills the folder
 * named by a WindowSkinLook and reuses the dice strips and clock digits. Art with see-through
 * areas is drawn on a transparent picture: for a bitmap it then goes through AssetCanvas::Keyed,
 * while PNG and pps art keeps its alpha. The file names used for saving and those in the skin.ini
 * text must stay in step.
 */
#include "assets/CommonArt.h"

#include <QPolygonF>
#include <QtMath>

namespace assets {

namespace {

// Shared by TableCloth0.bmp and the first window skin's cloth, so the two greens stay the same.
const QColor kFelt(30, 110, 60);
const QColor kButtonFace(250, 220, 120);
const QColor kButtonInk(120, 30, 10);

// The glyph size follows the button: a height of 30 gives 30 * 6 / 10 = 18 pixels. The two-pixel
// outline is centred on a rectangle inset by one, so it reaches the picture's edge without being
// cut.
QImage MakeButton(int w, int h, const QString &text)
{
    QImage image = AssetCanvas::MakeImage(w, h, Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kButtonInk, 2));
    painter.setBrush(kButtonFace);
    painter.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), 5, 5);
    AssetCanvas::DrawCentred(painter, QRectF(0, 0, w, h), text, AssetCanvas::Font(h * 6 / 10, true), kButtonInk);
    painter.end();
    return AssetCanvas::Keyed(image, kMagenta);
}

}  // namespace

// Splits the width into four steps and puts pips on the three inner lines each way: a 40-pixel die
// has them at 10, 20 and 30, with a radius of 4. The width also sets the vertical spacing, so rect
// should be square. nFace must be 1 to 6, since it indexes the table.
void CommonArt::DrawDie(QPainter &painter, const QRectF &rect, int nFace)
{
    // Pips of each face as column and row, 0 to 2. Shorter faces are padded with zeros, which are
    // not read because the loop stops at nFace.
    static const int kPips[6][6][2] = {
        {{1, 1}}, {{0, 0}, {2, 2}}, {{0, 0}, {1, 1}, {2, 2}},
        {{0, 0}, {2, 0}, {0, 2}, {2, 2}}, {{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}},
        {{0, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {2, 2}}};
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.setBrush(QColor(250, 250, 245));
    painter.drawRoundedRect(rect, rect.width() / 6, rect.width() / 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(nFace == 1 || nFace == 4 ? QColor(210, 20, 20) : QColor(30, 30, 40));
    const double dStep = rect.width() / 4;
    for (int i = 0; i < nFace; ++i) {
        QPointF centre(rect.x() + dStep * (1 + kPips[nFace - 1][i][0]), rect.y() + dStep * (1 + kPips[nFace - 1][i][1]));
        painter.drawEllipse(centre, dStep / 2.5, dStep / 2.5);
    }
}

// Nine cells of 106 pixels make the 954-pixel strip. The die comes to rest at x 10, or at 56 when
// bRight is set, so the two resting places, 10 to 50 and 56 to 96, do not overlap.
QImage CommonArt::MakeDiceStrip(int nFace, bool bRight, const QColor &key) const
{
    QImage image = AssetCanvas::MakeImage(954, 99, Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // For face 3 the cells show 4, 5, 6, 1, 2, 3, 4, 5 and at last 3.
    for (int f = 0; f < 9; ++f) {
        // Tumbles across the cell, showing other faces, and lands on nFace.
        const int nShown = f == 8 ? nFace : (nFace + f) % 6 + 1;
        // Sways by -8, 0 and 8 pixels in turn; the last cell drops the sway so that the die rests
        // at its exact place.
        const double x = (bRight ? 56 : 10) + (f == 8 ? 0 : (f % 3 - 1) * 8);
        // The top edge climbs five pixels a cell, from 50 in the first to 10 in the last.
        const double y = 10 + (8 - f) * 5;
        painter.save();
        // The origin moves to the die's centre, 20 pixels in from its corner, so the rotation
        // turns the die about itself. Save and restore keep the shifts of one cell out of the
        // next.
        painter.translate(f * 106 + x + 20, y + 20);
        painter.rotate(f == 8 ? 0 : 40.0 * f);
        DrawDie(painter, QRectF(-20, -20, 40, 40), nShown);
        painter.restore();
    }
    painter.end();
    return AssetCanvas::Keyed(image, key);
}

// Numbers 1 to 6 hold the left die and 7 to 12 the right one, so dice9.bmp is a right die landing
// on 3.
void CommonArt::MakeDice()
{
    for (int k = 1; k <= 6; ++k) {
        m_canvas.SaveBmp(Path("dice" + std::to_string(k) + ".bmp"), MakeDiceStrip(k, false, kKeyBlue));
        m_canvas.SaveBmp(Path("dice" + std::to_string(k + 6) + ".bmp"), MakeDiceStrip(k, true, kKeyBlue));
    }
    // Both PNG files get the same picture: six still faces in 40-pixel cells, each die 37 wide and
    // one pixel in, so face 6 ends at 238 of 240.
    for (int n = 1; n <= 2; ++n) {
        QImage faces = AssetCanvas::MakeImage(240, 39, Qt::transparent);
        QPainter painter(&faces);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int v = 1; v <= 6; ++v)
            DrawDie(painter, QRectF(40 * (v - 1) + 1, 1, 37, 37), v);
        m_canvas.SavePng(Path("dice" + std::to_string(n) + ".png"), faces);
    }
}

// Digit d starts at 8 * d. The flat font keeps the picture to two exact colours, and since the
// plate is opaque no Keyed pass is needed.
QImage CommonArt::MakeClockDigits()
{
    // Each glyph sits on a plate of the dial's own colour that fills its
    // cell: the clock's hand passes beneath the two digits instead of
    // crossing their strokes, and no key colour is left round them. Dark
    // ink on the cream reads at well over 4.5:1.
    QImage digits = AssetCanvas::MakeImage(80, 17, kClockDial);
    QPainter painter(&digits);
    for (int d = 0; d < 10; ++d)
        AssetCanvas::DrawCentred(painter, QRectF(d * 8, 0, 8, 17), QString::number(d), AssetCanvas::Font(15, true, true),
                                 kClockInk);
    return digits;
}

// Each painter here lives in its own block, whose end finishes the painter before the picture is
// keyed or saved.
void CommonArt::MakeButtonsAndMarkers()
{
    m_canvas.SaveBmp(Path("start.bmp"), MakeButton(80, 30, "开始"));
    m_canvas.SaveBmp(Path("AskKanPai.bmp"), MakeButton(80, 30, "看牌"));

    QImage hu = AssetCanvas::MakeImage(128, 128, Qt::transparent);
    {
        QPainter painter(&hu);
        AssetCanvas::DrawCentred(painter, QRectF(0, 0, 128, 128), "胡", AssetCanvas::Font(110, true),
                                 QColor(230, 40, 20));
    }
    m_canvas.SaveBmp(Path("hu.bmp"), AssetCanvas::Keyed(hu, kMagenta));

    m_canvas.SaveBmp(Path("clock_digit.bmp"), MakeClockDigits());

    // One exact colour without anti-aliasing: the recolour animation swaps
    // that colour and nothing else.
    QImage autoplay = AssetCanvas::MakeImage(180, 40, Qt::transparent);
    {
        QPainter painter(&autoplay);
        AssetCanvas::DrawCentred(painter, QRectF(0, 0, 180, 40), "托管中", AssetCanvas::Font(32, true, true),
                                 kAutoPlayColor);
    }
    m_canvas.SavePng(Path("Autoplay.png"), autoplay);

    // The badge fills the left 30 of the 51 pixels; the rest stays transparent and becomes the
    // key.
    QImage buff = AssetCanvas::MakeImage(51, 30, Qt::transparent);
    {
        QPainter painter(&buff);
        painter.fillRect(QRect(0, 0, 30, 30), QColor(200, 30, 30));
        AssetCanvas::DrawCentred(painter, QRectF(0, 0, 30, 30), "庄", AssetCanvas::Font(22, true),
                                 QColor(255, 240, 200));
    }
    m_canvas.SaveBmp(Path("buff.bmp"), AssetCanvas::Keyed(buff, kMagenta));

    QImage arrow = AssetCanvas::MakeImage(12, 20, Qt::transparent);
    {
        QPainter painter(&arrow);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(240, 200, 60));
        painter.drawPolygon(QPolygonF({QPointF(10, 1), QPointF(10, 19), QPointF(1, 10)}));
    }
    m_canvas.SaveBmp(Path("arrowhead.bmp"), AssetCanvas::Keyed(arrow, kMagenta));

    // Opaque from edge to edge, so it is saved without a key.
    QImage note = AssetCanvas::MakeImage(160, 60, QColor(250, 240, 200));
    {
        QPainter painter(&note);
        painter.setPen(QPen(QColor(140, 100, 40), 2));
        painter.drawRect(QRectF(1, 1, 158, 58));
    }
    m_canvas.SaveBmp(Path("note.bmp"), note);

    QImage hand = AssetCanvas::MakeImage(64, 48, Qt::transparent);
    {
        QPainter painter(&hand);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(120, 70, 40), 2));
        painter.setBrush(QColor(250, 210, 170));
        painter.drawRoundedRect(QRectF(28, 16, 32, 28), 8, 8);
        painter.drawRoundedRect(QRectF(4, 20, 34, 10), 5, 5);
    }
    m_canvas.SavePng(Path("hand.png"), hand);

    QImage sparks = AssetCanvas::MakeImage(100, 20, Qt::transparent);
    {
        QPainter painter(&sparks);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colors[5] = {{255, 230, 80}, {255, 150, 40}, {255, 90, 90}, {140, 220, 255}, {255, 255, 200}};
        for (int i = 0; i < 5; ++i) {
            // A radius of 9 in a 20-pixel cell lets each glow fade out one pixel before the
            // border, so neighbours do not bleed into each other.
            QRadialGradient glow(QPointF(i * 20 + 10, 10), 9);
            glow.setColorAt(0, colors[i]);
            glow.setColorAt(1, Qt::transparent);
            painter.fillRect(QRect(i * 20, 0, 20, 20), glow);
        }
    }
    m_canvas.SavePng(Path("partical.png"), sparks);

    QImage ready = AssetCanvas::MakeImage(76, 32, Qt::transparent);
    {
        QPainter painter(&ready);
        AssetCanvas::DrawCentred(painter, QRectF(0, 0, 76, 32), "准备", AssetCanvas::Font(24, true),
                                 QColor(250, 220, 60));
    }
    m_canvas.SavePng(Path("ready.png"), ready);
}

void CommonArt::MakeToolbar()
{
    // Each word is both the label on the sprite and its file name, so changing the text also
    // renames the file.
    const char *const kTools[5] = {"音乐", "换肤", "排序", "托管", "截图"};
    for (const char *file : kTools) {
        QImage sprite = AssetCanvas::MakeImage(51, 25, Qt::transparent);
        QPainter painter(&sprite);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(60, 40, 10), 1));
        painter.setBrush(QColor(230, 200, 130));
        // The half-pixel inset puts the one-pixel outline on pixel centres, which keeps its
        // straight sides crisp under anti-aliasing.
        painter.drawRoundedRect(QRectF(0.5, 0.5, 50, 24), 4, 4);
        AssetCanvas::DrawCentred(painter, QRectF(0, 0, 51, 25), QString::fromUtf8(file), AssetCanvas::Font(14),
                                 QColor(60, 30, 10));
        painter.end();
        m_canvas.SavePps(Path(std::string(file) + ".pps"), sprite);
    }
}

void CommonArt::MakeSilverAndWaiting()
{
    QImage label = AssetCanvas::MakeImage(26, 21, Qt::transparent);
    {
        QPainter painter(&label);
        AssetCanvas::DrawCentred(painter, QRectF(0, 0, 26, 21), "两", AssetCanvas::Font(18, true),
                                 QColor(230, 230, 240));
    }
    m_canvas.SavePps(Path("yinliang.pps"), label);

    QImage digits = AssetCanvas::MakeImage(120, 20, Qt::transparent);
    {
        QPainter painter(&digits);
        for (int d = 0; d < 10; ++d)
            AssetCanvas::DrawCentred(painter, QRectF(d * 12, 0, 12, 20), QString::number(d),
                                     AssetCanvas::Font(18, true), QColor(220, 220, 235));
    }
    m_canvas.SavePng(Path("yinnum.png"), digits);

    // The 万 of a stake shown in ten thousands, in the digits' silver.
    QImage tenThousands = AssetCanvas::MakeImage(18, 20, Qt::transparent);
    {
        QPainter painter(&tenThousands);
        AssetCanvas::DrawCentred(painter, QRectF(0, 0, 18, 20), "万", AssetCanvas::Font(16, true),
                                 QColor(220, 220, 235));
    }
    m_canvas.SavePng(Path("yinwan.png"), tenThousands);

    // Drawn straight onto the key: without the anti-aliasing hint the ellipses have hard edges, so
    // no pixel blends with the green and Keyed is not needed.
    QImage ingot = AssetCanvas::MakeImage(21, 12, kKeyGreen);
    {
        QPainter painter(&ingot);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(200, 200, 215));
        painter.drawEllipse(QRect(1, 2, 19, 9));
        painter.setBrush(QColor(235, 235, 245));
        painter.drawEllipse(QRect(6, 0, 9, 7));
    }
    m_canvas.SaveBmp(Path("yinzi.bmp"), ingot);

    // Frames 0 to 3 differ only in the number of dots. Left alignment at x 40 keeps the words
    // still while dots are added; centred text would shift from frame to frame.
    for (int f = 0; f < 4; ++f) {
        QImage wait = AssetCanvas::MakeImage(295, 28, QColor(20, 60, 40, 200));
        QPainter painter(&wait);
        QString text = QString::fromUtf8("等待系统分桌") + QString(f, QChar('.'));
        painter.setFont(AssetCanvas::Font(18, true));
        painter.setPen(QColor(250, 240, 200));
        painter.drawText(QRect(40, 0, 255, 28), Qt::AlignVCenter | Qt::AlignLeft, text);
        painter.end();
        m_canvas.SavePng(Path("waitsolo" + std::to_string(f) + ".png"), wait);
    }
}

void CommonArt::MakeFelt()
{
    QImage felt = AssetCanvas::MakeImage(744, 710, kFelt);
    QPainter painter(&felt);
    // A fine weave from a fixed pattern, so the felt is not one flat colour.
    painter.setPen(QColor(36, 120, 68));
    for (int y = 0; y < 710; y += 4)
        painter.drawLine(0, y, 743, y);
    // Drawn second, so the darker upright threads lie over the lighter ones where they cross.
    painter.setPen(QColor(26, 100, 54));
    for (int x = 0; x < 744; x += 4)
        painter.drawLine(x, 0, x, 709);
    painter.end();
    m_canvas.SaveBmp(Path("TableCloth0.bmp"), felt);
}

const WindowSkinLook &GetFirstWindowSkin()
{
    static const WindowSkinLook look{"skins/skin1/", "skin1", QColor(70, 90, 120), QColor(90, 110, 140),
                                     QColor(60, 80, 110), kFelt, QColor(235, 230, 215),
                                     "LeftIn=0 0 0\r\nLeftOut=128 128 128\r\nRightIn=212 208 200\r\n"
                                     "RightOut=255 255 255\r\n",
                                     "WaitBarfg=40 120 200\r\nWaitBarbg=230 230 230\r\n"};
    return look;
}

const WindowSkinLook &GetSecondWindowSkin()
{
    static const WindowSkinLook look{"skins/skin2/", "skin2", QColor(140, 70, 40), QColor(170, 100, 60),
                                     QColor(150, 50, 30), QColor(110, 40, 40), QColor(245, 225, 200),
                                     "LeftIn=64 0 0\r\nLeftOut=160 96 64\r\nRightIn=230 200 170\r\n"
                                     "RightOut=255 245 230\r\n",
                                     "WaitBarfg=200 90 40\r\nWaitBarbg=245 230 210\r\n"};
    return look;
}

// Writes only part of what skin.ini names: the tile, clock face and clock hand bitmaps come from
// StyleArt::GenerateClassic, which must be given the same folder. look.strFolder must end in '/',
// because file names are appended to it directly.
void CommonArt::GenerateWindowSkin(const WindowSkinLook &look)
{
    const std::string &dir = look.strFolder;
    QImage operate = AssetCanvas::MakeImage(64, 36, look.operate);
    {
        QPainter painter(&operate);
        painter.setPen(look.operateLine);
        painter.drawLine(0, 0, 63, 0);
    }
    m_canvas.SaveBmp(dir + "OperateBK.bmp", operate);
    QImage banker = AssetCanvas::MakeImage(24, 24, Qt::transparent);
    {
        QPainter painter(&banker);
        painter.fillRect(QRect(2, 2, 20, 20), QColor(200, 30, 30));
        AssetCanvas::DrawCentred(painter, QRectF(0, 0, 24, 24), "庄", AssetCanvas::Font(16, true), Qt::white);
    }
    m_canvas.SaveBmp(dir + "MJ_ZHUANG.bmp", AssetCanvas::Keyed(banker, kMagenta));
    m_canvas.SaveBmp(dir + "TableCloth.bmp", AssetCanvas::MakeImage(64, 64, look.cloth));
    // The 8-pixel width here and the 6-pixel height of the next picture are repeated as VerWidth
    // and HorHeight in skin.ini; change them together.
    m_canvas.SaveBmp(dir + "SplitterVerBK.bmp", AssetCanvas::MakeImage(8, 64, look.splitter));
    m_canvas.SaveBmp(dir + "SplitterHorBK.bmp", AssetCanvas::MakeImage(64, 6, look.splitter));
    m_canvas.SaveBmp(dir + "CommDlgBK.bmp", AssetCanvas::MakeImage(320, 120, look.dialog));
    QImage icon = AssetCanvas::MakeImage(32, 32, look.cloth);
    {
        QPainter painter(&icon);
        AssetCanvas::DrawCentred(painter, QRectF(0, 0, 32, 32), "麻", AssetCanvas::Font(24, true), Qt::white);
    }
    m_canvas.SaveBytes(dir + "skin.ico", EncodeIcon(icon));
    // The classic drawing's dice and clock digits (its tiles and clock come
    // from the style art).
    for (int k = 1; k <= 6; ++k) {
        m_canvas.SaveBmp(dir + "DICE" + std::to_string(k) + ".bmp", MakeDiceStrip(k, false, kKeyBlue));
        m_canvas.SaveBmp(dir + "DICE" + std::to_string(k + 6) + ".bmp", MakeDiceStrip(k, true, kKeyBlue));
    }
    m_canvas.SaveBmp(dir + "CLOCK_DIGIT.bmp", MakeClockDigits());
    // Resource names equal file names, giving lines such as CLOCK=CLOCK.bmp. CLOCK_DIGIT and the
    // twelve DICE entries are saved above; the other nineteen belong to GenerateClassic.
    std::string classic;
    for (const char *name : {"MJ_LARGE1", "MJ_LARGE2", "MJ_HU", "MJ_JOKER", "MJ_SIDE0", "MJ_SIDE1", "MJ_SIDE2",
                             "MJ_BACK0", "MJ_BACK1", "MJ_MIDDLE0", "MJ_MIDDLE1", "MJ_MIDDLE2", "MJ_MIDDLE3",
                             "MJ_SMALL0", "MJ_SMALL1", "MJ_SMALLBACK0", "MJ_SMALLBACK1", "CLOCK", "CLOCK_HAND",
                             "CLOCK_DIGIT"})
        classic += std::string(name) + "=" + name + ".bmp\r\n";
    for (int k = 1; k <= 12; ++k)
        classic += "DICE" + std::to_string(k) + "=DICE" + std::to_string(k) + ".bmp\r\n";
    // The order of the pieces matters: the classic entries come before [DLGBAR] so that they fall
    // under [BitmapResource].
    m_canvas.SaveBytes(dir + "skin.ini",
                       "[SKIN]\r\nName=" + look.strName + "\r\n"
                       "[BitmapResource]\r\nOperateBK=OperateBK.bmp\r\nMJ_ZHUANG=MJ_ZHUANG.bmp\r\n"
                       "TableCloth=TableCloth.bmp\r\nSplitterVerBK=SplitterVerBK.bmp\r\n"
                       "SplitterHorBK=SplitterHorBK.bmp\r\nCommDlgBK=CommDlgBK.bmp\r\n" +
                           classic +
                           "[DLGBAR]\r\nBTNWidth=50\r\nBTNHeight=36\r\nAdvertLeft=3\r\nAdvertTop=3\r\n"
                           "[SPLITTER]\r\nVerWidth=8\r\nHorHeight=6\r\n"
                           "[FRAMECOLOR]\r\n" +
                           look.pszFrameColors + "[CommColors]\r\n" + look.pszCommColors);
}

// The five steps write different files and share no state but the canvas, so their order is free.
// Window skins are not included and need their own GenerateWindowSkin calls.
void CommonArt::Generate()
{
    MakeDice();
    MakeButtonsAndMarkers();
    MakeToolbar();
    MakeSilverAndWaiting();
    MakeFelt();
}

}  // namespace assets
