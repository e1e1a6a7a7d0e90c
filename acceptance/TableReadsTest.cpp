// One whole hand at each usual screen size, watched the way a player reads
// the table: the first click on the dealt hand, made while the deal still
// shows it, discards that tile; the turn clock's seconds stand out from its
// dial; a stake of seven digits shows whole inside the centre; and no pixel
// of the magenta the table keys out is left on the table at any point, the
// big 胡 of the win included.
#include "AcceptanceTable.h"
#include "PrivateDisplay.h"
#include "platform/qt/testing/ColorContrast.h"
#include "ScreenPicture.h"
#include "TableLayout.h"

#include "tools/server-standin/StandinDealText.h"

#include <QColor>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// The client deals (chair 0) and lets go of its north, then of the dragon it
// draws; its next draw, 4p, wins. The others hold lone tiles only and let the
// dragons they draw go, so nobody claims. The longest turn: a click that is
// lost shows as no discard for a minute and more.
constexpr const char *kReadHands[4] = {"N 123m 456m 789m 99p 23p", "147m 147p 147s ESWN", "147m 147p 147s ESWN",
                                       "147m 147p 147s ESWN"};
constexpr const char *kReadFront = "D F R D F R D 4p";
constexpr const char *kReadTable = "seed = 7\n"
                                   "client = 0\n"
                                   "banker = 0\n"
                                   "silver = 1000000\n"
                                   "turn = 99\n"
                                   "claim = 30\n"
                                   "think = 300\n"
                                   "deal = 1000\n";
constexpr uint32_t kReadDiscard = 221080, kReadDraw = 229000, kReadHu = 229080;
constexpr size_t kReadDiscardFace = 26;

int32_t BodyWord(const std::vector<uint8_t> &body, size_t nWord)
{
    int32_t n = -1;
    if (body.size() >= 4 * (nWord + 1))
        std::memcpy(&n, body.data() + 4 * nWord, 4);
    return n;
}

// A blend of the magenta key with the art's colours: a purple-pink hue,
// saturated and bright enough to be seen as a pink rim.
bool IsNearMagenta(QRgb pixel)
{
    // Most pixels fail the cheap test: red and blue well above green.
    if (qRed(pixel) < 140 || qBlue(pixel) < 100 || qGreen(pixel) + 40 > std::min(qRed(pixel), qBlue(pixel)))
        return false;
    const QColor c = QColor::fromRgb(pixel);
    const int nHue = c.hsvHue();
    return nHue >= 280 && nHue <= 335 && c.hsvSaturation() >= 100 && c.value() >= 140;
}

int ChannelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

QRgb MostFrequentColour(const QImage &screen, QRect area)
{
    std::map<QRgb, int> counts;
    area &= screen.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[screen.pixel(x, y) & 0xFFFFFF];
    QRgb best = 0;
    int nBest = -1;
    for (const auto &[rgb, n] : counts)
        if (n > nBest)
            best = rgb, nBest = n;
    return best;
}

// The clock between two pictures of one turn: the pixels that changed lie
// in the two digits' box only (the hand stood still) and the seconds
// ticked. Nothing when the pictures do not show that.
struct ClockTick {
    int nChanged = 0;
    int nReadable = 0;  // changed pixels whose ink reads against the dial at 4.5:1
};

std::optional<ClockTick> ReadClockTick(const QImage &before, const QImage &after, QRect face)
{
    const QRect digits(face.center() - QPoint(11, 12), QSize(23, 25));
    const QRgb dial = MostFrequentColour(before, face);
    ClockTick tick;
    for (int y = face.top(); y <= face.bottom(); ++y)
        for (int x = face.left(); x <= face.right(); ++x) {
            const QRgb a = before.pixel(x, y), b = after.pixel(x, y);
            if (ChannelDistance(a, b) <= 24)
                continue;
            if (!digits.contains(x, y))
                return std::nullopt;
            ++tick.nChanged;
            const QRgb ink = ChannelDistance(a, dial) > ChannelDistance(b, dial) ? a : b;
            tick.nReadable += platform::testing::ContrastOf(ink, dial) >= 4.5 ? 1 : 0;
        }
    if (tick.nChanged < 10)
        return std::nullopt;
    return tick;
}

// The 胡 picture's red (230, 40, 20).
bool IsWinRed(QRgb p)
{
    return qRed(p) >= 180 && qGreen(p) <= 90 && qBlue(p) <= 80;
}

// The stake display's silver: a bluish grey, bluer than the tiles' faces.
bool IsStakeSilver(QRgb p)
{
    return qRed(p) > 180 && qGreen(p) > 180 && qBlue(p) >= qRed(p) + 8;
}

class TableReadsTest : public testing::TestWithParam<ScreenSize> {};

