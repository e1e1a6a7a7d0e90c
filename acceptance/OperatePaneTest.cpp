// The operate pane's 游戏设置 and 游戏规则 as a player meets them: the
// settings dialog opens centred over the table window, as the exit request
// does; the rules page's waiting text leaves the table once the desktop's
// launcher has returned, before the own turn's clock, which it covers, has
// run out.
#include "AcceptanceTable.h"
#include "RecordingLauncher.h"
#include "TableLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t kDiscardCode = 221080;
// The operate pane's buttons, left to right: 游戏规则, 游戏设置, an empty
// place and 退出游戏.
constexpr int kRulesButton = 0, kSettingsButton = 1, kCloseButton = 3;
// The waiting dialog is larger than this; a tool tip is smaller.
constexpr int kLeastTextWidth = 200, kLeastTextHeight = 40;

SkinLayout ReadWindowSkin()
{
    return SkinLayout::Read(AcceptanceTable::ProgramDir() + "/skins/skin1/skin.ini");
}

// The four buttons stand in one row with equal gaps: button n lies that many
// steps left of the close button.
QPoint OperatePaneButton(const TableLayout &layout, const SkinLayout &skin, int nButton)
{
    const int nGap = (layout.OperatePane().width() - 4 * skin.nButtonWidth) / 5;
    return layout.CloseButton() - QPoint((kCloseButton - nButton) * (skin.nButtonWidth + nGap), 0);
}

TEST(Acceptance, TheSettingsDialogOpensCentredOverTheTable)
{
    AcceptanceTable table("settings-dialog");
    ASSERT_TRUE(table.Start());
    ASSERT_TRUE(table.WaitForTable());
    const SkinLayout skin = ReadWindowSkin();
    const TableLayout layout(table.PaneArea(), skin);
    const QRect window = table.TableWindow();
    const std::vector<QRect> windows = table.ClientWindows();
    table.Click(OperatePaneButton(layout, skin, kSettingsButton));
    const std::optional<QRect> dialog = table.WaitForNewWindow("the settings dialog", windows);
    ASSERT_TRUE(dialog);
    table.Grab("settings");
    EXPECT_LE(std::abs(dialog->center().x() - window.center().x()), 2) << "dialog " << dialog->x() << "," << dialog->y();
    EXPECT_LE(std::abs(dialog->center().y() - window.center().y()), 2) << "dialog " << dialog->x() << "," << dialog->y();
    table.Key("Escape");
    EXPECT_TRUE(table.WaitFor("the settings dialog closed", [&] {
        for (const QRect &shown : table.ClientWindows())
            if (shown == *dialog)
                return false;
        return true;
    }));
}

// The own turn's clock is the reference: the old waiting text stood its
// 15 s whatever the launcher did, longer than the deal's showing (a few
// seconds) and this turn of 8 s together, and the button is pressed as the
// deal begins. The text must be gone while the turn still runs (no discard
// of its time-out at the server yet), and must not go while the launcher
// has not returned.
TEST(Acceptance, TheRulesTextGoesOnceTheLauncherReturnsBeforeTheTurnRunsOut)
{
    AcceptanceTable table("rules-text");
    RecordingLauncher launcher(table.GetWorkDir(), RecordingLauncher::Return::OnRelease);
    TableSetup setup;
    setup.strTable = "client = 0\nbanker = 0\nturn = 8\nclaim = 8\nthink = 300\ndeal = 1000\n";
    setup.env = launcher.Env();
    ASSERT_TRUE(table.Start(setup));
    ASSERT_TRUE(table.WaitForTable());
    const SkinLayout skin = ReadWindowSkin();
    const TableLayout layout(table.PaneArea(), skin);
    table.Click(layout.StartButton());
    ASSERT_TRUE(table.WaitFor("the hand dealt", [&] { return table.ServerLog().find("hand 1 dealt") != std::string::npos; }));
    ASSERT_EQ(table.CountRequests(kDiscardCode), 0u);

    const std::vector<QRect> windows = table.ClientWindows();
    table.Click(OperatePaneButton(layout, skin, kRulesButton));
    ASSERT_TRUE(table.WaitFor("the launcher started", [&] { return launcher.WasStarted(); }));
    EXPECT_NE(launcher.Given().find("/rules/"), std::string::npos) << launcher.Given();
    // The waiting dialog: a new window of a line of text and the waiting
    // bar, larger than the button's tool tip.
    std::optional<QRect> text;
    ASSERT_TRUE(table.WaitFor("the waiting text", [&] {
        for (const QRect &shown : table.ClientWindows())
            if (std::find(windows.begin(), windows.end(), shown) == windows.end() && shown.width() >= kLeastTextWidth &&
                shown.height() >= kLeastTextHeight)
                text = shown;
        return text.has_value();
    }));
    table.Grab("rules-text");
    const auto textShown = [&] {
        for (const QRect &shown : table.ClientWindows())
            if (shown == *text)
                return true;
        return false;
    };
    // Still up while the launcher runs (a fresh look after the window was found).
    EXPECT_TRUE(textShown());

    launcher.Release();
    size_t nDiscards = 0;
    ASSERT_TRUE(table.WaitFor("the waiting text gone, or the turn's time-out", [&] {
        nDiscards = table.CountRequests(kDiscardCode);
        return !textShown() || nDiscards > 0;
    }));
    EXPECT_EQ(nDiscards, 0u) << "the turn ran out under the waiting text";
    table.Grab("rules-text-gone");
}

}  // namespace
