// The player list's menu: a right click on a seated player's row opens the
// owner-drawn menu; its call entry calls him at the server and says so in
// the chat. An onlooker the hall announces gets a row, and the player lets
// him see the own tiles through that row's menu and withdraws it again.
#include "AcceptanceTable.h"
#include "ScreenPicture.h"
#include "TableLayout.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The menu's seven items from the top: hello, details, level, score, silver,
// look-at-tiles, call, each a line of 19; separators of half a line after
// hello, details, silver and look-at-tiles.
constexpr int kMenuLine = 19;
constexpr int kMenuItems = 7, kMenuSeparators = 4;
constexpr int kMenuSeparator = kMenuLine / 2;
// The menu's frame around the items, at most this thick on each side.
constexpr int kMenuFrame = 6;

// Where item n (0 the first) of the menu window lies.
QPoint MenuItem(QRect menu, int nItem)
{
    const int nItems = kMenuItems * kMenuLine;
    const int nFrame = (menu.height() - nItems - kMenuSeparators * kMenuSeparator) / 2;
    static constexpr int kSeparatorsAbove[kMenuItems] = {0, 1, 2, 2, 2, 3, 4};
    return QPoint(menu.center().x(),
                  menu.top() + nFrame + nItem * kMenuLine + kSeparatorsAbove[nItem] * kMenuSeparator + kMenuLine / 2);
}

constexpr int kLookOnItem = 5, kCallItem = 6;

int32_t Word(const std::vector<uint8_t> &body, size_t nWord)
{
    int32_t n = 0;
    if (body.size() >= 4 * (nWord + 1))
        std::memcpy(&n, body.data() + 4 * nWord, 4);
    return n;
}

bool HasWord(const std::vector<uint8_t> &body, int32_t nValue)
{
    for (size_t n = 0; n + 4 <= body.size(); n += 4)
        if (Word(body, n / 4) == nValue)
            return true;
    return false;
}

struct MenuFixture : testing::Test {
    TableLayout Layout() const
    {
        return TableLayout(table.PaneArea(), SkinLayout::Read(AcceptanceTable::ProgramDir() + "/skins/skin1/skin.ini"));
    }

    // Right-clicks the row and waits for the menu window.
    std::optional<QRect> OpenMenu(int nRow, const std::string &strPicture)
    {
        const std::vector<QRect> before = table.ClientWindows();
        table.Click(Layout().PlayerRow(nRow), 3);
        std::optional<QRect> menu = table.WaitForNewWindow("the player menu of row " + std::to_string(nRow), before);
        if (menu) {
            table.Grab(strPicture);
            EXPECT_GE(menu->height(), kMenuItems * kMenuLine + kMenuSeparators * kMenuSeparator);
            EXPECT_LE(menu->height(), kMenuItems * kMenuLine + kMenuSeparators * kMenuSeparator + 2 * kMenuFrame)
                << "the menu holds the list's seven items";
        }
        return menu;
    }

    AcceptanceTable table{"player-menu"};
};

TEST_F(MenuFixture, CallingASeatedPlayerReachesTheServerAndTheChat)
{
    ASSERT_TRUE(table.Start());
    ASSERT_TRUE(table.WaitForTable());
    // The scripted seats' ready lines come into the chat first.
    ASSERT_TRUE(table.WaitForSettledTable());
    const QImage before = table.Grab("before");
    const std::optional<QRect> menu = OpenMenu(1, "menu");
    ASSERT_TRUE(menu);
    table.Click(MenuItem(*menu, kCallItem));
    ASSERT_TRUE(table.WaitFor("the call (201200) at the server", [&] { return table.CountRequests(201200) > 0; }));
    EXPECT_TRUE(HasWord(table.Requests(201200)[0], 200001)) << "the player of row 1 is called";
    const QRect chat = Layout().ChatPane().adjusted(0, 0, 0, -TableLayout::kInputHeight);
    EXPECT_TRUE(table.WaitFor("the call's line in the chat", [&] {
        return CountChanged(before, table.Grab("called"), chat) > 50;
    }));
}

TEST_F(MenuFixture, AnOnlookerGetsARowAndLookOnIsGrantedAndWithdrawn)
{
    TableSetup setup;
    setup.strScenario = "on onlooker onlooker 400001 0 看客\n";
    ASSERT_TRUE(table.Start(setup));
    ASSERT_TRUE(table.WaitForTable());
    // An onlooker's row has no portrait: his name starts at the list's left edge.
    const QRect onlookerRow(QPoint(Layout().PlayerList().left() + 2, Layout().PlayerRow(4).y() - 8), QSize(120, 16));
    ASSERT_EQ(CountPixels(table.Grab("before"), onlookerRow, IsInk), 0) << "four players, no fifth row yet";
    table.Signal("onlooker");
    ASSERT_TRUE(table.WaitFor("the onlooker's row",
                              [&] { return CountPixels(table.Grab("onlooker"), onlookerRow, IsInk) > 10; }));

    for (int32_t nAllow : {1, 0}) {
        const std::optional<QRect> menu = OpenMenu(4, nAllow != 0 ? "menu-allow" : "menu-forbid");
        ASSERT_TRUE(menu);
        table.Click(MenuItem(*menu, kLookOnItem));
        const size_t nWanted = nAllow != 0 ? 1 : 2;
        ASSERT_TRUE(table.WaitFor("the look-on answer (221052) at the server",
                                  [&] { return table.CountRequests(221052) >= nWanted; }));
        const std::vector<uint8_t> body = table.Requests(221052)[nWanted - 1];
        // After the request head's four words: the onlooker, then the flag.
        EXPECT_EQ(Word(body, 4), 400001);
        EXPECT_EQ(Word(body, 5), nAllow) << "allowed, then withdrawn";
    }
}

}  // namespace
