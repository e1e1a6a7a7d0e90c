// Leaving by the operate pane's close button: the server learns it (whether
// a hand runs, then the leave), the hall gets the program's report, and the
// program ends with status 0. During a hand the same button opens the exit
// request, centred over the table window with its note whole.
#include "AcceptanceTable.h"
#include "ScreenPicture.h"
#include "TableLayout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// WM_COPYDATA, with which the program reports to the hall.
constexpr uint32_t kCopyData = 0x004A;

TEST(Acceptance, ExitByTheCloseButton)
{
    AcceptanceTable table("exit");
    TableSetup setup;
    // The exit status counts here: a sanitizer build checks leaks at the end
    // with the full unwinder, under which the known library leaks are
    // suppressed by name.
    if (const char *pAsan = std::getenv("ASAN_OPTIONS"))
        setup.env.emplace_back("ASAN_OPTIONS", pAsan);
    ASSERT_TRUE(table.Start(setup));
    ASSERT_TRUE(table.WaitForTable());
    const TableLayout layout(table.PaneArea(),
                             SkinLayout::Read(AcceptanceTable::ProgramDir() + "/skins/skin1/skin.ini"));
    table.Grab("before");
    table.Click(layout.CloseButton());
    // The room's options (the stand-in hall's: no ask before leaving) make
    // the leave 201120, after the question whether a hand runs.
    ASSERT_TRUE(table.WaitFor("the question whether a hand runs (201130)",
                              [&] { return table.CountRequests(201130) > 0; }));
    EXPECT_TRUE(table.WaitFor("the leave (201120)", [&] { return table.CountRequests(201120) > 0; }));
    EXPECT_EQ(table.CountRequests(201125), 0u);
    EXPECT_TRUE(table.WaitFor("the report at the hall", [&] { return table.CountHallMessages(kCopyData) > 0; }));
    ASSERT_TRUE(table.WaitFor("the program's end", [&] { return !table.IsClientRunning(); }));
    EXPECT_EQ(table.ClientExitStatus(), 0);
    EXPECT_NE(table.HallLog().find("the client ended with status 0"), std::string::npos) << table.HallLog();
}

// The note's lines as the dialog draws them: the bands of rows with dark
// ink from the dialog's top down to the reason box (the first row that is
// mostly the box's border or white), each with its ink's left and right.
struct TextBand {
    int nTop = 0, nBottom = 0, nLeft = 0, nRight = 0;
    int Width() const { return nRight - nLeft + 1; }
};

bool IsDarkInk(QRgb pixel)
{
    return qGray(pixel) < 140;
}

std::vector<TextBand> NoteBands(const QImage &screen, QRect dialog)
{
    std::vector<TextBand> bands;
    bool bInBand = false;
    for (int y = dialog.top(); y <= dialog.bottom(); ++y) {
        int nInk = 0, nWhite = 0, nLeft = dialog.right(), nRight = dialog.left();
        for (int x = dialog.left(); x <= dialog.right(); ++x) {
            const QRgb pixel = screen.pixel(x, y);
            if (qRed(pixel) >= 250 && qGreen(pixel) >= 250 && qBlue(pixel) >= 250)
                ++nWhite;
            if (!IsDarkInk(pixel))
                continue;
            ++nInk;
            nLeft = std::min(nLeft, x);
            nRight = std::max(nRight, x);
        }
        if (nInk > dialog.width() / 2 || nWhite > dialog.width() / 2)
            break;
        if (nInk == 0) {
            bInBand = false;
            continue;
        }
        if (!bInBand)
            bands.push_back({y, y, nLeft, nRight});
        TextBand &band = bands.back();
        band.nBottom = y;
        band.nLeft = std::min(band.nLeft, nLeft);
        band.nRight = std::max(band.nRight, nRight);
        bInBand = true;
    }
    return bands;
}

// The note's first line, "游戏还没结束，强退操作将扣除大量积分。输入", is 21
// full-width characters and fits any form; the rest, "理由请求其他玩家同意。
// （最多30个汉字，最多请求2次）", is 24 of them and three half-width digits.
// The first line's ink is the ruler: the rest is whole when its lines
// together are as wide as 25.5 of its characters, give or take one.
constexpr double kFirstLineChars = 21.0;
constexpr double kRestChars = 25.5;

TEST(Acceptance, TheExitRequestOpensCentredWithItsNoteWhole)
{
    AcceptanceTable table("exit-request");
    ASSERT_TRUE(table.Start());
    ASSERT_TRUE(table.WaitForTable());
    const TableLayout layout(table.PaneArea(),
                             SkinLayout::Read(AcceptanceTable::ProgramDir() + "/skins/skin1/skin.ini"));
    table.Click(layout.StartButton());
    ASSERT_TRUE(table.WaitFor("the hand dealt", [&] { return table.ServerLog().find("hand 1 dealt") != std::string::npos; }));
    const QRect window = table.TableWindow();
    const std::vector<QRect> windows = table.ClientWindows();
    table.Click(layout.CloseButton());
    ASSERT_TRUE(table.WaitFor("the question whether a hand runs (201130)",
                              [&] { return table.CountRequests(201130) > 0; }));
    const std::optional<QRect> dialog = table.WaitForNewWindow("the exit request dialog", windows);
    ASSERT_TRUE(dialog);
    EXPECT_LE(std::abs(dialog->center().x() - window.center().x()), 2) << "dialog " << dialog->x() << "," << dialog->y();
    EXPECT_LE(std::abs(dialog->center().y() - window.center().y()), 2) << "dialog " << dialog->x() << "," << dialog->y();

    // The note drawn: its first line and at least one more.
    std::vector<TextBand> bands;
    ASSERT_TRUE(table.WaitFor("the note drawn", [&] {
        bands = NoteBands(table.Grab("exit-request"), *dialog);
        return bands.size() >= 2;
    }));
    const double dChar = bands[0].Width() / kFirstLineChars;
    int nRest = 0;
    for (size_t n = 1; n < bands.size(); ++n) {
        EXPECT_LT(bands[n].nBottom - bands[n].nTop, 2 * (bands[0].nBottom - bands[0].nTop + 1)) << "lines run together";
        nRest += bands[n].Width();
    }
    EXPECT_NEAR(nRest, kRestChars * dChar, dChar) << "the note's lines after the first, " << bands.size() - 1
                                                  << " of them, hold " << nRest / dChar << " characters";
    // Nothing was asked of the others, and the player is still at the table.
    EXPECT_EQ(table.CountRequests(201120), 0u);
    EXPECT_TRUE(table.IsClientRunning());
}

}  // namespace
