/*
 * Works out where the parts of the table window lie, starting from the window's rectangle, a few
 * skin numbers and the widths of the operate bar's pictures. TableWidth splits the window into the
 * table on the left and a column of panes on the right. On the table, SeatRect and CentreRect are
 * the two roots: walls, discards, flowers and current tiles are measured from them, and TileAreas
 * gathers them as obstacles. Names, dice and ready icons start from a wanted place beside a seat,
 * which KeepOnTable then adjusts. Positions are computed afresh on request, so a copy with another
 * table width moves them together. Seats run 0 left, 1 top, 2 right and 3 the own seat at the
 * bottom.
 */
#include "TableLayout.h"

#include "mahjong/TablePlacement.h"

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
// Lifts the side seats by 10 more than the centre rectangle, on top of kTableLift.
constexpr int kTableMargin = 10;
// Everything centred up and down is raised by this much.
constexpr int kTableLift = 30;
// The centre rectangle (clock and stake) and its walls of 17 stacks, the
// discards two lines deep, the flowers a line of eight, the current tile a
// large tile 24 beside the seat.
constexpr int kCentreWidth = 212, kCentreHeight = 120;
// The side walls are 221 long and the top and bottom ones 289; WallSide adds another 20 to the
// side ones.
constexpr int kWallLength = 13 * 17, kWallRow = 17 * 17;
constexpr int kSideDiscards = 66, kSideDiscardLength = 10 * 21 + 11;
constexpr int kRowDiscards = 61, kRowDiscardLength = 10 * 26;
constexpr int kSideFlowers = 33, kSideFlowerLength = 8 * 21 + 11;
constexpr int kRowFlowers = 36, kRowFlowerLength = 8 * 26;
constexpr int kCurrentGap = 24;
constexpr int kMarkerGap = 35;
constexpr int kReadyWidth = 76, kReadyHeight = 32;
constexpr int kClockLeft = 10, kClockSize = 65;
constexpr int kStakeWidth = 21, kStakeHeight = 12;
// The toolbar: 51 x 25 buttons, centred 25 in from the table's right edge
// and 12 up from its bottom, at these distances from the rightmost.
constexpr int kToolWidth = 51, kToolHeight = 25, kToolFromRight = 25, kToolFromBottom = 12;
// Indexed by the ToolButton value, so this order must match the enum's: the first entry is the
// leftmost button. The step of 51 equals the button width, so neighbours touch without a gap.
constexpr int kToolOffsets[] = {204, 153, 102, 51, 0};
constexpr int kPlateWidth = 200, kPlateHeight = 50, kPlateGap = 25;

// Rectangles as the table computes them: right and bottom one past the last
// pixel.
int Right(const QRect &r) { return r.x() + r.width(); }
int Bottom(const QRect &r) { return r.y() + r.height(); }
int CentreX(const QRect &r) { return (r.x() + Right(r)) / 2; }
int CentreY(const QRect &r) { return (r.y() + Bottom(r)) / 2; }
// An odd size has its middle pixel on the point: 21 wide at x 98 covers 88 to 108. CentreX and
// CentreY give the same point back, (88 + 109) / 2 = 98, which lets SeatPlate re-centre on a
// placed text.
QRect Around(QPoint at, int w, int h) { return QRect(at.x() - w / 2, at.y() - h / 2, w, h); }

// A missing key, an empty value or text that is not wholly a number gives the default; a written 0
// counts as a value and is kept.
int ReadInt(QSettings &ini, const char *pKey, int nDefault)
{
    bool bGood = false;
    const int n = ini.value(pKey).toString().trimmed().toInt(&bGood);
    return bGood ? n : nDefault;
}

}  // namespace

// The splitter sizes fall back to the struct's own initial values, the button sizes to 0.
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
        // The first picture that loads decides, so a .png hides a .bmp of the same name; one that
        // fails to load is passed over like a missing one.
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

TableLayout TableLayout::OfProgram(QRect window, const std::string &strProgramDir)
{
    return TableLayout(window, SkinLayout::Read(strProgramDir + "/skins/skin1/skin.ini"),
                       OperateBarLook::Read(strProgramDir + "/skins/Classic"));
}

int TableLayout::TableWidth() const
{
    // A negative m_nTableWidth means no width was set. Multiplying before dividing keeps the share
    // in whole numbers: a window 1024 wide gives 14336 / 18 = 796, while 14 / 18 first would give
    // 0.
    return m_nTableWidth >= 0 ? m_nTableWidth : m_window.width() * 14 / 18;
}

