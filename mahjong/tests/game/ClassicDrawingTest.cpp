// The classic drawing's rules, on plain-coloured skin bitmaps so that a
// pixel tells which bitmap (and which strip cell) was drawn there; the
// wall geometry; the blocking dice and deal with a recording pause.
#include "mahjong/rules/CMainGameRule.h"
#include "mahjong/rules/testing/FakeRuleHost.h"
#include "mahjong/testing/ClassicTestGame.h"
#include "mahjong/testing/FakeClassicTableHost.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

// Each test sets up table state, draws or deals through the game object, and then reads back
// pixels, recorded calls, sounds or pauses. Table drawing goes into a fresh image made by the
// fixture's Draw, while dice frames land on the fake classic host's own screen. The skin colours
// identify the bitmap that reached a pixel. The rule subclass lets a test write state words and
// choose the own hand's snapshot, and the replaced sleep records each pause instead of waiting.
class DrawingRule : public CMainGameRule {
public:
    using CMainGameRule::CMainGameRule;
    void SetWord(size_t nWord, int32_t nValue) { GetTableStateStorage()[nWord] = nValue; }
    int32_t GetHandTileCount(int32_t) const override { return m_nCount; }
    int32_t GetOwnHandTiles(std::span<int32_t, kHandWords> out) const override
    {
        // Every word is filled whatever m_nCount says, and a filler's face is its own index: with
        // m_faces {4, 5, 152} the list reads 4, 5, 152, 3, 4 and so on.
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = i < m_faces.size() ? m_faces[i] : static_cast<int32_t>(i);
        return m_nCount;
    }
    int32_t m_nCount = 0;
    // Faces the own hand list starts with; the rest count up from there.
    std::vector<int32_t> m_faces;
};

// A strip whose cell c has the colour (c, 100, 200) with a one-pixel key
// border, or a single image of one colour.
QPixmap Strip(int w, int h, int nCells)
{
    QImage image(w * nCells, h, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 255));
    QPainter painter(&image);
    // Each cell is filled one pixel in from its edges, so the blue stays as its border. At width
    // 42, cell 5 starts at x 210 and is coloured from 211 to 250; a sample must avoid the
    // outermost pixels.
    for (int c = 0; c < nCells; ++c)
        painter.fillRect(c * w + 1, 1, w - 2, h - 2, QColor(c, 100, 200));
    return QPixmap::fromImage(image);
}
QPixmap Single(int w, int h, const QColor &color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return QPixmap::fromImage(image);
}

// Strip cells all have green 100 and blue 200, so neither of these colours can be mistaken for a
// tile face.
const QColor kHuBack(200, 0, 0);
const QColor kJoker(250, 250, 0);

class ClassicDrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_classic.m_bitmaps["MJ_LARGE1"] = Strip(42, 60, 47);
        m_classic.m_bitmaps["MJ_LARGE2"] = Strip(42, 60, 47);
        m_classic.m_bitmaps["MJ_HU"] = Single(42, 60, kHuBack);
        m_classic.m_bitmaps["MJ_JOKER"] = Single(42, 60, kJoker);
        m_classic.m_bitmaps["MJ_SIDE1"] = Single(26, 37, QColor(10, 20, 30));
        // Red is ten times the bitmap's number, so a dice pixel names its image: 30 is DICE3 and
        // 110 is DICE11.
        for (int k = 1; k <= 12; ++k)
            m_classic.m_bitmaps["DICE" + std::to_string(k)] = Single(106 * 9, 99, QColor(k * 10, 0, 0));
        m_game.SetClassicHost(&m_classic);
        // Pauses are collected in order and return at once, so the blocking animations finish
        // immediately and their timing can be compared exactly.
        m_game.SetClassicSleep([this](uint32_t dwMs) { m_pauses.push_back(dwMs); });
        m_game.LoadSkinBitmaps();
        m_game.ResetScene();
    }
    QImage Draw()
    {
        // A new black image for each call keeps earlier drawing out of the result; a pixel nothing
        // painted reads black, which the three-chair test relies on.
        QImage image(m_host.m_nTableWidth, m_host.m_nTableHeight, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        m_game.DrawTable(painter);
        return image;
    }
    static QColor Cell(int c) { return QColor(c, 100, 200); }

    FakeRuleHost m_host;
    // Declaration order matters here: the rule is built on m_host, and the game further down takes
    // both m_host and the rule.
    DrawingRule m_rule {m_host};
    FakeClassicTableHost m_classic;
    ClassicTestGame m_game {m_host, &m_rule};
    std::vector<uint32_t> m_pauses;
};

