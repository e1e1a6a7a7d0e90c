// 托管 as a player switches it: its button pressed once puts the game into
// take-over with one system line in the chat, pressed again ends it with one
// line and nothing more, and with take-over on a click on the cloth ends it
// too. Each line begins with the red "[系统]" tag, so the tags' ink in the
// chat counts the lines a press wrote.
#include "AcceptanceTable.h"
#include "PrivateDisplay.h"
#include "ScreenPicture.h"
#include "TableLayout.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// The system tag's red (COLORREF 255), antialiased into the pane's white.
bool IsSystemTagInk(QRgb pixel)
{
    return qRed(pixel) > 180 && qGreen(pixel) < 90 && qBlue(pixel) < 90;
}

class ChatTags {
public:
    ChatTags(AcceptanceTable &table, QRect lines) : m_table(table), m_lines(lines) {}

    // The tags' ink once the chat has come to rest: two pictures in a row
    // alike.
    bool WaitForRest(const std::string &strWhat, int &nInk)
    {
        QImage last = m_table.Grab(strWhat);
        return m_table.WaitFor("the chat at rest after " + strWhat, [&] {
            const QImage now = m_table.Grab(strWhat);
            const bool bAlike = CountChanged(last, now, m_lines) == 0;
            last = now;
            nInk = CountPixels(now, m_lines, IsSystemTagInk);
            return bAlike;
        });
    }
    // Acts, then waits for a new line and for the chat to rest: the ink the
    // act's lines added.
    bool InkAddedBy(const std::string &strWhat, const std::function<void()> &act, int &nAdded)
    {
        int nBefore = 0;
        if (!WaitForRest(strWhat + "-before", nBefore))
            return false;
        act();
        if (!m_table.WaitFor("a system line after " + strWhat,
                             [&] { return CountPixels(m_table.Grab(strWhat), m_lines, IsSystemTagInk) > nBefore; }))
            return false;
        int nAfter = 0;
        if (!WaitForRest(strWhat, nAfter))
            return false;
        nAdded = nAfter - nBefore;
        return true;
    }

private:
    AcceptanceTable &m_table;
    QRect m_lines;
};

TEST(Acceptance, AutoPlayButtonSwitchesItOnAndOffAndTheClothSwitchesItOff)
{
    PrivateDisplay display(QSize(1920, 1080));
    ASSERT_FALSE(display.Get().empty());
    // The longest turn: the own turn's time-out, which discards and counts
    // towards take-over, comes late.
    TableSetup setup;
    setup.strTable = "client = 0\nbanker = 0\nturn = 99\n";
    const std::unique_ptr<AcceptanceTable> pTable = StartSettledTable(display.Get(), "auto-play-button", setup);
    ASSERT_TRUE(pTable);
    AcceptanceTable &table = *pTable;
    const TableLayout layout(table.PaneArea(), SkinLayout::Read(AcceptanceTable::ProgramDir() + "/skins/skin1/skin.ini"));
    table.Click(layout.StartButton());
    ASSERT_TRUE(table.WaitFor("the hand dealt", [&] { return table.ServerLog().find("hand 1 dealt") != std::string::npos; }));
    const QRect button = layout.Tool(ToolButton::AutoPlay);
    ASSERT_TRUE(table.WaitFor("the 托管 button shown", [&] {
        return CountPixels(table.Grab("toolbar"), button, IsToolFace) >= button.width() * button.height() / 2;
    }));

    ChatTags tags(table, layout.ChatPane().adjusted(0, 0, 0, -TableLayout::kInputHeight));
    const QPoint cloth(layout.TablePane().left() + layout.TablePane().width() / 4,
                       layout.TablePane().top() + layout.TablePane().height() / 4);
    int nOneLine = 0;
    ASSERT_TRUE(tags.InkAddedBy("on", [&] { table.Click(button.center()); }, nOneLine));
    ASSERT_GT(nOneLine, 0);
    // Off takes one line; the fault wrote the off line and at once the on
    // line again, twice the ink.
    struct Press {
        const char *pszName;
        QPoint at;
    };
    for (const Press &press : {Press {"off by the button", button.center()}, Press {"on again", button.center()},
                               Press {"off by the cloth", cloth}}) {
        SCOPED_TRACE(press.pszName);
        int nAdded = 0;
        ASSERT_TRUE(tags.InkAddedBy(press.pszName, [&] { table.Click(press.at); }, nAdded));
        EXPECT_LE(nAdded, nOneLine * 3 / 2) << "more than one line: " << nAdded << " against " << nOneLine;
    }
}

}  // namespace