// Returns a changed copy and leaves this layout as it was. The window stays the same, so what the
// table loses the right-hand column gains, as after a splitter drag.
TableLayout TableLayout::WithTableWidth(int nWidth) const
{
    TableLayout layout = *this;
    layout.m_nTableWidth = nWidth;
    return layout;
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
    // QRect's bottom() is the last pixel inside, so the next free row is one further, and the
    // splitter comes after that. PlayerList and ChatPane chain on in the same way, so a change of
    // height here moves the panes below.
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
    // Built from two corners, both inside the rectangle, so the chat takes whatever height the
    // panes above leave.
    return QRect(QPoint(above.left(), nTop), QPoint(m_window.right(), m_window.bottom()));
}

QPoint TableLayout::CloseButton() const
{
    // Four buttons in one row with equal gaps, vertically centred.
    const QRect pane = OperatePane();
    const int w = m_skin.nButtonWidth, h = m_skin.nButtonHeight;
    // Four buttons leave five gaps, counting the two ends. With a pane 220 wide and buttons of 40
    // the gap is 60 / 5 = 12, and the fourth button's centre lies at 12 + 3 * 52 + 20 = 188.
    const int m = (pane.width() - 4 * w) / 5;
    return QPoint(pane.left() + m + 3 * (w + m) + w / 2, pane.top() + (pane.height() - h) / 2 + h / 2);
}

// Rows count from 0 below the header; the point is half a row down and 60 in from the list's left
// edge.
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

// Length runs along the table's edge and depth towards the middle, so the side seats swap them as
// width and height. The own seat is 768 by 87, the others 426 by 49. On a table 700 high the side
// seats start at 350 - 213 - 10 - 30 = 97.
QRect TableLayout::SeatRect(int nSeat) const
{
    const int w = TableWidth(), h = Height();
    const int nLength = nSeat == 3 ? kOwnLength : kSideLength;
    const int nDepth = nSeat == 3 ? kOwnDepth : kSideDepth;
    const int nSideTop = h / 2 - nLength / 2 - kTableMargin - kTableLift;
    switch (nSeat) {
    case 0: return QRect(Table(kTableEdge, nSideTop), QSize(nDepth, nLength));
    case 1: return QRect(Table(w / 2 - nLength / 2, kTableEdge), QSize(nLength, nDepth));
    case 2: return QRect(Table(w - kTableEdge - nDepth, nSideTop), QSize(nDepth, nLength));
    default: return QRect(Table(w / 2 - nLength / 2, h - kTableEdge - nDepth), QSize(nLength, nDepth));
    }
}

// Takes the spare 12 and 10 back off the seat's area, leaving 756 by 77 for the tiles themselves.
QRect TableLayout::OwnHand() const
{
    const QRect seat = SeatRect(3);
    return QRect(seat.left(), seat.top() + 10, kOwnLength - 12, kOwnTileHeight);
}

// Counts from the right: tile 0 is centred 729 from the seat's left edge and tile 13 is centred 27
// from it.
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
    // Here x is the bar's centre. This first place ends 49 + 20 = 69 short of the table's right
    // edge, but the right-hand seat begins 29 + 49 = 78 short of it, so the test below pulls the
    // bar left until it ends where the seat begins.
    int x = m_window.x() + TableWidth() - nWidth / 2 - right.width() - 20;
    if (x + nWidth / 2 > right.left())
        x = right.left() - nWidth / 2;
    const int y = own.top() - 20 - 10;
    // Rounding the half width up keeps the end at x + nWidth / 2 for odd widths too; rounded down,
    // an odd bar would reach one pixel into the seat.
    return QRect(x - (nWidth + 1) / 2, y - m_bar.nMiddle / 2, nWidth, m_bar.nMiddle);
}

QPoint TableLayout::OperateButton(int nPlace) const
{
    const QRect bar = OperateBar();
    return QPoint(bar.left() + m_bar.nLeft + nPlace * m_bar.nMiddle + m_bar.nMiddle / 2, bar.center().y());
}

QRect TableLayout::CentreRect() const
{
    return QRect(Table(TableWidth() / 2 - kCentreWidth / 2, Height() / 2 - kCentreHeight / 2 - kTableLift),
                 QSize(kCentreWidth, kCentreHeight));
}

// The four walls turn around the centre like a pinwheel: each starts level with one corner and
// runs on past the next. The bottom one starts at the centre's left edge and, being 289 long
// against 212, passes its right edge by 77.
QRect TableLayout::WallSide(int nSeat) const
{
    const QRect c = CentreRect();
    switch (nSeat) {
    case 0: return QRect(c.x() - 22, c.y(), 22, kWallLength + 20);
    case 1: return QRect(Right(c) - kWallRow, c.y() - 36, kWallRow, 36);
    case 2: return QRect(Right(c), Bottom(c) - kWallLength - 20, 22, kWallLength + 20);
    default: return QRect(c.x(), Bottom(c), kWallRow, 36);
    }
}