TEST_F(ClassicDrawingTest, WallStackCountsFollowTheTileAndSideCounts)
{
    struct Case {
        int32_t nTiles;
        int32_t nSides;
        std::array<int32_t, 4> counts;
    };
    class Tiles : public ClassicTestGame {
    public:
        using ClassicTestGame::ClassicTestGame;
        int32_t GetTileFaceCount() const override { return m_nTiles; }
        int32_t m_nTiles = 136;
    };
    // A stack is two tiles, so the counts add up to half the tiles: 138 gives 69 = 18 + 17 + 17 +
    // 17. With four sides the extra stacks go to entries 0, 2 and 1 in turn; with three sides
    // entry 2 stays empty and the extras go to 0, then 3.
    const Case cases[] = {
        {136, 4, {17, 17, 17, 17}}, {138, 4, {18, 17, 17, 17}}, {140, 4, {18, 17, 18, 17}},
        {142, 4, {18, 18, 18, 17}}, {108, 3, {18, 18, 0, 18}},  {110, 3, {19, 18, 0, 18}},
        {112, 3, {19, 18, 0, 19}},
    };
    Tiles game(m_host, &m_rule);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nTiles);
        game.m_nTiles = c.nTiles;
        game.SetSeatCount2(c.nSides);
        std::array<int32_t, 4> counts {};
        game.GetWallStackCounts(counts);
        EXPECT_EQ(counts, c.counts);
    }
}

TEST_F(ClassicDrawingTest, WallStartsFollowTheOwnChairsWallOrder)
{
    class Tiles : public ClassicTestGame {
    public:
        using ClassicTestGame::ClassicTestGame;
        int32_t GetTileFaceCount() const override { return 140; }  // 18, 17, 18, 17
    };
    Tiles game(m_host, &m_rule);
    // Own chair 0: left, top, right, own. Own chair 2: right, own, left, top.
    m_host.m_nMyChair = 0;
    // Starts count tiles, not stacks: 18 stacks put the next wall at 36, 17 more at 36 + 34 = 70,
    // and 18 more at 70 + 36 = 106.
    EXPECT_EQ(game.GetWallStart(0), 0);
    EXPECT_EQ(game.GetWallStart(1), 36);
    EXPECT_EQ(game.GetWallStart(2), 70);
    EXPECT_EQ(game.GetWallStart(3), 106);
    EXPECT_EQ(game.GetWallStacks(0), 18);
    m_host.m_nMyChair = 2;
    // The same four offsets now begin at wall 2, so the longer walls move with the own chair: wall
    // 3 comes second and has 17 stacks.
    EXPECT_EQ(game.GetWallStart(2), 0);
    EXPECT_EQ(game.GetWallStart(3), 36);
    EXPECT_EQ(game.GetWallStart(0), 70);
    EXPECT_EQ(game.GetWallStart(1), 106);
    EXPECT_EQ(game.GetWallStacks(3), 17);
}