TEST_P(TableReadsTest, AWholeHandReadsAsThePlayerPlaysIt)
{
    const ScreenSize &size = GetParam();
    std::optional<PrivateDisplay> display;
    if (!size.size.isEmpty()) {
        display.emplace(size.size);
        ASSERT_FALSE(display->Get().empty());
    }
    StandinDealText text;
    std::vector<int32_t> hand0, front;
    std::string strError;
    ASSERT_TRUE(text.Faces(kReadHands[0], hand0, strError)) << strError;
    ASSERT_TRUE(text.Faces(kReadFront, front, strError)) << strError;

    AcceptanceTable table(std::string("table-reads-") + size.pszName, display ? display->Get() : std::string());
    TableSetup setup;
    setup.strTable = kReadTable;
    for (int n = 0; n < 4; ++n)
        setup.strScenario += "hand " + std::to_string(n) + " " + kReadHands[n] + "\n";
    setup.strScenario += std::string("front ") + kReadFront + "\nbreak 40\n";
    ASSERT_TRUE(table.Start(setup));
    ASSERT_TRUE(table.WaitForTable());
    const TableLayout layout = TableLayout::OfProgram(table.PaneArea(), AcceptanceTable::ProgramDir());
    const QRect pane = layout.TablePane();

    // Every picture taken from the deal on: the first one with a pink pixel
    // on the table, and how many.
    std::string strPink;
    const auto look = [&](const std::string &strName, QRect hidden = QRect()) {
        const QImage screen = table.Grab(strName);
        if (strPink.empty()) {
            const int nPink = CountPixels(screen, pane, IsNearMagenta) -
                              (hidden.isEmpty() ? 0 : CountPixels(screen, hidden & pane, IsNearMagenta));
            if (nPink > 0)
                strPink = std::to_string(nPink) + " near-magenta pixels in " + strName;
        }
        return screen;
    };

    table.Click(layout.StartButton());
    // The first click, as soon as the own tiles show (the deal shows the
    // banker's hand first, before the other seats' and the turn).
    const QPoint first = layout.OwnTile(0);
    // The whole tile (54 x 77): its glyph covers much of the middle.
    const QRect firstFace(first - QPoint(27, 38), QSize(54, 77));
    ASSERT_TRUE(table.WaitFor("the own tiles dealt", [&] {
        const QImage screen = look("deal");
        const int nFace = CountPixels(screen, firstFace,
                                      [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200; });
        return nFace * 5 > firstFace.width() * firstFace.height() * 2;
    }));
    table.Click(first);
    const bool bDiscarded =
        table.WaitFor("the first click's discard at the server", [&] {
            look("first-turn");
            return table.CountRequests(kReadDiscard) > 0;
        });
    ASSERT_TRUE(bDiscarded) << "the click on the dealt hand was lost";
    EXPECT_EQ(BodyWord(table.Requests(kReadDiscard)[0], kReadDiscardFace), hand0[0]);

    // The stake, 1,000,000, inside the info area: its ink there, none on the
    // area's last pixels or the right wall beyond (where the unit was cut).
    const QRect info = layout.InfoArea();
    const QRect edge(info.right() - 2, info.top(), 3 + 22, info.height());
    std::string strStake;
    EXPECT_TRUE(table.WaitFor("the stake whole inside the centre", [&] {
        const QImage screen = look("stake");
        const int nInk = CountPixels(screen, info, IsStakeSilver);
        const int nCut = CountPixels(screen, edge, IsStakeSilver);
        strStake = std::to_string(nInk) + " silver pixels, " + std::to_string(nCut) + " at the right wall";
        return nInk >= 60 && nCut == 0;
    })) << strStake;

    // The second own turn: the clock counts the seconds while the player
    // waits; between two pictures with the hand at rest the digits change,
    // and their ink reads against the dial.
    ASSERT_TRUE(table.WaitFor("the own second draw", [&] {
        look("second-turn");
        return table.CountRequests(kReadDraw) >= 1;
    }));
    const QRect face = layout.ClockFace();
    std::optional<QImage> still;
    std::optional<ClockTick> tick;
    QImage last = look("clock");
    EXPECT_TRUE(table.WaitFor("the clock's seconds ticking with its hand at rest", [&] {
        const QImage now = look("clock");
        const int nMoved = CountChanged(last, now, face);
        if (nMoved == 0 && !still)
            still = now;
        else if (nMoved > 0 && still) {
            tick = ReadClockTick(*still, now, face);
            still.reset();
        }
        last = now;
        return tick.has_value();
    }));
    if (tick)
        EXPECT_GE(tick->nReadable * 10, tick->nChanged * 8)
            << tick->nReadable << " of the " << tick->nChanged << " pixels that changed read at 4.5:1";

    ASSERT_TRUE(table.WaitFor("the second discard at the server", [&] {
        look("second-turn");
        table.Click(layout.OwnTile(0));
        return table.WaitFor("the discard", [&] { return table.CountRequests(kReadDiscard) > 1; },
                             std::chrono::seconds(5));
    }));
    ASSERT_TRUE(table.WaitFor("the draw of the winning tile", [&] {
        look("winning-draw");
        return table.CountRequests(kReadDraw) >= 2;
    }));
    ASSERT_TRUE(table.WaitFor("胡 pressed and at the server", [&] {
        look("hu-offered");
        table.Click(layout.OperateButton(TableLayout::kHuPlace));
        return table.WaitFor("the hu", [&] { return table.CountRequests(kReadHu) > 0; }, std::chrono::seconds(5));
    }));
    // The win mark over the own seat, beside or under the settlement.
    const std::vector<QRect> windows = {table.TableWindow()};
    const std::optional<QRect> settlement = table.WaitForNewWindow("the settlement", windows);
    ASSERT_TRUE(settlement);
    const QRect mark(layout.Marker(3) - QPoint(64, 64), QSize(128, 128));
    EXPECT_TRUE(table.WaitFor("the big 胡 on the own seat", [&] {
        const QImage screen = look("win", *settlement);
        const int nRed = CountPixels(screen, mark & pane, IsWinRed) - CountPixels(screen, mark & *settlement, IsWinRed);
        return nRed >= 150;
    }));
    EXPECT_TRUE(strPink.empty()) << strPink;
}

INSTANTIATE_TEST_SUITE_P(Acceptance, TableReadsTest,
                         testing::Values(ScreenSize {"1024x768", QSize(1024, 768)}, ScreenSize {"1280x1024", QSize()},
                                         ScreenSize {"1920x1080", QSize(1920, 1080)}),
                         [](const testing::TestParamInfo<ScreenSize> &info) {
                             return std::string("At") + info.param.pszName;
                         });

}  // namespace
