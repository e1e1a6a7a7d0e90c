// Painting of the tab control: the strip is drawn into a picture of its own
// size and copied to the window, turned for the vertical orientations.
#include "controls/CCustomTabCtrl.h"

#include "platform/GbkText.h"
#include "platform/qt/SystemColors.h"
#include "controls/ControlDrawing.h"

#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QTransform>

using platform::COLORREF;
using platform::ColorrefToQColor;
using platform::GetSysColor;

namespace {

// A COLORREF keeps red in its low byte, so 0x83A01B is red 0x1B, green 0xA0, blue 0x83.
constexpr COLORREF kSelectedFill = 0x83A01B;
constexpr COLORREF kNormalFill = 0x5A6F13;
constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 7;
// Six 8 x 7 glyphs, bit 7 the leftmost pixel: bar and left triangle, left
// triangle, right triangle, right triangle and bar, X, solid block.
constexpr uint8_t kGlyphs[6][kGlyphHeight] = {
    {0x42, 0x46, 0x4E, 0x5E, 0x4E, 0x46, 0x42},
    {0x04, 0x0C, 0x1C, 0x3C, 0x1C, 0x0C, 0x04},
    {0x20, 0x30, 0x38, 0x3C, 0x38, 0x30, 0x20},
    {0x42, 0x62, 0x72, 0x7A, 0x72, 0x62, 0x42},
    {0x82, 0x44, 0x28, 0x10, 0x28, 0x44, 0x82},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
};

QColor SysColor(int nIndex)
{
    return ColorrefToQColor(GetSysColor(nIndex));
}

void DrawLine(QPainter &painter, const QColor &color, QPoint from, QPoint to)
{
    painter.setPen(color);
    painter.drawLine(from, to);
}

// Centres the 8 x 7 glyph in the button and shifts it by nOffset both ways; a 14 pixel wide button
// puts its left edge 3 pixels in. nGlyph indexes kGlyphs unchecked, so it must be 0 to 5.
void DrawGlyph(QPainter &painter, const QRect &button, int nGlyph, int nOffset)
{
    const int x0 = button.left() + (button.width() - kGlyphWidth) / 2 + nOffset;
    const int y0 = button.top() + (button.height() - kGlyphHeight) / 2 + nOffset;
    painter.setPen(SysColor(platform::COLOR_BTNTEXT));
    for (int y = 0; y < kGlyphHeight; ++y) {
        for (int x = 0; x < kGlyphWidth; ++x) {
            // Column x is tested from bit 7 down: a row of 0x42 paints columns 1 and 6.
            if (kGlyphs[nGlyph][y] & (0x80 >> x))
                painter.drawPoint(x0 + x, y0 + y);
        }
    }
}

// A push button's face and 3-D edges, sunken while pressed.
void DrawPushButton(QPainter &painter, const QRect &rect, bool bPressed)
{
    // Two opposite edges need at least 2 pixels each way; anything smaller gets no face either.
    if (rect.width() < 2 || rect.height() < 2)
        return;
    painter.fillRect(rect, SysColor(platform::COLOR_BTNFACE));
    // Pressing puts the two shadow colours on the top and left edges and the two light ones on the
    // bottom and right, which makes the button look sunken.
    const QColor outerLight = SysColor(bPressed ? platform::COLOR_3DDKSHADOW : platform::COLOR_3DLIGHT);
    const QColor innerLight = SysColor(bPressed ? platform::COLOR_BTNSHADOW : platform::COLOR_BTNHIGHLIGHT);
    const QColor outerDark = SysColor(bPressed ? platform::COLOR_BTNHIGHLIGHT : platform::COLOR_3DDKSHADOW);
    const QColor innerDark = SysColor(bPressed ? platform::COLOR_3DLIGHT : platform::COLOR_BTNSHADOW);
    const QRect inner = rect.adjusted(1, 1, -1, -1);
    // The dark lines come after the light ones, so the bottom left and top right corners, which
    // both share, end up dark.
    for (const auto &[r, light, dark] : {std::tuple{rect, outerLight, outerDark}, std::tuple{inner, innerLight, innerDark}}) {
        DrawLine(painter, light, r.topLeft(), r.topRight());
        DrawLine(painter, light, r.topLeft(), r.bottomLeft());
        DrawLine(painter, dark, r.bottomLeft(), r.bottomRight());
        DrawLine(painter, dark, r.topRight(), r.bottomRight());
    }
}

}  // namespace

