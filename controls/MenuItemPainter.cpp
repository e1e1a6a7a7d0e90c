/*
 * Measures one menu item and paints it into a rectangle the caller gives. DrawMenuItem picks the
 * style from the colour pair and hands over to the classic or the flat painter, which share the
 * icon square at the left, the text rectangle and the helpers for icons, marks and text. Order
 * matters in both, as later steps paint over earlier ones: background, selection, icon or mark,
 * then text. The helpers leave their pen, brush and font set, and the save and restore in
 * DrawMenuItem keep that from the caller.
 */
#include "controls/MenuItemPainter.h"

#include "controls/CMenuDC.h"
#include "controls/MenuFlags.h"
#include "platform/qt/WidgetFonts.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

using platform::COLORREF;
using platform::ColorrefToQColor;
using platform::GetSysColor;

namespace {

constexpr COLORREF kDisabledTextColor = 0x808080;
// Two pixels of room on each side of the icon make a square of 20 by 19.
constexpr int kIconSquareWidth = kMenuIconWidth + 4;
constexpr int kIconSquareHeight = kMenuIconHeight + 4;
// Where the text starts after the icon square, and the room kept after it.
constexpr int kTextLeft = kIconSquareWidth + 4;
constexpr int kTextRightMargin = 8;
// This is 21, one pixel into the text area, which begins at 20.
constexpr int kFlatSeparatorStart = kMenuIconWidth + 5;
constexpr int kRadioDotSize = 6;
// Blends of the flat style.
constexpr double kFlatColumnBlend = 0.35;
// A blend factor of 0 keeps the colour and 1 gives white.
constexpr double kFlatSelectBlend = 0.7;
constexpr double kFlatSelectBlendEqual = 0.85;
constexpr double kFlatCheckedBlend = 0.85;
constexpr double kFlatGrayedTextBlend = 0.55;

enum class FrameKind { Raised, Sunken };

bool IsGrayed(const MenuItemRecord &record)
{
    return (record.nFlags & (MF_GRAYED | MF_DISABLED)) != 0;
}

// The square keeps to the left edge and is centred in height: a row 25 high puts it 3 pixels down.
QRect GetIconSquare(const QRect &rect)
{
    return QRect(rect.left(), rect.top() + (rect.height() - kIconSquareHeight) / 2, kIconSquareWidth,
                 kIconSquareHeight);
}

QRect GetTextRect(const QRect &rect)
{
    return rect.adjusted(kTextLeft, 0, -kTextRightMargin, 0);
}

void FillColorref(QPainter &painter, const QRect &rect, COLORREF cr)
{
    painter.fillRect(rect, ColorrefToQColor(cr));
}

// A sunken frame is a raised one with the colours swapped. QRect's right and bottom are the last
// pixels inside, so the lines stay within rect. The second pair of lines is drawn later and
// therefore owns the top right and bottom left corners.
void DrawFrame3D(QPainter &painter, const QRect &rect, FrameKind eKind)
{
    const QColor light = ColorrefToQColor(GetSysColor(platform::COLOR_3DHIGHLIGHT));
    const QColor dark = ColorrefToQColor(GetSysColor(platform::COLOR_3DSHADOW));
    const QColor &topLeft = eKind == FrameKind::Raised ? light : dark;
    const QColor &bottomRight = eKind == FrameKind::Raised ? dark : light;
    painter.setPen(topLeft);
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
}

void DrawEtchedLine(QPainter &painter, int nLeft, int nRight, int y)
{
    painter.setPen(ColorrefToQColor(GetSysColor(platform::COLOR_3DSHADOW)));
    painter.drawLine(nLeft, y, nRight, y);
    painter.setPen(ColorrefToQColor(GetSysColor(platform::COLOR_3DHIGHLIGHT)));
    painter.drawLine(nLeft, y + 1, nRight, y + 1);
}

// The icon's shape in one colour: how a grayed icon is shown.
QPixmap MakeSilhouette(const QPixmap &icon, const QColor &color)
{
    // ARGB32 keeps colour and alpha apart, so the new colour can be written without scaling it by
    // the alpha. Keeping each pixel's alpha preserves soft edges; an icon without transparency
    // becomes a plain block.
    QImage image = icon.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *pRow = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            pRow[x] = qAlpha(pRow[x]) == 0 ? 0 : (color.rgb() & 0x00FFFFFF) | (qAlpha(pRow[x]) << 24);
    }
    return QPixmap::fromImage(image);
}

void DrawIcon(QPainter &painter, const QRect &square, const MenuItemRecord &record)
{
    const QPoint at(square.left() + 2, square.top() + 2);
    if (!IsGrayed(record)) {
        painter.drawPixmap(at, record.icon);
        return;
    }
    // The light copy goes first, one pixel right and down, so that the dark one covers all but its
    // edge and the icon looks engraved. The room around the icon holds the shift.
    painter.drawPixmap(at + QPoint(1, 1), MakeSilhouette(record.icon, ColorrefToQColor(GetSysColor(platform::COLOR_3DHIGHLIGHT))));
    painter.drawPixmap(at, MakeSilhouette(record.icon, ColorrefToQColor(GetSysColor(platform::COLOR_3DSHADOW))));
}

