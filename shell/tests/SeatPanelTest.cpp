/*
 * Drives a table's seat panel against fake rule and panel hosts and checks what it stores, reports
 * and paints for each seat. The fixture gives the panel host four player records, four seat
 * rectangles and a rule object. A test usually changes a record, the own chair or a setting, then
 * calls the panel, and LoadSeats must run before loaded names or voice folders can be read back.
 * Seats are numbered relative to the player's own chair, which is always seat 3. Results come from
 * the seat records, from the host's lists of shown seats and redrawn boxes, or from pixels of an
 * image.
 */
#include "mahjong/rules/CMainGameRule.h"
#include "mahjong/rules/testing/FakeRuleHost.h"
#include "platform/GbkText.h"
#include "platform/testing/TempDir.h"
#include "shell/CMainSeatPanel.h"
#include "shell/ShellText.h"
#include "shell/testing/FakeSeatPanelHost.h"

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <QPainter>
#include <cstring>

namespace {

// Lets a test choose the banker by writing the rule's table state directly, with no range check,
// so a chair off the table such as 7 can be stored too.
class BankerRule : public CMainGameRule {
public:
    explicit BankerRule(IRuleHost &host) : CMainGameRule(host) {}
    void SetBankerChair(int32_t nChair) { GetTableStateStorage()[kStateBankerChair] = nChair; }
};

// Member order matters: the rule and the panel take references to the hosts, so the hosts are
// declared first. The panel is already built when the constructor body fills m_host, so a test of
// start-up settings builds a panel of its own.
class SeatPanelTest : public ::testing::Test {
protected:
    SeatPanelTest()
    {
        const char *names[] = {"east", "south", "west", "north"};
        for (int32_t nChair = 0; nChair < 4; ++nChair) {
            UserRecord &record = m_host.m_records[static_cast<size_t>(nChair)];
            record.nUserId = 100 + nChair;
            // Chairs 0 and 2 get 0, chairs 1 and 3 get 1.
            record.nServerWord5 = nChair % 2;  // gender
            WriteTextField(record.szName, names[nChair]);
        }
        m_host.m_pRule = &m_rule;
        // Indexed by relative seat, as left, top, right, bottom: seat 0 is at the left edge, 1 at
        // the top, 2 at the right and 3 at the bottom.
        m_host.m_seatRects = {engine::Rect {10, 100, 59, 526}, engine::Rect {200, 10, 626, 59},
                              engine::Rect {900, 100, 949, 526}, engine::Rect {100, 600, 700, 680}};
    }

    std::string Caption(int32_t nSeat) const { return ReadTextField(m_panel.GetSeat(nSeat)->szCaption); }