// Fills the item's region first and then draws outline and label over it, so the fill cannot cover
// them. The slanted sides each take half the tab's height in width. The caller picks the font,
// while the fill and text colours follow from the item's own flags.
void CCustomTabCtrl::DrawItem(QPainter &painter, const CTabItem &item, const QFont &font) const
{
    const bool bBright = item.bSelected || item.bHighlighted;
    const QColor fill = ColorrefToQColor(bBright ? kSelectedFill : kNormalFill);
    for (const QRect &part : item.region)
        painter.fillRect(part, fill);
    const int L = item.rcTab.left, T = item.rcTab.top, R = item.rcTab.right, B = item.rcTab.bottom;
    const int h = B - T;
    const bool bUp = IsTop();
    // A sliver shows just one slanted edge and no label. The unselected kind also gets a shadow
    // line one pixel to the left.
    if (item.eShape == TabShape::Sliver || item.eShape == TabShape::SliverSelected) {
        const QPoint from = bUp ? QPoint(L, T) : QPoint(L, B);
        const QPoint to = bUp ? QPoint(L + h / 2, B) : QPoint(L + h / 2, T);
        DrawLine(painter, SysColor(platform::COLOR_BTNTEXT), from, to);
        if (item.eShape == TabShape::Sliver)
            DrawLine(painter, SysColor(platform::COLOR_BTNSHADOW), from - QPoint(1, 0), to - QPoint(1, 0));
        return;
    }
    // The outline runs q0, q1, q2, q3 and leaves the base side open. For a top tab with L = 0, T =
    // 0, R = 100, B = 20 the points are (0,20), (10,0), (90,0) and (101,21).
    const QPoint q0 = bUp ? QPoint(L, B) : QPoint(L, T);
    const QPoint q1 = bUp ? QPoint(L + h / 2, T) : QPoint(L + h / 2, B);
    const QPoint q2 = bUp ? QPoint(R - h / 2, T) : QPoint(R - h / 2, B);
    const QPoint q3 = bUp ? QPoint(R + 1, B + 1) : QPoint(R + 1, T + 1);
    DrawLine(painter, SysColor(platform::COLOR_BTNTEXT), q0, q1);
    DrawLine(painter, SysColor(platform::COLOR_BTNSHADOW), q1, q2);
    // Drawn ahead of the darker right edge, so that edge wins wherever the two share pixels.
    if (!item.bSelected)
        DrawLine(painter, SysColor(platform::COLOR_BTNSHADOW), q2 - QPoint(1, 0), q3 - QPoint(1, 0));
    DrawLine(painter, SysColor(platform::COLOR_BTNTEXT), q2, q3);
    painter.setFont(font);
    painter.setPen(SysColor(bBright ? platform::COLOR_WINDOWTEXT : platform::COLOR_BTNTEXT));
    // QRect built from two points includes both, hence the extra -1: the tab above gives x 10 to
    // 89 and y 2 to 17, clear of the slanted sides.
    const QRect text(QPoint(L + h / 2, T + 2), QPoint(R - h / 2 - 1, B - 2 - 1));
    painter.drawText(text, Qt::AlignCenter | Qt::TextSingleLine,
                     QString::fromStdString(platform::GbkToUtf8(item.strLabel)));
}