// Lies 10 outside the seat's wall and is set in from the end where that wall starts, so it turns
// around the centre with the walls.
QRect TableLayout::DiscardArea(int nSeat) const
{
    const QRect w = WallSide(nSeat);
    switch (nSeat) {
    case 0: return QRect(w.x() - 10 - kSideDiscards, w.y() + 30, kSideDiscards, kSideDiscardLength);
    case 1: return QRect(Right(w) - 10 - kRowDiscardLength, w.y() - 10 - kRowDiscards, kRowDiscardLength, kRowDiscards);
    case 2: return QRect(Right(w) + 10, Bottom(w) - 30 - kSideDiscardLength, kSideDiscards, kSideDiscardLength);
    default: return QRect(w.x() + 10, Bottom(w) + 10, kRowDiscardLength, kRowDiscards);
    }
}

// Touches the seat's inner edge, at the top end for the left seat, the right end for the top one,
// the bottom end for the right one and the left end for the own seat.
QRect TableLayout::FlowerArea(int nSeat) const
{
    const QRect a = SeatRect(nSeat);
    switch (nSeat) {
    case 0: return QRect(Right(a), a.y(), kSideFlowers, kSideFlowerLength);
    case 1: return QRect(Right(a) - kRowFlowerLength, Bottom(a), kRowFlowerLength, kRowFlowers);
    case 2: return QRect(a.x() - kSideFlowers, Bottom(a) - kSideFlowerLength, kSideFlowers, kSideFlowerLength);
    default: return QRect(a.x(), a.y() - kRowFlowers, kRowFlowerLength, kRowFlowers);
    }
}

QRect TableLayout::CurrentTile(int nSeat) const
{
    const QRect a = SeatRect(nSeat);
    switch (nSeat) {
    case 0: return QRect(Right(a) + kCurrentGap, CentreY(a) - kOwnTileHeight / 2, kOwnTileWidth, kOwnTileHeight);
    case 1: return QRect(CentreX(a) - kOwnTileWidth / 2, Bottom(a) + kCurrentGap, kOwnTileWidth, kOwnTileHeight);
    case 2:
        return QRect(a.x() - kCurrentGap - kOwnTileWidth, CentreY(a) - kOwnTileHeight / 2, kOwnTileWidth,
                     kOwnTileHeight);
    default:
        return QRect(CentreX(a) - kOwnTileWidth / 2, a.y() - kCurrentGap - kOwnTileHeight, kOwnTileWidth,
                     kOwnTileHeight);
    }
}

std::vector<QRect> TableLayout::TileAreas() const
{
    // In the table's order: the move that is just enough picks the first of
    // equal ones.
    std::vector<QRect> areas = {CentreRect()};
    for (int nSeat = 0; nSeat < 4; ++nSeat)
        areas.insert(areas.end(),
                     {SeatRect(nSeat), WallSide(nSeat), DiscardArea(nSeat), FlowerArea(nSeat), CurrentTile(nSeat)});
    return areas;
}

QRect TableLayout::KeepOnTable(QRect wanted, const std::vector<QRect> &extra) const
{
    // The engine's rectangles end one past the last pixel, so passing QRect's right() and bottom()
    // would make each obstacle a pixel too small. The way back takes 1 off again, because QRect's
    // corner constructor wants the last pixel.
    const auto toTable = [](const QRect &r) { return engine::Rect {r.x(), r.y(), Right(r), Bottom(r)}; };
    std::vector<engine::Rect> obstacles;
    for (const QRect &r : TileAreas())
        obstacles.push_back(toTable(r));
    for (const QRect &r : extra)
        obstacles.push_back(toTable(r));
    const engine::Rect placed = TablePlacement::PlaceClear(toTable(wanted), toTable(TablePane()), obstacles, kItemGap);
    return QRect(QPoint(placed.nLeft, placed.nTop), QPoint(placed.nRight - 1, placed.nBottom - 1));
}