void DrawCheckMark(QPainter &painter, const QRect &box, const MenuItemRecord &record, COLORREF crMark)
{
    const QColor color = ColorrefToQColor(crMark);
    const QPoint centre = box.center();
    if (record.nFlags & MFT_RADIOCHECK) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QRect(centre.x() - kRadioDotSize / 2, centre.y() - kRadioDotSize / 2, kRadioDotSize,
                                  kRadioDotSize));
        // A brush left set would fill shapes drawn later with this painter.
        painter.setBrush(Qt::NoBrush);
        return;
    }
    painter.setPen(color);
    // The tick is drawn three times, one pixel lower each time, to make it thick. With the centre
    // at y = 9, the first pass goes from 8 down to 10 and then up to 6.
    for (int nRow = 0; nRow < 3; ++nRow) {
        const int y = centre.y() - 1 + nRow;
        painter.drawLine(centre.x() - 3, y, centre.x() - 1, y + 2);
        painter.drawLine(centre.x() - 1, y + 2, centre.x() + 3, y - 2);
    }
}

void DrawItemText(QPainter &painter, const QRect &rect, const MenuItemRecord &record, bool bBold, COLORREF crText)
{
    painter.setFont(GetMenuFont(bBold));
    painter.setPen(ColorrefToQColor(crText));
    // The first tab splits the label from the accelerator: "Copy\tCtrl+C" puts "Copy" at the left
    // and "Ctrl+C" at the right of the same rectangle.
    const int nTab = static_cast<int>(record.strText.indexOf(QLatin1Char('\t')));
    const QString left = nTab < 0 ? record.strText : record.strText.left(nTab);
    const int nFlags = Qt::AlignVCenter | Qt::TextSingleLine;
    painter.drawText(rect, nFlags | Qt::AlignLeft, left);
    if (nTab >= 0)
        painter.drawText(rect, nFlags | Qt::AlignRight, record.strText.mid(nTab + 1));
}

void DrawClassicItem(QPainter &painter, const QRect &rect, const MenuItemRecord &record, MenuItemDrawState state,
                     const MenuColors &colors)
{
    FillColorref(painter, rect, colors.crMenu);
    if (record.nFlags & MF_SEPARATOR) {
        DrawEtchedLine(painter, rect.left(), rect.right(), rect.top() + rect.height() / 2);
        return;
    }
    const bool bGrayed = IsGrayed(record);
    const bool bChecked = (record.nFlags & MF_CHECKED) != 0;
    const QRect square = GetIconSquare(rect);
    // The bar leaves out the icon square, which keeps the menu colour behind the icon and its
    // frame. For a rect from 0 to 99 the square ends at 19, so the bar starts at 20 and is 80
    // wide.
    if (state.bSelected)
        FillColorref(painter, QRect(square.right() + 1, rect.top(), rect.right() - square.right(), rect.height()),
                     GetSysColor(platform::COLOR_HIGHLIGHT));
    if (!record.icon.isNull()) {
        if (bChecked)
            FillColorref(painter, square, GetSysColor(platform::COLOR_3DLIGHT));
        // A check wins over selection: a checked icon stays sunken, even when grayed, while the
        // raised frame is only for a selected item that can be chosen.
        if (bChecked || (state.bSelected && !bGrayed))
            DrawFrame3D(painter, square, bChecked ? FrameKind::Sunken : FrameKind::Raised);
        DrawIcon(painter, square, record);
    } else if (bChecked) {
        DrawFrame3D(painter, square.adjusted(2, 2, -2, -2), FrameKind::Sunken);
        DrawCheckMark(painter, square, record, GetSysColor(platform::COLOR_MENUTEXT));
    }
    const QRect textRect = GetTextRect(rect);
    // Off the selection bar, grayed text gets a light copy one pixel right and down, under the
    // gray one. On the bar it is drawn once, in gray instead of the highlight text colour.
    if (bGrayed && !state.bSelected) {
        DrawItemText(painter, textRect.translated(1, 1), record, state.bBold, GetSysColor(platform::COLOR_3DHIGHLIGHT));
        DrawItemText(painter, textRect, record, state.bBold, kDisabledTextColor);
        return;
    }
    COLORREF crText = state.bSelected ? GetSysColor(platform::COLOR_HIGHLIGHTTEXT) : GetSysColor(platform::COLOR_MENUTEXT);
    if (bGrayed)
        crText = kDisabledTextColor;
    DrawItemText(painter, textRect, record, state.bBold, crText);
}

