// The classic table view: its buttons, layout, look-on request and timers,
// and one dealt table drawn through it from the generated window skin,
// checked against the skin's own pictures at the tiles, the wall, the
// clock, the dice and the banker mark. The picture is kept in
// MJ_ARTIFACT_DIR.
#include "mahjong/rules/CMainGameRule.h"
#include "mahjong/rules/testing/FakeRuleHost.h"
#include "mahjong/testing/ClassicTestGame.h"
#include "mahjong/testing/FakeMainTableView.h"
#include "platform/GbkText.h"
#include "shell/CMJGameTableView.h"
#include "shell/CMainSeatPanel.h"
#include "shell/ShellText.h"
#include "shell/testing/FakeClassicViewApp.h"
#include "shell/testing/FakeSeatPanelHost.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>

#include <cstdlib>
#include <filesystem>

namespace {

// The trailing slash is needed because file names are appended directly.
const std::string kSkinDir = std::string(MJ_ASSET_DIR) + "skins/skin1/";

// Opens the rule's state words to the tests, so a value such as the banker's chair can be set
// without playing a hand up to it.
class ClassicRule : public CMainGameRule {
public:
    using CMainGameRule::CMainGameRule;
    void SetWord(size_t nWord, int32_t nValue) { GetTableStateStorage()[nWord] = nValue; }
};

// Keeps the extra command numbers in a list of their own, apart from the calls that the base class
// logs in m_calls.
class ExtraHookGame : public ClassicTestGame {
public:
    using ClassicTestGame::ClassicTestGame;
    void OnExtraCommand(int32_t nHook) override { m_extra.push_back(nHook); }
    std::vector<int32_t> m_extra;
};

// Joins a real rule, seat panel, game and view to fake hosts. The members are declared in order of
// dependence: m_view comes last, so it is destroyed first, while the application, game and seats
// it works with still exist.
class ClassicTableViewTest : public ::testing::Test {
protected:
    ClassicTableViewTest()
    {
        // The rule host and the view get the same size, so positions reported by the game can be
        // used as pixel positions in the view's picture.
        m_ruleHost.m_nTableWidth = kWidth;
        m_ruleHost.m_nTableHeight = kHeight;
        m_app.m_pGame = &m_game;
        m_app.m_pSeats = &m_seats;
        m_app.m_pRule = &m_rule;
        m_app.m_strSkinDir = kSkinDir;
        m_panelHost.m_pRule = &m_rule;
        m_panelHost.m_bitmaps["MJ_ZHUANG"] = QPixmap(QString::fromStdString(kSkinDir + "MJ_ZHUANG.bmp"));
        // Chairs 0 to 3 get the user ids 100 to 103 and the names p0 to p3.
        for (int32_t nChair = 0; nChair < 4; ++nChair) {
            UserRecord &record = m_panelHost.m_records[static_cast<size_t>(nChair)];
            record.nUserId = 100 + nChair;
            WriteTextField(record.szName, "p" + std::to_string(nChair));
        }
        // The seat panel takes its rectangles from the game, so captions and tiles are placed by
        // the same geometry.
        for (int32_t nSeat = 0; nSeat < 4; ++nSeat)
            m_panelHost.m_seatRects[static_cast<size_t>(nSeat)] = m_game.GetClassicSeatRect(nSeat);
        m_seats.SetViewMode(1);
        // An empty sleep lets any step that waits through it return at once.
        m_game.SetClassicSleep([](uint32_t) {});
        m_view.resize(kWidth, kHeight);
        m_view.show();
        // This runs after the application has been given its game, seats, rule and skin directory
        // above.
        m_view.OnInitialUpdate();
    }
    QPushButton *Button(uint32_t dwId) { return m_view.GetButton(dwId); }

