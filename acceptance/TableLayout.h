#pragma once
// Where things are on the screen, from the layout rules of the panes and the
// table for the window's size; what a player aims the pointer at. Positions
// are screen coordinates.
#include <QPoint>
#include <QRect>

#include <array>
#include <string>
#include <vector>

// The values the window skin gives the layout (its skin.ini), with the
// defaults of a skin that names none.
struct SkinLayout {
    int nSplitterWidth = 8;
    int nSplitterHeight = 6;
    int nButtonWidth = 0;
    int nButtonHeight = 0;
    // Reads [SPLITTER] VerWidth, HorHeight and [DLGBAR] BTNWidth, BTNHeight.
    static SkinLayout Read(const std::string &strSkinIni);
};

// The operate bar's pieces (the style's frame0_left, _main and _right
// pictures): a left end, one middle piece per place, a right end.
struct OperateBarLook {
    int nPlaces = 5;  // pass, hu, gang, peng, chi (the table offers chi)
    int nLeft = 10, nMiddle = 48, nRight = 10;
    // Reads the piece widths from the style's folder of pictures.
    static OperateBarLook Read(const std::string &strStyleDir, int nPlaces = 5);
};

enum class ToolButton { AutoPlay, Music, Skin, Sort, Screenshot };

class TableLayout {
public:
    explicit TableLayout(QRect window, SkinLayout skin = SkinLayout(), OperateBarLook bar = OperateBarLook());
    // The layout of the program in strProgramDir as it starts: its window
    // skin (skin1) and its operate bar's pieces (the Classic style).
    static TableLayout OfProgram(QRect window, const std::string &strProgramDir);

    // The table pane: the left 14/18 of the screen, the frame's full height.
    QRect TablePane() const;
    QPoint StartButton() const;
    // The right-hand column's panes, top to bottom.
    QRect OperatePane() const;
    QRect AdvertPane() const;
    QRect PlayerList() const;
    QRect ChatPane() const;
    // The operate pane's fourth button, which closes the window.
    QPoint CloseButton() const;
    // The centre of a row of the player list's name column (row 0 the first
    // below the header).
    QPoint PlayerRow(int nRow) const;
    // The chat pane's input line and its face button (the square at its right).
    QPoint ChatInput() const;
    QPoint FaceButton() const;

    // The table's toolbar buttons (51 x 25).
    QRect Tool(ToolButton eButton) const;
    // The own hand: the rectangle of the seat's tiles and tile n's centre
    // (n = 0 the rightmost, where the drawn tile stands).
    QRect OwnHand() const;
    QPoint OwnTile(int n) const;
    // The operate bar and its places (pass, hu, gang, peng, chi).
    QRect OperateBar() const;
    QPoint OperateButton(int nPlace) const;
    // The seat plates (200 x 50, 50 x 200 for the side seats) beside the four
    // relative seats (3 the own), centred on their text.
    QRect SeatPlate(int nSeat) const;
    // Where a plate's text of that width lies (16 deep, along the seat; the
    // stand-in's names of two characters are 32 wide).
    QRect PlateText(int nSeat, int nTextWidth = kNameWidth) const;
    QRect SeatRect(int nSeat) const;
    // The centre of the banker's die nDie (0 or 1, 40 x 40) beside the
    // banker's relative seat.
    QPoint BankerDie(int nSeat, int nDie) const;
    // A seat's ready icon (76 x 32).
    QRect ReadyIcon(int nSeat) const;
    // Where a seat's wind marker and its win effect are centred, and its
    // ready icon too where that keeps clear of the rest.
    QPoint Marker(int nSeat) const;
    // The tile areas nothing of a seat may cover: the hands, the walls, the
    // discards, the flowers, the current tiles and the centre.
    std::vector<QRect> TileAreas() const;
    // The stake display's silver icon (21 x 12), right of the clock.
    QRect StakeIcon() const;
    // The turn clock's face (65 x 65), left in the centre rectangle, and the
    // rest of that rectangle right of it, where the stake display keeps.
    QRect ClockFace() const;
    QRect InfoArea() const;
    // The same table after a splitter drag left it nWidth wide.
    TableLayout WithTableWidth(int nWidth) const;

    static constexpr int kOperatePaneHeight = 36;
    static constexpr int kAdvertPaneHeight = 138;
    static constexpr int kPlayerListHeight = 4 * 32 + 72;
    static constexpr int kListRowHeight = 32;
    // The report list's header line in the program's default font.
    static constexpr int kListHeaderHeight = 20;
    static constexpr int kInputHeight = 20;
    static constexpr int kDieSize = 40;
    static constexpr int kNameWidth = 32;
    static constexpr int kPlateFont = 16;
    // What the table keeps between a seat's picture and the pane's edges or
    // the tiles.
    static constexpr int kItemGap = 2;
    static constexpr int kPassPlace = 0, kHuPlace = 1, kGangPlace = 2, kPengPlace = 3, kChiPlace = 4;

private:
    QPoint Table(int x, int y) const { return QPoint(m_window.x() + x, m_window.y() + y); }
    int TableWidth() const;
    QRect CentreRect() const;
    QRect WallSide(int nSeat) const;
    QRect DiscardArea(int nSeat) const;
    QRect FlowerArea(int nSeat) const;
    QRect CurrentTile(int nSeat) const;
    // wanted moved by the table's own placement rule to lie inside the pane
    // and clear of the tile areas and the extra rectangles, each by kItemGap.
    QRect KeepOnTable(QRect wanted, const std::vector<QRect> &extra = {}) const;
    int Height() const { return m_window.height(); }
    int ColumnLeft() const;

    QRect m_window;
    int m_nTableWidth = -1;  // -1: the pane's share of the window
    SkinLayout m_skin;
    OperateBarLook m_bar;
};