// Paints a framed white area at one end of the strip and then each button that is not hidden. A
// zero area width means there is nothing to draw.
void CCustomTabCtrl::DrawButtons(QPainter &painter) const
{
    const int nArea = GetButtonAreaWidth();
    if (nArea == 0)
        return;
    const QSize strip = GetStripSize();
    const int nLeft = AreButtonsAfter() ? strip.width() - nArea : 0;
    // One pixel row is left free on the base side: a strip 25 high uses rows 0 to 23 for top tabs
    // and 1 to 24 otherwise.
    const QRect area(nLeft, IsTop() ? 0 : 1, nArea, strip.height() - 1);
    painter.setPen(SysColor(platform::COLOR_BTNTEXT));
    painter.setBrush(Qt::white);
    // With a one pixel pen drawRect covers one pixel more than the given size each way, so the
    // rectangle is shrunk to keep the frame inside the area.
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    painter.setBrush(Qt::NoBrush);
    // Indexed by button number, so kButtonCount must not exceed its five entries.
    static constexpr int kGlyphOfButton[] = {0, 1, 2, 3, 4};
    for (int i = 0; i < kButtonCount; ++i) {
        if (m_buttonStates[i] == kHidden)
            continue;
        const QRect rect = GetButtonRect(static_cast<Button>(i), false);
        const bool bPressed = m_buttonStates[i] == kPressed;
        DrawPushButton(painter, rect, bPressed);
        DrawGlyph(painter, rect, kGlyphOfButton[i], bPressed ? 1 : 0);
    }
}

// Broken under the selected tab, which stays open toward its page.
void CCustomTabCtrl::DrawBaseLine(QPainter &painter) const
{
    if (m_items.empty())
        return;
    // The same row as the base side frame line of the button area: row 23 of a strip 25 high for
    // top tabs, row 1 otherwise.
    const int y = IsTop() ? GetStripSize().height() - 2 : 1;
    const int nStart = AreButtonsAfter() ? 0 : m_nStartOffset;
    const int nEnd = GetLastTabRight();
    const QColor color = SysColor(platform::COLOR_BTNTEXT);
    const CTabItem *pSelected = GetItem(m_nSelected);
    // A selected tab from 40 to 100, with nStart 0 and nEnd 200, leaves lines at 0 to 39 and 101
    // to 199.
    if (pSelected != nullptr && pSelected->eShape != TabShape::Hidden) {
        if (pSelected->rcTab.left > nStart)
            DrawLine(painter, color, QPoint(nStart, y), QPoint(pSelected->rcTab.left - 1, y));
        if (nEnd > pSelected->rcTab.right)
            DrawLine(painter, color, QPoint(pSelected->rcTab.right + 1, y), QPoint(nEnd - 1, y));
        return;
    }
    // With no visible selected tab the line runs unbroken.
    if (nEnd > nStart)
        DrawLine(painter, color, QPoint(nStart, y), QPoint(nEnd - 1, y));
}

// The order decides what lies on top: background, unselected tabs in list order, the selected tab
// over its neighbours, then buttons and base line. All of it works in unturned strip coordinates.
void CCustomTabCtrl::DrawStrip(QPainter &painter) const
{
    const QSize strip = GetStripSize();
    TileBitmap(painter, QRect(QPoint(0, 0), strip), m_pBackground, 0);
    for (const auto &pItem : m_items) {
        if (pItem->eShape != TabShape::Hidden && !pItem->bSelected)
            DrawItem(painter, *pItem, pItem->bHighlighted ? m_fontBold : m_fontNormal);
    }
    const CTabItem *pSelected = GetItem(m_nSelected);
    if (pSelected != nullptr && pSelected->eShape != TabShape::Hidden)
        DrawItem(painter, *pSelected, m_fontBold);
    DrawButtons(painter);
    DrawBaseLine(painter);
}

void CCustomTabCtrl::paintEvent(QPaintEvent *)
{
    const QSize strip = GetStripSize();
    if (strip.isEmpty())
        return;
    // A new QPixmap has undefined content, so DrawStrip has to start with the background over the
    // whole strip.
    QPixmap picture(strip);
    {
        // The inner block ends this painter before the picture is drawn to the window.
        QPainter stripPainter(&picture);
        DrawStrip(stripPainter);
    }
    QPainter painter(this);
    // Maps (x, y) to (y, width - x), a quarter turn counterclockwise: in a 200 x 25 strip (0,0)
    // lands at (0,200) and (200,25) at (25,0), so the strip starts at the window's bottom.
    if (IsVertical())
        painter.setTransform(QTransform(0, -1, 1, 0, 0, strip.width()));
    painter.drawPixmap(0, 0, picture);
}