TEST_F(ClassicDrawingTest, CurrentTileWithBackShowsTheSingleBackWhateverItsFace)
{
    MJTile &tile = *m_game.GetCurrentTile(2);
    tile.bUsed = 1;
    tile.nFace = 5;
    const engine::Rect rect = m_game.GetCurrentTileRect(2);
    // The sample lies well inside the 42 by 60 image, clear of the strip cell's border.
    EXPECT_EQ(Draw().pixelColor(rect.nLeft + 20, rect.nTop + 30), Cell(5));
    tile.bBack = 1;
    EXPECT_EQ(Draw().pixelColor(rect.nLeft + 20, rect.nTop + 30), kHuBack);
}

TEST_F(ClassicDrawingTest, ThreeChairTableNeverDrawsTheTopSeat)
{
    m_game.GetHandTile(1, 3)->bUsed = 1;
    const engine::Rect area = m_game.GetClassicSeatRect(1);
    const MJTile &tile = *m_game.GetHandTile(1, 3);
    // The position is taken while four seats are set, so both samples look at the same place; the
    // tile stays marked used, and only the seat count changes.
    const int x = area.nLeft + tile.nX + 10;
    const int y = area.nTop + tile.nY + 10;
    EXPECT_EQ(Draw().pixelColor(x, y), QColor(10, 20, 30));
    m_game.SetSeatCount(3);
    EXPECT_EQ(Draw().pixelColor(x, y), QColor(Qt::black));
}

TEST_F(ClassicDrawingTest, DraggedTileIsDrawnAboveEveryOtherOwnTile)
{
    // Position 4 is dragged over position 3's place; positions are drawn
    // from 17 down to 0, so without the rule position 3 would cover it.
    for (int32_t i = 1; i <= 13; ++i) {
        MJTile &tile = *m_game.GetHandTile(CMJGameBase::kOwnSeat, i);
        tile.bUsed = 1;
        tile.nFace = i;
    }
    MJTile &dragged = *m_game.GetHandTile(CMJGameBase::kOwnSeat, 4);
    dragged.bDragged = 1;
    dragged.bRaised = 1;
    // Both tiles now cover the sampled pixel, so its colour tells which was painted last. Faces
    // equal positions here, making the dragged tile cell 4 and the one beneath it cell 3.
    dragged.nX = m_game.GetHandTile(CMJGameBase::kOwnSeat, 3)->nX;
    const engine::Rect area = m_game.GetClassicSeatRect(CMJGameBase::kOwnSeat);
    const QImage image = Draw();
    EXPECT_EQ(image.pixelColor(area.nLeft + dragged.nX + 20, area.nTop + 30), Cell(4));
    // Unraised tiles stand at nY 10; a highlighted tile shows the joker image.
    m_game.GetHandTile(CMJGameBase::kOwnSeat, 6)->bHighlight = 1;
    const MJTile &six = *m_game.GetHandTile(CMJGameBase::kOwnSeat, 6);
    EXPECT_EQ(Draw().pixelColor(area.nLeft + six.nX + 20, area.nTop + 40), kJoker);
}