// The wanted centre is 25 outside the seat, and seats start 29 from the table's edge, so it lies
// just 4 inside. A line of text there would be cut by the edge, which is why it goes through
// KeepOnTable.
QRect TableLayout::PlateText(int nSeat, int nTextWidth) const
{
    const QRect r = SeatRect(nSeat);
    QPoint at;
    switch (nSeat) {
    case 0: at = QPoint(r.x() - kPlateGap, CentreY(r)); break;
    case 1: at = QPoint(CentreX(r), r.y() - kPlateGap); break;
    case 2: at = QPoint(Right(r) + kPlateGap, CentreY(r)); break;
    default: at = QPoint(CentreX(r), Bottom(r) + kPlateGap); break;
    }
    // The side seats' names run along their seats: their plates stand on end.
    const bool bUpright = nSeat == 0 || nSeat == 2;
    return KeepOnTable(Around(at, bUpright ? kPlateFont : nTextWidth, bUpright ? nTextWidth : kPlateFont));
}

// Centred on the name after its move, so plate and name stay together. The plate itself is not
// fitted to the table: its 50 of depth may reach past the edge.
QRect TableLayout::SeatPlate(int nSeat) const
{
    const QRect text = PlateText(nSeat);
    const QSize size = nSeat == 0 || nSeat == 2 ? QSize(kPlateHeight, kPlateWidth) : QSize(kPlateWidth, kPlateHeight);
    return Around(QPoint(CentreX(text), CentreY(text)), size.width(), size.height());
}

QPoint TableLayout::BankerDie(int nSeat, int nDie) const
{
    const QRect r = SeatRect(nSeat);
    // Gives a die's wanted centre before any move. The second die is 30 further along the seat:
    // for the own seat they are at 300 and 270 from its left edge.
    const auto place = [&](int n) {
        const int nStep = n * 30;
        switch (nSeat) {
        case 0: return QPoint(r.x() - 23, r.y() + 100 + nStep);
        case 1: return QPoint(r.x() + 110 + nStep, r.y() - 20);
        case 2: return QPoint(Right(r) + 24, Bottom(r) - 100 - nStep);
        default: return QPoint(r.x() + 300 - nStep, r.y() + 110);
        }
    };
    // The pair moves as one onto the table.
    const QRect pair = Around(place(0), kDieSize, kDieSize) | Around(place(1), kDieSize, kDieSize);
    // Both dice get the shift of their joint rectangle, so their spacing of 30 survives; placing
    // them one by one could pull them apart.
    return place(nDie) + (KeepOnTable(pair).topLeft() - pair.topLeft());
}

QRect TableLayout::ReadyIcon(int nSeat) const
{
    // Clear of the dice the seat shows as banker, which the settlement
    // still shows when the players make ready.
    std::vector<QRect> dice;
    for (int nDie = 0; nDie < 2; ++nDie)
        dice.push_back(Around(BankerDie(nSeat, nDie), kDieSize, kDieSize));
    // The wanted place is the marker, 35 from the seat, which falls inside the current tile's area
    // starting at 24. The icon therefore depends on KeepOnTable to find it another spot, with the
    // dice added as obstacles.
    return KeepOnTable(Around(Marker(nSeat), kReadyWidth, kReadyHeight), dice);
}

// The point 35 inward from the middle of the seat's inner edge, not adjusted for tiles or the
// table's edge.
QPoint TableLayout::Marker(int nSeat) const
{
    const QRect r = SeatRect(nSeat);
    switch (nSeat) {
    case 0: return QPoint(Right(r) + kMarkerGap, CentreY(r));
    case 1: return QPoint(CentreX(r), Bottom(r) + kMarkerGap);
    case 2: return QPoint(r.x() - kMarkerGap, CentreY(r));
    default: return QPoint(CentreX(r), r.y() - kMarkerGap);
    }
}

QRect TableLayout::ClockFace() const
{
    // The face is centred one pixel right of and below its rectangle's centre.
    const QRect c = CentreRect();
    return QRect(c.x() + kClockLeft + 1, c.y() + (kCentreHeight - kClockSize) / 2 + 1, kClockSize, kClockSize);
}

// What the clock leaves of the centre: it starts 10 + 65 + 10 = 85 in and is 212 - 85 = 127 wide.
QRect TableLayout::InfoArea() const
{
    const QRect c = CentreRect();
    const int nLeft = c.x() + kClockLeft + kClockSize + kClockLeft;
    return QRect(nLeft, c.y(), Right(c) - nLeft, kCentreHeight);
}

QRect TableLayout::StakeIcon() const
{
    const QRect c = CentreRect();
    const int nInfoLeft = c.x() + kClockLeft + kClockSize + kClockLeft;
    // 50 left of the information area's middle, which leaves room for the text to its right: (85 +
    // 212) / 2 - 50 puts the icon's centre 98 from the centre rectangle's left edge.
    const QPoint at((nInfoLeft + Right(c)) / 2 - 50, CentreY(c) + 1);
    return Around(at, kStakeWidth, kStakeHeight);
}
