// A game server that names a player and words a notice in markup, with a
// picture that never ends: the player sees the letters as the server sent
// them, in the notice and in the chat pane, and the table goes on while the
// notice stands.
#include "AcceptanceTable.h"
#include "ScreenPicture.h"
#include "TableLayout.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

const std::string kMarkup = "<img src=\"/dev/zero\"><b>B</b>";

constexpr uint32_t kDiscard = 221080, kDraw = 229000;

// The notice box: its text right of the icon, above the count and buttons.
constexpr int kBoxTextLeft = 56;
constexpr int kBoxTextTop = 10;
constexpr int kBoxTextBottom = 86;
// The markup as letters spans well over a hundred pixels; as rich text it
// would be one bold letter and a picture.
constexpr int kMinTextWidth = 100;

bool IsDarkText(QRgb pixel)
{
    return qGray(pixel) < 96;
}

// The chat's lines inside its frame and left of its scroll bar.
constexpr int kChatInset = 3;
constexpr int kChatScrollBar = 24;

// The lowest line of text in the area: the bounds of the last band of rows
// that hold ink, or nothing when no row does.
std::optional<QRect> LastTextLine(const QImage &screen, QRect area)
{
    int nBottom = area.bottom();
    const auto rowHasInk = [&](int y) {
        return CountPixels(screen, QRect(area.left(), y, area.width(), 1), IsInk) > 0;
    };
    while (nBottom >= area.top() && !rowHasInk(nBottom))
        --nBottom;
    if (nBottom < area.top())
        return std::nullopt;
    int nTop = nBottom;
    while (nTop > area.top() && rowHasInk(nTop - 1))
        --nTop;
    return InkBounds(screen, QRect(area.left(), nTop, area.width(), nBottom - nTop + 1), IsInk);
}

TEST(Acceptance, MarkupFromTheServerShowsAsWrittenAndTheTableGoesOn)
{
    AcceptanceTable table("outside-text");
    TableSetup setup;
    setup.strTable = "client = 0\n"
                     "banker = 0\n"
                     "turn = 30\n"
                     "think = 300\n"
                     "seat1 = 200001 " + kMarkup + "\n";
    setup.strScenario = "on notice notice " + kMarkup + "\n"
                        "on say chat 1 hi\n";
    ASSERT_TRUE(table.Start(setup));
    ASSERT_TRUE(table.WaitForTable());
    const TableLayout layout = TableLayout::OfProgram(table.PaneArea(), AcceptanceTable::ProgramDir());
    table.Click(layout.StartButton());
    ASSERT_TRUE(table.WaitFor("the hand dealt", [&] { return table.ServerLog().find("hand 1 dealt") != std::string::npos; }));
    ASSERT_EQ(table.CountRequests(kDiscard), 0u);

    // The seat says a word: its line in the chat starts with the name as
    // letters, as wide as they are, not one bold "B".
    const QRect chat = layout.ChatPane().adjusted(kChatInset, kChatInset, -kChatScrollBar,
                                                  -TableLayout::kInputHeight - kChatInset);
    const QImage beforeSaid = table.Grab("before-said");
    table.Signal("say");
    EXPECT_TRUE(table.WaitFor("the seat's chat line with its name as written", [&] {
        const QImage said = table.Grab("said");
        const std::optional<QRect> line = LastTextLine(said, chat);
        return line && CountChanged(beforeSaid, said, *line) > 0 && line->width() > kMinTextWidth;
    }));

    const std::vector<QRect> windows = table.ClientWindows();
    table.Signal("notice");
    const std::optional<QRect> box = table.WaitForNewWindow("the notice box", windows);
    ASSERT_TRUE(box.has_value());
    const QRect text(box->left() + kBoxTextLeft, box->top() + kBoxTextTop, box->width() - kBoxTextLeft - 4,
                     kBoxTextBottom - kBoxTextTop);
    EXPECT_TRUE(table.WaitFor("the notice's text as letters", [&] {
        const std::optional<QRect> ink = InkBounds(table.Grab("notice"), text, IsDarkText);
        return ink && ink->width() > kMinTextWidth;
    }));

    // The box stands (it closes the table only when answered or after its
    // minute); the player's own discard and the next draw go through.
    ASSERT_TRUE(table.WaitFor("the own discard at the server", [&] {
        table.MoveTo(layout.OwnTile(0) + QPoint(0, 10));
        table.Click(layout.OwnTile(0));
        return table.WaitFor("the discard", [&] { return table.CountRequests(kDiscard) > 0; }, std::chrono::seconds(5));
    }));
    EXPECT_TRUE(table.WaitFor("the own next draw", [&] { return table.CountRequests(kDraw) > 0; }));
    EXPECT_TRUE(table.IsClientRunning());
    table.Grab("went-on");
}

}  // namespace
