#include "TableLayout.h"

#include <QImage>
#include <QSettings>

namespace {

// The table's edges: the button frame's height (25) plus 4 from the top and
// bottom edges; the own hand of 14 tiles of 54 x 77 with 12 to spare, 10 deeper.
constexpr int kTableEdge = 25 + 4;
constexpr int kOwnTileWidth = 54;
constexpr int kOwnTileHeight = 77;
constexpr int kHandTiles = 14;
constexpr int kOwnLength = kHandTiles * kOwnTileWidth + 12;
constexpr int kOwnDepth = kOwnTileHeight + 10;
// A side seat's area: 16 places of 26 plus 10 long, 23 + 26 deep.
constexpr int kSideLength = (kHandTiles + 2) * 26 + 10;
constexpr int kSideDepth = 23 + 26;
constexpr int kTableMargin = 10;
// The toolbar: 51 x 25 buttons, centred 25 in from the table's right edge
// and 12 up from its bottom, at these distances from the rightmost.
constexpr int kToolWidth = 51, kToolHeight = 25, kToolFromRight = 25, kToolFromBottom = 12;
constexpr int kToolOffsets[] = {204, 153, 102, 51, 0};
constexpr int kPlateWidth = 200, kPlateHeight = 50, kPlateGap = 25;

int ReadInt(QSettings &ini, const char *pKey, int nDefault)
{
    bool bGood = false;
    const int n = ini.value(pKey).toString().trimmed().toInt(&bGood);
    return bGood ? n : nDefault;
}

}  // namespace

SkinLayout SkinLayout::Read(const std::string &strSkinIni)
{
    QSettings ini(QString::fromStdString(strSkinIni), QSettings::IniFormat);
    SkinLayout skin;
    skin.nSplitterWidth = ReadInt(ini, "SPLITTER/VerWidth", skin.nSplitterWidth);
    skin.nSplitterHeight = ReadInt(ini, "SPLITTER/HorHeight", skin.nSplitterHeight);
    skin.nButtonWidth = ReadInt(ini, "DLGBAR/BTNWidth", 0);
    skin.nButtonHeight = ReadInt(ini, "DLGBAR/BTNHeight", 0);
    return skin;
}

OperateBarLook OperateBarLook::Read(const std::string &strStyleDir, int nPlaces)
{
    OperateBarLook look;
    look.nPlaces = nPlaces;
    auto width = [&](const char *pName, int nDefault) {
        for (const char *pExt : {".png", ".bmp"}) {
            const QImage image(QString::fromStdString(strStyleDir + "/" + pName + pExt));
            if (!image.isNull())
                return image.width();
        }
        return nDefault;
    };
    look.nLeft = width("frame0_left", look.nLeft);
    look.nMiddle = width("frame0_main", look.nMiddle);
    look.nRight = width("frame0_right", look.nRight);
    return look;
}

TableLayout::TableLayout(QRect window, SkinLayout skin, OperateBarLook bar) : m_window(window), m_skin(skin), m_bar(bar)
{
}

int TableLayout::TableWidth() const
{
    return m_window.width() * 14 / 18;
}

int TableLayout::ColumnLeft() const
{
    return TableWidth() + m_skin.nSplitterWidth;
}

QRect TableLayout::TablePane() const
{
    return QRect(Table(0, 0), QSize(TableWidth(), Height()));
}

QPoint TableLayout::StartButton() const
{
    return Table(TableWidth() / 2, 6 * Height() / 7);
}

QRect TableLayout::OperatePane() const
{
    return QRect(Table(ColumnLeft(), 0), QSize(m_window.width() - ColumnLeft(), kOperatePaneHeight));
}

QRect TableLayout::AdvertPane() const
{
    const QRect above = OperatePane();
    return QRect(QPoint(above.left(), above.bottom() + 1 + m_skin.nSplitterHeight),
                 QSize(above.width(), kAdvertPaneHeight));
}

QRect TableLayout::PlayerList() const
{
    const QRect above = AdvertPane();
    return QRect(QPoint(above.left(), above.bottom() + 1 + m_skin.nSplitterHeight),
                 QSize(above.width(), kPlayerListHeight));
}

QRect TableLayout::ChatPane() const
{
    const QRect above = PlayerList();
    const int nTop = above.bottom() + 1 + m_skin.nSplitterHeight;
    return QRect(QPoint(above.left(), nTop), QPoint(m_window.right(), m_window.bottom()));
}

QPoint TableLayout::CloseButton() const
{
    // Four buttons in one row with equal gaps, vertically centred.
    const QRect pane = OperatePane();
    const int w = m_skin.nButtonWidth, h = m_skin.nButtonHeight;
    const int m = (pane.width() - 4 * w) / 5;
    return QPoint(pane.left() + m + 3 * (w + m) + w / 2, pane.top() + (pane.height() - h) / 2 + h / 2);
}