TEST_F(ClassicDrawingTest, CaptionsAreDrawnOnlyWhileAHandRuns)
{
    m_host.m_seatNames[0] = "abc";
    const engine::Rect info = m_game.GetInfoRect();
    // Only pure yellow counts, and the right and bottom edges are excluded. The total depends on
    // the font, so the test asks just for zero or more than zero.
    auto yellowPixels = [&](const QImage &image) {
        int n = 0;
        for (int y = info.nTop; y < info.nBottom; ++y)
            for (int x = info.nLeft; x < info.nRight; ++x)
                n += image.pixelColor(x, y) == QColor(255, 255, 0) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(yellowPixels(Draw()), 0);
    m_rule.SetOptions(CGameRule::kOptionHandRunning);
    EXPECT_GT(yellowPixels(Draw()), 0);
}

TEST_F(ClassicDrawingTest, DiceOutsideOneToSixDrawNothing)
{
    const engine::Rect rect = m_game.GetDiceRect();
    auto at = [&](int dx) { return m_classic.m_screen.pixelColor(rect.nLeft + dx, rect.nTop + 50); };
    // The second die uses the images after the first six: 5 shows DICE11, hence red 110, while the
    // first die's 3 shows DICE3.
    m_game.DrawDiceFrame(3, 5, 2);
    EXPECT_EQ(at(50), QColor(30, 0, 0));
    EXPECT_EQ(at(150), QColor(110, 0, 0));
    // The pair 7 and 0 matters most: DICE7 and DICE6 (0 + 6) both exist, so a check for a missing
    // bitmap would not stop them. The die values themselves must be range-checked.
    for (auto [nDie1, nDie2] : {std::pair {0, 7}, std::pair {-1, 12}, std::pair {7, 0}}) {
        // White wipes the previous dice, so the background colour read below has to come from this
        // call.
        m_classic.m_screen.fill(Qt::white);
        m_game.DrawDiceFrame(nDie1, nDie2, 2);
        EXPECT_EQ(at(50), QColor::fromRgba(FakeClassicTableHost::kBackground));
        EXPECT_EQ(at(150), QColor::fromRgba(FakeClassicTableHost::kBackground));
    }
}

TEST_F(ClassicDrawingTest, DiceAnimationShowsNineFramesSixtyMillisecondsApart)
{
    m_game.AnimateDice(1, 2);
    // Nine equal pauses, one per frame, make 540 ms in all; the sound is played once for the whole
    // animation, not per frame.
    EXPECT_EQ(m_pauses, std::vector<uint32_t>(9, 60));
    EXPECT_EQ(m_classic.m_copies.size(), 9u);
    EXPECT_EQ(m_host.m_sounds, (std::vector<std::pair<int32_t, uint32_t>> {{29101, 1}}));
}

TEST_F(ClassicDrawingTest, DealGoesRoundFromTheBankerWithSoundOrPause)
{
    m_host.m_nMyChair = 0;
    m_rule.SetWord(CGameRule::kStateBankerChair, 2);  // relative seat 1
    m_game.GetFlowerTile(0, 0)->bUsed = 1;
    m_game.ShowDealtHands();
    const int32_t nBanker = m_game.ChairToSeat(2);
    for (int32_t nSeat = 0; nSeat < 4; ++nSeat) {
        SCOPED_TRACE(nSeat);
        // Position 0 holds the extra tile, so the banker ends with fourteen, positions 0 to 13,
        // and the other seats with thirteen, 1 to 13.
        EXPECT_EQ(m_game.GetHandTile(nSeat, 0)->bUsed, nSeat == nBanker ? 1 : 0);
        EXPECT_EQ(m_game.GetHandTile(nSeat, 13)->bUsed, 1);
        EXPECT_EQ(m_game.GetHandTile(nSeat, 14)->bUsed, 0);
    }
    // The expected order is one 29102 for each of four rounds, then a single 29103 at the end.
    // With sound on, each of the four pauses is 300 ms.
    std::vector<std::pair<int32_t, uint32_t>> expected(4, {29102, 0});
    expected.emplace_back(29103, 0);
    EXPECT_EQ(m_host.m_sounds, expected);
    EXPECT_EQ(m_pauses, std::vector<uint32_t>(4, 300));
    std::vector<std::string> flowers;
    for (const std::string &call : m_game.m_calls)
        if (call.rfind("flowers", 0) == 0)
            flowers.push_back(call);
    // The flower calls must start at the banker's seat and follow GetNextSeat, not run from seat 0
    // upwards.
    int32_t nSeat = nBanker;
    for (int32_t i = 0; i < 4; ++i, nSeat = m_game.GetNextSeat(nSeat))
        EXPECT_EQ(flowers[static_cast<size_t>(i)], "flowers " + std::to_string(nSeat));

    m_host.m_sounds.clear();
    m_pauses.clear();
    m_classic.m_bSilent = true;
    m_game.ShowDealtHands();
    // With the host silent the deal waits 500 ms four times. Only those pauses are counted, so
    // other lengths would not fail the test.
    EXPECT_EQ(std::count(m_pauses.begin(), m_pauses.end(), 500u), 4);
}

TEST_F(ClassicDrawingTest, RestoredOwnHandNeverRunsPastItsPlaces)
{
    m_host.m_nMyChair = 0;
    // A count far beyond the row must be cut to the row limit: the hand ends at the last place,
    // and neither the drawn tile's place 0 nor place 18 is touched.
    m_rule.m_nCount = 1000;
    m_game.RestoreHands();
    EXPECT_EQ(m_game.GetLastHandTile(CMJGameBase::kOwnSeat), m_game.GetRowLimit18() - 1);
    EXPECT_EQ(m_game.GetHandTile(CMJGameBase::kOwnSeat, 0)->bUsed, 0);
    EXPECT_EQ(m_game.GetHandTile(CMJGameBase::kOwnSeat, 18)->bUsed, 0);

    m_rule.m_nCount = 13;
    m_game.SetOnlooker(true);
    // The rows are reset first so that tiles from the oversized restore cannot be taken for the
    // onlooker's thirteen.
    m_game.InitHandRows();
    m_game.RestoreHands();
    EXPECT_EQ(m_game.GetLastHandTile(CMJGameBase::kOwnSeat), 13);
    EXPECT_EQ(m_game.GetHandTile(CMJGameBase::kOwnSeat, 5)->nFace, kFaceHidden);
}

// A snapshot whose own hand holds a face of no tile leaves a seated
// player's hand, and every seat's drawn tile, as the last restore left them,
// with the refusal logged; an
// onlooker still gets hidden faces.
TEST_F(ClassicDrawingTest, RestoredOwnHandRefusesFacesOfNoTile)
{
    const auto ownFaces = [&] {
        std::vector<int32_t> faces;
        for (int32_t nPos = 0; nPos < 18; ++nPos) {
            const MJTile &t = *m_game.GetHandTile(CMJGameBase::kOwnSeat, nPos);
            if (t.bUsed != 0)
                faces.push_back(t.nFace);
        }
        return faces;
    };
    m_host.m_nMyChair = 0;
    m_rule.m_nCount = 13;
    m_game.RestoreHands();
    const std::vector<int32_t> before = ownFaces();
    // Without this check an empty hand would equal an empty hand in the loop, and the refusals
    // would prove nothing.
    ASSERT_EQ(before.size(), 13u);
    for (const int32_t nBad : {152, 200, -5, INT32_MAX, 1000, -2, 255, INT32_MIN}) {
        SCOPED_TRACE(nBad);
        m_game.m_calls.clear();
        // Two valid faces come before the bad one, so a restore that wrote tiles as it checked
        // them would already have changed the hand. The whole list has to be checked before
        // anything is stored.
        m_rule.m_faces = {4, 5, nBad};
        // Seat 1's drawn tile is set before each restore; a refusal that came only after the other
        // seats were cleared would lose it.
        m_game.GetHandTile(1, 0)->bUsed = 1;
        m_game.RestoreHands();
        EXPECT_EQ(ownFaces(), before);
        EXPECT_EQ(m_game.GetHandTile(1, 0)->bUsed, 1) << "another seat's drawn tile stays";
        EXPECT_EQ(m_game.m_calls,
                  (std::vector<std::string> {"log own hand snapshot refused: face " + std::to_string(nBad) +
                                             " is no tile"}));
    }
    // The snapshot still carries the last bad face, INT32_MIN. An onlooker's hand takes just the
    // count from it, so thirteen hidden tiles appear and nothing is logged.
    m_game.m_calls.clear();
    m_game.SetOnlooker(true);
    m_game.RestoreHands();
    EXPECT_EQ(ownFaces(), std::vector<int32_t>(13, kFaceHidden));
    EXPECT_TRUE(m_game.m_calls.empty());
}

}  // namespace