void DrawFlatBody(QPainter &painter, const QRect &rect, const MenuItemRecord &record, MenuItemDrawState state,
                  const MenuColors &colors)
{
    const bool bEqual = colors.crMenu == colors.crMenuSys;
    const QRect column(rect.left(), rect.top(), kIconSquareWidth, rect.height());
    const QRect textArea(column.right() + 1, rect.top(), rect.right() - column.right(), rect.height());
    FillColorref(painter, textArea, bEqual ? 0xFFFFFF : colors.crMenuSys);
    FillColorref(painter, column, bEqual ? BlendTowardWhite(colors.crMenu, kFlatColumnBlend) : colors.crMenu);
    if (record.nFlags & MF_SEPARATOR) {
        DrawEtchedLine(painter, rect.left() + kFlatSeparatorStart, rect.right(), rect.top() + rect.height() / 2);
        return;
    }
    const COLORREF crHighlight = GetSysColor(platform::COLOR_HIGHLIGHT);
    if (state.bSelected) {
        // Unlike the classic bar, this one also covers the icon column, so it has to come after
        // both backgrounds and before the icon and text.
        FillColorref(painter, rect, BlendTowardWhite(crHighlight, bEqual ? kFlatSelectBlendEqual : kFlatSelectBlend));
        painter.setPen(ColorrefToQColor(crHighlight));
        // With a one-pixel pen, drawRect reaches one pixel beyond the rectangle's width and
        // height, hence the -1; the checked box below takes off one more for the same reason.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    const QRect square = GetIconSquare(rect);
    if (record.nFlags & MF_CHECKED) {
        FillColorref(painter, square.adjusted(1, 1, -1, -1), BlendTowardWhite(crHighlight, kFlatCheckedBlend));
        painter.setPen(ColorrefToQColor(crHighlight));
        painter.drawRect(square.adjusted(1, 1, -2, -2));
        // With an icon, the tinted box alone shows the check.
        if (record.icon.isNull())
            DrawCheckMark(painter, square, record, GetSysColor(platform::COLOR_MENUTEXT));
    }
    if (!record.icon.isNull())
        DrawIcon(painter, square, record);
    const COLORREF crText =
        IsGrayed(record) ? BlendTowardWhite(kDisabledTextColor, kFlatGrayedTextBlend) : GetSysColor(platform::COLOR_MENUTEXT);
    DrawItemText(painter, GetTextRect(rect), record, state.bBold, crText);
}

void DrawFlatItem(QPainter &painter, const QRect &rect, const MenuItemRecord &record, MenuItemDrawState state,
                  const MenuColors &colors)
{
    // Separators take the direct way even when grayed, as they have no icon or text to gray.
    if (!IsGrayed(record) || (record.nFlags & MF_SEPARATOR)) {
        DrawFlatBody(painter, rect, record, state, colors);
        return;
    }
    // A grayed item never shows as selected.
    state.bSelected = false;
    CMenuDC menuDC(painter, rect);
    DrawFlatBody(menuDC.GetPainter(), rect, record, state, colors);
}

}  // namespace

MenuColors GetMenuColors()
{
    return MenuColors{GetSysColor(platform::COLOR_3DFACE), GetSysColor(platform::COLOR_MENU)};
}

bool IsFlatMenuStyle(const MenuColors &colors)
{
    return colors.crMenu != colors.crMenuSys;
}

COLORREF BlendTowardWhite(COLORREF cr, double fFactor)
{
    COLORREF crResult = 0;
    for (int nShift = 0; nShift < 24; nShift += 8) {
        const int c = static_cast<int>((cr >> nShift) & 0xFF);
        // Example: 0x80 with a factor of 0.55 gives 128 + 69.85, cut to 197. The clamp keeps a
        // factor outside 0 to 1 from spilling into the next channel. The top byte of cr is
        // dropped.
        const int nBlended = std::clamp(static_cast<int>(c + (255 - c) * fFactor), 0, 255);
        crResult |= static_cast<COLORREF>(nBlended) << nShift;
    }
    return crResult;
}

QFont GetMenuFont(bool bBold)
{
    platform::LogFont logFont = platform::GetDefaultGuiLogFont();
    if (bBold)
        logFont.lfWeight = 700;
    return platform::CreateFontIndirect(logFont);
}

QSize MeasureMenuItem(const MenuItemRecord &record)
{
    if (record.nFlags & MF_SEPARATOR)
        return QSize(0, kMenuLineHeight / 2);
    const int nTextWidth = QFontMetrics(GetMenuFont(false)).horizontalAdvance(record.strText);
    // GetTextRect takes 32 pixels off the width and this adds 33, so a text of 60 gives an item of
    // 93 and a text rectangle of 61.
    int nWidth = nTextWidth + 2 * kMenuIconWidth + 1;
    const int nHeight = std::max(kMenuLineHeight, kMenuIconHeight + 4);
    if (!record.extraImages.empty()) {
        const int nCount = static_cast<int>(record.extraImages.size());
        // The first image's width stands for all of them, so they need to be equally wide. Three
        // images of 16 add 4 + 48 + 8 = 60 pixels.
        nWidth += kMenuExtraImageGap + nCount * record.extraImages.front().width() + (nCount - 1) * kMenuExtraImageGap;
    }
    return QSize(nWidth, nHeight);
}

void DrawMenuItem(QPainter &painter, const QRect &rect, const MenuItemRecord &record, MenuItemDrawState state,
                  const MenuColors &colors)
{
    painter.save();
    if (IsFlatMenuStyle(colors))
        DrawFlatItem(painter, rect, record, state, colors);
    else
        DrawClassicItem(painter, rect, record, state, colors);
    painter.restore();
}