QPoint TableLayout::PlayerRow(int nRow) const
{
    const QRect list = PlayerList();
    return QPoint(list.left() + 60, list.top() + kListHeaderHeight + nRow * kListRowHeight + kListRowHeight / 2);
}

QPoint TableLayout::ChatInput() const
{
    const QRect chat = ChatPane();
    return QPoint(chat.left() + chat.width() / 2, chat.bottom() - kInputHeight / 2);
}

QPoint TableLayout::FaceButton() const
{
    const QRect chat = ChatPane();
    return QPoint(chat.right() - kInputHeight / 2, chat.bottom() - kInputHeight / 2);
}

QRect TableLayout::Tool(ToolButton eButton) const
{
    const QPoint centre = Table(TableWidth() - kToolFromRight - kToolOffsets[int(eButton)], Height() - kToolFromBottom);
    return QRect(centre.x() - kToolWidth / 2, centre.y() - kToolHeight / 2, kToolWidth, kToolHeight);
}

QRect TableLayout::SeatRect(int nSeat) const
{
    const int w = TableWidth(), h = Height();
    const int nLength = nSeat == 3 ? kOwnLength : kSideLength;
    const int nDepth = nSeat == 3 ? kOwnDepth : kSideDepth;
    const int nSideTop = h / 2 - nLength / 2 - kTableMargin;
    switch (nSeat) {
    case 0: return QRect(Table(kTableEdge, nSideTop), QSize(nDepth, nLength));
    case 1: return QRect(Table(w / 2 - nLength / 2, kTableEdge), QSize(nLength, nDepth));
    case 2: return QRect(Table(w - kTableEdge - nDepth, nSideTop), QSize(nDepth, nLength));
    default: return QRect(Table(w / 2 - nLength / 2, h - kTableEdge - nDepth), QSize(nLength, nDepth));
    }
}

QRect TableLayout::OwnHand() const
{
    const QRect seat = SeatRect(3);
    return QRect(seat.left(), seat.top() + 10, kOwnLength - 12, kOwnTileHeight);
}

QPoint TableLayout::OwnTile(int n) const
{
    const QRect seat = SeatRect(3);
    return QPoint(seat.left() + kOwnLength - 12 - kOwnTileWidth * (n + 1) + kOwnTileWidth / 2,
                  seat.top() + 10 + kOwnTileHeight / 2);
}

QRect TableLayout::OperateBar() const
{
    // Left of the right-hand seat, 30 above the own seat's area.
    const int nWidth = m_bar.nLeft + m_bar.nPlaces * m_bar.nMiddle + m_bar.nRight;
    const QRect right = SeatRect(2), own = SeatRect(3);
    int x = m_window.x() + TableWidth() - nWidth / 2 - right.width() - 20;
    if (x + nWidth / 2 > right.left())
        x = right.left() - nWidth / 2;
    const int y = own.top() - 20 - 10;
    return QRect(x - (nWidth + 1) / 2, y - m_bar.nMiddle / 2, nWidth, m_bar.nMiddle);
}

QPoint TableLayout::OperateButton(int nPlace) const
{
    const QRect bar = OperateBar();
    return QPoint(bar.left() + m_bar.nLeft + nPlace * m_bar.nMiddle + m_bar.nMiddle / 2, bar.center().y());
}

QRect TableLayout::SeatPlate(int nSeat) const
{
    const QRect r = SeatRect(nSeat);
    QPoint at;
    switch (nSeat) {
    case 0: at = QPoint(r.left() - kPlateGap, r.center().y()); break;
    case 1: at = QPoint(r.center().x(), r.top() - kPlateGap); break;
    case 2: at = QPoint(r.right() + 1 + kPlateGap, r.center().y()); break;
    default: at = QPoint(r.center().x(), r.bottom() + 1 + kPlateGap); break;
    }
    // The side seats' names run along their seats: their plates stand on end.
    const QSize size = nSeat == 0 || nSeat == 2 ? QSize(kPlateHeight, kPlateWidth) : QSize(kPlateWidth, kPlateHeight);
    return QRect(at.x() - size.width() / 2, at.y() - size.height() / 2, size.width(), size.height());
}

QPoint TableLayout::BankerDie(int nSeat, int nDie) const
{
    const QRect r = SeatRect(nSeat);
    const int nStep = nDie * 30;
    switch (nSeat) {
    case 0: return QPoint(r.left() - 23, r.top() + 100 + nStep);
    case 1: return QPoint(r.left() + 110 + nStep, r.top() - 20);
    case 2: return QPoint(r.right() + 1 + 24, r.bottom() + 1 - 100 - nStep);
    default: return QPoint(r.left() + 300 - nStep, r.top() + 110);
    }
}