    FakeRuleHost m_ruleHost;
    BankerRule m_rule {m_ruleHost};
    FakeSeatPanelHost m_host;
    CMainSeatPanel m_panel {m_ruleHost, &m_host};
};

TEST_F(SeatPanelTest, LoadSeatsFillsEachRelativeSeat)
{
    // With four chairs, seat s holds chair (own + 1 + s) % 4. For own chair 1, seat 0 holds chair
    // 2, seat 2 wraps to chair 0, and seat 3 is chair 1 itself.
    m_ruleHost.m_nMyChair = 1;
    m_panel.LoadSeats();
    const int32_t chairOfSeat[] = {2, 3, 0, 1};
    const char *names[] = {"west", "north", "east", "south"};
    for (int32_t nSeat = 0; nSeat < 4; ++nSeat) {
        SCOPED_TRACE(nSeat);
        const CSeatPanel::SeatRecord &seat = *m_panel.GetSeat(nSeat);
        EXPECT_EQ(seat.nChair, chairOfSeat[nSeat]);
        EXPECT_EQ(seat.nUserId, 100 + chairOfSeat[nSeat]);
        EXPECT_EQ(seat.nGender, chairOfSeat[nSeat] % 2);
        EXPECT_EQ(Caption(nSeat), names[nSeat]);
    }

    // A table of three never loads the top seat; an empty chair clears.
    CMainSeatPanel three {m_ruleHost, &m_host};
    // With three chairs and own chair 0, chair 1 goes to seat 0 and chair 2 to seat 2; at a table
    // of four, chair 2 would be at seat 1.
    three.SetChairCount(3);
    m_host.m_records[2].nUserId = 0;
    m_ruleHost.m_nMyChair = 0;
    three.LoadSeats();
    EXPECT_EQ(three.GetSeat(1)->nUserId, 0);
    EXPECT_EQ(ReadTextField(three.GetSeat(1)->szCaption), "");
    EXPECT_EQ(three.GetSeat(2)->nUserId, 0);  // chair 2, now empty
    EXPECT_EQ(three.GetSeat(2)->nChair, 2);
    EXPECT_EQ(three.GetSeat(0)->nUserId, 101);
}

TEST_F(SeatPanelTest, VoiceFolderFollowsGenderAndDialect)
{
    struct Row {
        int32_t nGender;
        int32_t bDialect;
        const char *folder;
    };
    // The folder's first digit is the gender, the second the dialect. Gender 2 has no digit pair
    // and gets the sound folder itself, whatever the dialect.
    const Row rows[] = {
        {0, 0, "/opt/mj/sound/00/"}, {0, 1, "/opt/mj/sound/01/"}, {1, 0, "/opt/mj/sound/10/"},
        {1, 1, "/opt/mj/sound/11/"}, {2, 1, "/opt/mj/sound/"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.folder);
        m_host.m_records[0].nServerWord5 = row.nGender;
        m_panel.LoadSeats();  // own chair 0: seat 3
        // Set after the load on purpose: the second row goes from dialect 0 to 1 here, so the
        // folder of a seat already loaded has to change as well.
        m_panel.SetDialect(row.bDialect);
        EXPECT_EQ(m_panel.GetSeat(3)->strVoiceDir, row.folder);
    }
}

TEST_F(SeatPanelTest, DialectComesFromTheGameIni)
{
    platform::testing::TempDir dir;
    // The ini value 2 gives dialect 1; a file without the key, as below, gives 0.
    m_host.m_strIniPath = dir.Write("game.ini", "[GAMESET]\r\nfangyan=2\r\n");
    CMainSeatPanel panel {m_ruleHost, &m_host};
    EXPECT_EQ(panel.GetDialect(), 1);
    panel.LoadSeats();
    EXPECT_EQ(panel.GetSeat(3)->strVoiceDir, "/opt/mj/sound/01/");

    m_host.m_strIniPath = dir.Write("other.ini", "[GAMESET]\r\nQuickCatch=1\r\n");
    EXPECT_EQ(CMainSeatPanel(m_ruleHost, &m_host).GetDialect(), 0);
}

TEST_F(SeatPanelTest, CaptionsAreCutWithoutSplittingACharacter)
{
    m_panel.SetViewMode(2);
    // Twenty two-byte characters: 30 bytes fit, the 16th character does not.
    std::string wide;
    for (int i = 0; i < 20; ++i)
        wide += platform::Utf8ToGbk("麻");
    m_panel.SetSeatText(3, wide);
    EXPECT_EQ(Caption(3), wide.substr(0, 30));
    // One byte plus fifteen two-byte characters is 31 bytes, the longest text the caption takes.
    // Without the leading byte only 30 are used, since half a character may not be stored.
    m_panel.SetSeatText(3, "a" + wide);
    EXPECT_EQ(Caption(3), "a" + wide.substr(0, 30));

    // The loaded name is bound the same way.
    std::memset(m_host.m_records[0].szName, 'x', sizeof(m_host.m_records[0].szName));  // no terminator
    m_panel.LoadSeats();
    EXPECT_EQ(Caption(3), std::string(31, 'x'));

    m_panel.SetSeatText(0, "0123456789");
    m_panel.SetSeatText(0, "abcde");
    EXPECT_EQ(Caption(0), "abcde");
    // An empty text must zero the whole field, not just its first byte, so nothing of "abcde"
    // stays behind.
    m_panel.SetSeatText(0, "");
    const char *caption = m_panel.GetSeat(0)->szCaption;
    EXPECT_TRUE(std::all_of(caption, caption + CSeatPanel::kCaptionBytes, [](char c) { return c == '\0'; }));
    m_panel.SetSeatText(7, "lost");
    // One entry for each SetSeatText on a real seat: two for seat 3, three for seat 0. Seat 7 does
    // not exist and adds none, nor does LoadSeats.
    EXPECT_EQ(m_host.m_shownSeats, (std::vector<int32_t> {3, 3, 0, 0, 0}));
}

TEST_F(SeatPanelTest, HandStartMarksTheBankerAndHighlightsAll)
{
    m_panel.SetViewMode(2);
    m_rule.SetBankerChair(2);
    m_ruleHost.m_nMyChair = 0;
    static_cast<IMainSeatPanel &>(m_panel).OnHandStart();
    for (int32_t nSeat = 0; nSeat < 4; ++nSeat) {
        EXPECT_EQ(m_panel.GetSeat(nSeat)->bHighlight, 1);
        // Banker chair 2 seen from own chair 0 is seat 1, as 0 + 1 + 1 = 2.
        EXPECT_EQ(m_panel.GetSeat(nSeat)->bBanker, nSeat == 1 ? 1 : 0);
    }
    // Each seat is shown once, although both its highlight and its banker mark are set.
    EXPECT_EQ(m_host.m_shownSeats, (std::vector<int32_t> {0, 1, 2, 3}));

    // Three chairs: the top seat is skipped; a chair off the table changes
    // nothing.
    m_host.m_shownSeats.clear();
    m_panel.SetChairCount(3);
    m_rule.SetBankerChair(7);
    m_panel.ResetForHand();
    EXPECT_EQ(m_host.m_shownSeats, (std::vector<int32_t> {0, 2, 3}));
    // Seat 1 carried the mark from the hand before, so it must be cleared even though that seat is
    // no longer shown.
    for (int32_t nSeat = 0; nSeat < 4; ++nSeat)
        EXPECT_EQ(m_panel.GetSeat(nSeat)->bBanker, 0);
    m_panel.SetAllHighlight(0);
    m_panel.HighlightChair(-1);
    IMainSeatPanel &pushHooks = m_panel;
    pushHooks.MarkReady(2);
    EXPECT_EQ(m_panel.GetSeat(2)->bHighlight, 1);
    EXPECT_EQ(m_panel.GetSeat(0)->bHighlight, 0);
}

TEST_F(SeatPanelTest, CaptionBoxLiesAgainstTheSeatRectangle)
{
    struct Row {
        int32_t nSeat;
        engine::Rect rect;
    };
    // Each box is 24 by 250, touches the seat's inner edge and is centred along it. Seat 0 spans y
    // 100 to 526, middle 313, so its box runs from 188 to 438 and starts at x 59.
    const Row rows[] = {
        {0, {59, 188, 83, 438}},
        {1, {288, 59, 538, 83}},
        {2, {876, 188, 900, 438}},
        {3, {275, 576, 525, 600}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.nSeat);
        engine::Rect rect;
        m_panel.GetCaptionRect(row.nSeat, rect);
        EXPECT_EQ(rect, row.rect);
    }
    engine::Rect untouched {1, 2, 3, 4};
    m_panel.GetCaptionRect(4, untouched);
    EXPECT_EQ(untouched, (engine::Rect {1, 2, 3, 4}));

    // The classic view repaints the caption box.
    m_panel.SetViewMode(1);
    m_panel.SetSeatText(2, "x");
    ASSERT_EQ(m_host.m_redrawn.size(), 1u);
    EXPECT_EQ(m_host.m_redrawn[0], rows[2].rect);
}

TEST_F(SeatPanelTest, ClassicDrawingShowsHighlightAndBankerMark)
{
    // A banker mark of 10 x 10 green on a magenta frame.
    QImage mark(12, 12, QImage::Format_RGB32);
    mark.fill(QColor(255, 0, 255));
    for (int y = 1; y < 11; ++y)
        for (int x = 1; x < 11; ++x)
            mark.setPixelColor(x, y, QColor(0, 200, 0));
    // The host must hold the bitmap before LoadBankerBitmap asks for it.
    m_host.m_bitmaps[CSeatPanel::kBankerBitmap] = QPixmap::fromImage(mark);
    m_panel.LoadBankerBitmap();
    m_panel.SetViewMode(1);
    m_panel.SetSeatText(3, "WWWW");
    m_panel.SetSeatText(1, "WWWW");
    m_panel.SetAllHighlight(0);
    m_panel.HighlightChair(0);  // own seat
    m_panel.SetBanker(0, 1);

    QImage image(1000, 700, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        m_panel.DrawAllSeats(painter);
    }
    // Counts exact colour matches, with the right and bottom edges left out.
    const auto count = [&image](const engine::Rect &box, QRgb colour) {
        int n = 0;
        for (int y = box.nTop; y < box.nBottom; ++y)
            for (int x = box.nLeft; x < box.nRight; ++x)
                n += image.pixel(x, y) == colour ? 1 : 0;
        return n;
    };
    engine::Rect own;
    m_panel.GetCaptionRect(3, own);
    engine::Rect top;
    m_panel.GetCaptionRect(1, top);
    // Highlighted text is yellow, other text white. The number of glyph pixels depends on the
    // font, so only their presence is checked.
    EXPECT_GT(count(own, qRgb(255, 255, 0)), 0);
    EXPECT_EQ(count(own, qRgb(255, 255, 255)), 0);
    EXPECT_EQ(count(own, qRgb(0, 200, 0)), 100);
    // The magenta frame is transparent: only the 100 green pixels of the mark are painted.
    EXPECT_EQ(count(own, qRgb(255, 0, 255)), 0);
    EXPECT_GT(count(top, qRgb(255, 255, 255)), 0);
    EXPECT_EQ(count(top, qRgb(0, 200, 0)), 0);
    // The mark sits just before the text.
    const CSeatPanel::SeatRecord &seat = *m_panel.GetSeat(3);
    // 12 is the mark's width and 6 the gap: a caption at x 380 would put the mark at 362.
    EXPECT_EQ(seat.nBankerX, seat.nCaptionX - 12 - 6);
    EXPECT_EQ(seat.strDrawnCaption, "WWWW");
}

}  // namespace