    static constexpr int kWidth = 995;
    static constexpr int kHeight = 760;
    FakeRuleHost m_ruleHost;
    ClassicRule m_rule {m_ruleHost};
    FakeSeatPanelHost m_panelHost;
    CMainSeatPanel m_seats {m_ruleHost, &m_panelHost};
    ExtraHookGame m_game {m_ruleHost, &m_rule};
    FakeClassicViewApp m_app;
    CMJGameTableView m_view {m_app};
};

// Every pixel of the source rectangle that is not the transparent colour
// shows on the image at (x, y) + its offset; returns how many were checked.
int ExpectPicture(const QImage &image, int x, int y, const QPixmap &source, const QRect &from, QRgb key)
{
    const QImage picture = source.toImage().convertToFormat(QImage::Format_RGB32);
    int nChecked = 0;
    int nWrong = 0;
    for (int sy = from.top(); sy <= from.bottom(); ++sy) {
        for (int sx = from.left(); sx <= from.right(); ++sx) {
            // The alpha byte is forced to opaque here and on the drawn pixel below, so only the
            // colours are compared and the key, itself opaque, can match.
            const QRgb rgb = picture.pixel(sx, sy) | 0xFF000000;
            if (rgb == key)
                continue;
            ++nChecked;
            // The source offset is taken off again: with from.left() at 8, source column 8 is
            // compared with column x of the image.
            if ((image.pixel(x + sx - from.left(), y + sy - from.top()) | 0xFF000000) != rgb)
                ++nWrong;
        }
    }
    // Wrong pixels are counted and reported once, not as one failure for each pixel.
    EXPECT_EQ(nWrong, 0);
    // Callers put a lower bound on this count, because a rectangle holding nothing but the
    // transparent colour would otherwise pass without comparing a pixel.
    return nChecked;
}

// Reads the picture from disk again, so the drawing is compared with the skin file itself and not
// with a copy held by the view.
QPixmap Skin(const char *pszName)
{
    return QPixmap(QString::fromStdString(kSkinDir + pszName + ".bmp"));
}

// Two pictures are taken of one table, before and after the dice are drawn. The clock is checked
// on the first and the other items on the second.
TEST_F(ClassicTableViewTest, DealtTableIsDrawnFromTheSkinsPictures)
{
    // The transparent colour depends on the picture: blue for tiles and dice, green for the clock
    // and its digits, magenta for the banker mark.
    constexpr QRgb kBlue = 0xFF0000FF;
    constexpr QRgb kGreen = 0xFF00FF00;
    constexpr QRgb kMagenta = 0xFFFF00FF;
    m_ruleHost.m_nMyChair = 0;
    m_rule.SetWord(CGameRule::kStateBankerChair, 0);
    m_rule.SetOptions(CGameRule::kOptionHandRunning);
    m_game.ResetScene();
    m_game.ShowDealtHands();
    // The fourteen own tiles get the faces 0, 4, 8 up to 52, so position 5 holds face 20. This
    // follows the dealing, which sets up the tiles being changed.
    for (int32_t i = 0; i <= 13; ++i)
        m_game.GetHandTile(CMJGameBase::kOwnSeat, i)->nFace = 4 * i;
    m_game.GetClock() = {1, 1, 12, 1, CMJGameBase::kPointToOwnSeat, 0, 4, 4, 24, 25, 0, 0, {}};
    m_seats.LoadSeats();
    m_seats.SetBanker(0, 1);

    m_view.RedrawOffscreen();
    // This copy has to be taken now, because DrawDiceFrame paints into the same offscreen picture.
    const QImage table = m_view.GetOffscreen().toImage().convertToFormat(QImage::Format_RGB32);
    // The dice are drawn over the centre panel, the clock included.
    m_game.DrawDiceFrame(3, 4, 8);
    const QImage image = m_view.GetOffscreen().toImage().convertToFormat(QImage::Format_RGB32);
    if (const char *pszDir = std::getenv("MJ_ARTIFACT_DIR"))
        image.save(QString::fromStdString(std::string(pszDir) + "/classic-table-dice.png"));
    if (const char *pszDir = std::getenv("MJ_ARTIFACT_DIR"))
        table.save(QString::fromStdString(std::string(pszDir) + "/classic-table.png"));

    // Own tile at position 5: face 20, strip cell 2 of the large faces.
    const engine::Rect own = m_game.GetClassicSeatRect(CMJGameBase::kOwnSeat);
    const MJTile &tile = *m_game.GetHandTile(CMJGameBase::kOwnSeat, 5);
    const int nColumn = m_game.GetImageColumn(20);
    // Tile positions are relative to the seat's rectangle, so its corner is added. Column 2 of the
    // strip starts at 42 * 2 = 84, and over 500 of the cell's 2520 pixels must be visible ones.
    EXPECT_GT(ExpectPicture(image, own.nLeft + tile.nX, own.nTop + tile.nY, Skin("MJ_LARGE1"),
                            QRect(42 * nColumn, 0, 42, 60), kBlue),
              500);
    // The last wall stack of the top side (its lower record is drawn over the upper).
    const MJTile &wall = *m_game.GetWallTile(m_game.GetWallStart(1) + 2 * 16 + 1);
    // Each stack takes two records, so 2 * 16 + 1 = 33 is the second record of the seventeenth
    // stack, counted from the start of that side.
    const engine::Rect wallRect = m_game.GetWallTileRect(wall);
    EXPECT_GT(ExpectPicture(image, wallRect.nLeft, wallRect.nTop, Skin("MJ_SMALLBACK1"), QRect(0, 0, 17, 26), kBlue),
              100);
    // The clock's face below its hand, the hand at the own seat and "12".
    const engine::Rect clock = m_game.GetClockRect();
    EXPECT_GT(ExpectPicture(table, clock.nLeft, clock.nTop + 61, Skin("CLOCK"), QRect(0, 61, 65, 4), kGreen), 0);
    // Digits are 8 pixels wide in the strip, so 1 starts at 8 and 2 at 16. On the clock they stand
    // 9 pixels apart, at 24 and 33.
    EXPECT_GT(ExpectPicture(table, clock.nLeft + 24, clock.nTop + 25, Skin("CLOCK_DIGIT"), QRect(8, 0, 8, 17), kGreen),
              0);
    EXPECT_GT(ExpectPicture(table, clock.nLeft + 33, clock.nTop + 25, Skin("CLOCK_DIGIT"), QRect(16, 0, 8, 17), kGreen),
              0);
    // Dice: frame 8 of die 3 and, 106 to the right, of the second die 4.
    const engine::Rect dice = m_game.GetDiceRect();
    // Frames lie side by side, 106 pixels wide, so frame 8 starts at 848.
    EXPECT_GT(ExpectPicture(image, dice.nLeft, dice.nTop, Skin("DICE3"), QRect(106 * 8, 0, 106, 99), kBlue), 1000);
    // The second die has pictures of its own: its 4 is found in DICE10, not in DICE4.
    EXPECT_GT(
        ExpectPicture(image, dice.nLeft + 106, dice.nTop, Skin("DICE10"), QRect(106 * 8, 0, 106, 99), kBlue), 1000);
    // The banker mark beside the own seat's caption.
    engine::Rect caption;
    // The mark's position is relative to the caption, so the caption's rectangle is fetched first
    // and added below.
    m_seats.GetCaptionRect(CMJGameBase::kOwnSeat, caption);
    const CSeatPanel::SeatRecord &seat = *m_seats.GetSeat(CMJGameBase::kOwnSeat);
    EXPECT_GT(ExpectPicture(image, caption.nLeft + seat.nBankerX, caption.nTop + seat.nBankerY, Skin("MJ_ZHUANG"),
                            QRect(0, 0, 24, 24), kMagenta),
              100);
}

// Clicks go through the real buttons and are followed to the calls logged by the fake application
// and the game.
TEST_F(ClassicTableViewTest, ButtonsReachTheGamesCommands)
{
    m_app.m_bEnteredAsPlayer = false;
    m_view.OnGameStart();
    EXPECT_TRUE(m_view.IsStartButtonVisible());
    Button(CMJGameTableView::kIdStart)->click();
    // The order matters here: the ready call comes before the started call.
    EXPECT_EQ(m_app.m_calls, std::vector<std::string>({"ready", "started"}));
    EXPECT_FALSE(m_view.IsStartButtonVisible());

    m_game.GetClock().nPointTo = 2;
    Button(CMJGameTableView::kIdPass)->click();
    EXPECT_EQ(m_game.m_calls.back(), "229005");
    Button(CMJGameTableView::kIdPeng)->click();
    EXPECT_EQ(m_game.m_calls.back(), "execute peng");
    // Five command ids are sent but just three hooks are recorded, so two of these ids must not
    // reach OnExtraCommand.
    for (uint32_t dwId = 1815; dwId <= 1819; ++dwId)
        m_view.OnCommand(dwId);
    EXPECT_EQ(m_game.m_extra, std::vector<int32_t>({1, 2, 3}));
}

// The first click begins the choice and changes the caption, and the second takes it back and
// restores the caption. A used tile in the own hand and a clock pointing to the own seat are set
// up first.
TEST_F(ClassicTableViewTest, GangButtonTextSwitchesWithTheOwnGangChoice)
{
    MJTile &drawn = *m_game.GetHandTile(CMJGameBase::kOwnSeat, 0);
    drawn.bUsed = 1;
    drawn.bInHand = 1;
    m_game.GetClock().nPointTo = CMJGameBase::kPointToOwnSeat;
    Button(CMJGameTableView::kIdGang)->click();
    EXPECT_EQ(Button(CMJGameTableView::kIdGang)->text(), QString::fromUtf8(u8"消"));
    Button(CMJGameTableView::kIdGang)->click();
    EXPECT_EQ(Button(CMJGameTableView::kIdGang)->text(), QString::fromUtf8(u8"杠"));
}

TEST_F(ClassicTableViewTest, ButtonsAreLaidOutAlongTheBottomAndTheBufferFollowsTheSize)
{
    m_app.m_bitmaps["TableCloth"] = QPixmap();  // no cloth: the default colour shows
    // Loaded again because the fixture has already started the view with the earlier cloth.
    m_view.LoadSkinBitmaps();
    m_view.resize(800, 600);
    // Resizing only marks the buffer as out of date. It takes its new size in RedrawOffscreen.
    EXPECT_TRUE(m_view.IsOffscreenStale());
    // The look-on button sits on the bottom edge, 600 - 24 = 576. The start button is centred
    // across, (800 - 80) / 2 = 360.
    EXPECT_EQ(Button(CMJGameTableView::kIdLookOn)->geometry(), QRect(0, 576, 70, 24));
    EXPECT_EQ(Button(CMJGameTableView::kIdStart)->geometry(), QRect(360, 440, 80, 30));
    m_view.RedrawOffscreen();
    EXPECT_FALSE(m_view.IsOffscreenStale());
    EXPECT_EQ(m_view.GetOffscreen().size(), QSize(800, 600));
    EXPECT_EQ(m_view.GetOffscreen().toImage().pixelColor(400, 300), QColor(0, 0x40, 0));
}

TEST_F(ClassicTableViewTest, LookOnRequestAsksOnceAndTimerSevenEnablesItAgain)
{
    m_app.m_bLookOn = true;
    m_app.m_nMyChair = 2;
    m_view.OnLookOnRequest();
    EXPECT_TRUE(m_app.m_calls.empty());  // no hand runs

    // The same request is now made with a hand running, through the button.
    m_app.m_bRunning = true;
    m_view.OnGameStart();
    EXPECT_FALSE(Button(CMJGameTableView::kIdLookOn)->isHidden());
    Button(CMJGameTableView::kIdLookOn)->click();
    EXPECT_EQ(m_app.m_calls, std::vector<std::string>({"221050"}));
    EXPECT_EQ(m_app.m_sounds, (std::vector<std::pair<int32_t, uint32_t>> {{29010, 5}}));
    // The button stays disabled after one request, which keeps it from being repeated until timer
    // 7 fires.
    EXPECT_FALSE(Button(CMJGameTableView::kIdLookOn)->isEnabled());
    ASSERT_EQ(m_app.m_chat.size(), 1u);
    EXPECT_EQ(m_app.m_chat[0], platform::Gbk(u8" <c=2906200>请求player2给我看牌\r\n"));

    // The handler is called directly, so the test does not wait for the real timer.
    m_view.OnTimer(7);
    EXPECT_TRUE(Button(CMJGameTableView::kIdLookOn)->isEnabled());
}

}  // namespace