namespace {

// The generic layer's voices: sets picked at random from the sound folder.
class GenericPanelTest : public SeatPanelTest {};

TEST_F(GenericPanelTest, RandomVoiceSetsDifferPerSeatOfOneGender)
{
    platform::testing::TempDir dir;
    m_host.m_strProgramDir = dir.GetPath();
    CSeatPanel panel {m_ruleHost, &m_host};
    for (int32_t nChair = 0; nChair < 4; ++nChair)
        m_host.m_records[static_cast<size_t>(nChair)].nServerWord5 = nChair == 3 ? 2 : 0;
    m_host.m_records[0].nServerWord5 = 1;
    // No sets: the folders stay as they were.
    panel.LoadSeats();
    EXPECT_EQ(panel.GetSeat(3)->strVoiceDir, "");

    for (const char *pszSet : {"00", "0b", "10", "x0"})
        std::filesystem::create_directories(dir.GetPath() + "sound/" + pszSet);
    dir.Write("sound/0file", "");
    // Sets are grouped by a first character of '0' or '1'. "x0" matches neither, and "0file" is
    // left out because it is a plain file.
    const auto sets = CSeatPanel::ListSoundSets(dir.GetPath());
    EXPECT_EQ(sets[0], (std::vector<std::string> {"00", "0b"}));
    EXPECT_EQ(sets[1], (std::vector<std::string> {"10"}));

    // Chairs 1 and 2 (gender 0) take both '0' sets; chair 0 the '1' set;
    // chair 3 (gender 2) the sound folder itself.
    for (uint32_t dwSeed : {1u, 2u, 3u}) {
        panel.SetRandomSeed(dwSeed);
        panel.LoadSeats();
        const std::string strSound = dir.GetPath() + "sound/";
        EXPECT_EQ(panel.GetSeat(3)->strVoiceDir, strSound + "10/");
        // Both seats have gender 0 and there are just two such sets, so they must differ under
        // each seed, whichever is picked first.
        EXPECT_NE(panel.GetSeat(0)->strVoiceDir, panel.GetSeat(1)->strVoiceDir);
        for (int32_t nSeat : {0, 1})
            EXPECT_TRUE(panel.GetSeat(nSeat)->strVoiceDir == strSound + "00/" ||
                        panel.GetSeat(nSeat)->strVoiceDir == strSound + "0b/");
        EXPECT_EQ(panel.GetSeat(2)->strVoiceDir, strSound);
    }

    // A third voice of gender 0 falls back to the first set.
    m_host.m_records[3].nServerWord5 = 0;
    // Chair 3 is seat 2; seats 0 and 1 already use up both sets of gender 0.
    panel.LoadSeats();
    EXPECT_EQ(panel.GetSeat(2)->strVoiceDir, dir.GetPath() + "sound/00/");
}

}  // namespace
