// Chat as a player uses it: a typed line sent with Enter reaches the server
// and shows in the pane, a line another player says shows, a face picked
// from the emoticon picker goes out as chat, and a line typed longer than a
// send carries stops in the input where the send ends.
#include "AcceptanceTable.h"
#include "ScreenPicture.h"
#include "TableLayout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A chat request's text starts at byte 48.
constexpr size_t kChatTextByte = 48;

// One send carries 61 bytes of text.
constexpr size_t kSendBytes = 61;

std::string ChatText(const std::vector<uint8_t> &body)
{
    if (body.size() <= kChatTextByte)
        return std::string();
    const std::string text(body.begin() + kChatTextByte, body.end());
    return text.substr(0, text.find('\0'));
}

// Typed lines go out as 201211 (the server says them back to everyone),
// faces as 201210 (the client writes its own line at once).
bool SaidAtServer(AcceptanceTable &table, const std::string &strText)
{
    for (uint32_t dwCode : {201210u, 201211u})
        for (const std::vector<uint8_t> &body : table.Requests(dwCode))
            if (ChatText(body).find(strText) != std::string::npos)
                return true;
    return false;
}

// The emoticon picker: a grid of 24 x 24 cells, ten a row.
constexpr int kFaceCell = 24;

TEST(Acceptance, ChatTypedSaidByOthersAndFaces)
{
    TableSetup setup;
    setup.strScenario = "on other chat 1 hello from the south\n";
    // The scripted seats' ready lines come into the chat first.
    const std::unique_ptr<AcceptanceTable> pTable = StartSettledTable(std::string(), "chat", setup);
    ASSERT_TRUE(pTable);
    AcceptanceTable &table = *pTable;
    const TableLayout layout(table.PaneArea(),
                             SkinLayout::Read(AcceptanceTable::ProgramDir() + "/skins/skin1/skin.ini"));
    const QRect lines = layout.ChatPane().adjusted(0, 0, 0, -TableLayout::kInputHeight);

    QImage before = table.Grab("before");
    table.Click(layout.ChatInput());
    table.Type("good luck all");
    table.Grab("typing");
    table.Key("Return");
    ASSERT_TRUE(table.WaitFor("the typed line at the server", [&] { return SaidAtServer(table, "good luck all"); }));
    EXPECT_TRUE(table.WaitFor("the typed line in the pane", [&] {
        return CountChanged(before, table.Grab("typed"), lines) > 50;
    }));

    before = table.Grab("typed");
    table.Signal("other");
    EXPECT_TRUE(table.WaitFor("the south's line in the pane", [&] {
        return CountChanged(before, table.Grab("other"), lines) > 50;
    }));

    // The face goes out as "<><z=N>"; a send within two seconds of the last
    // one is held back, so the player picks again until it goes.
    EXPECT_TRUE(table.WaitFor("a picked face at the server", [&] {
        const std::vector<QRect> windows = table.ClientWindows();
        table.Click(layout.FaceButton());
        const std::optional<QRect> picker = table.WaitForNewWindow("the emoticon picker", windows);
        if (!picker)
            return false;
        table.Grab("picker");
        table.Click(picker->topLeft() + QPoint(kFaceCell / 2, kFaceCell / 2));
        return table.WaitFor("the face's chat request", [&] { return SaidAtServer(table, "<><z="); },
                             std::chrono::seconds(5));
    }));
}

// 300 letters typed: the input takes the 61 a send carries and refuses the
// rest. One BackSpace and a "Z" then change the 61st: what goes out is the
// line the input held, every letter of it, and nothing typed after the
// first 61 was kept unseen.
TEST(Acceptance, ChatInputStopsAtWhatASendCarries)
{
    AcceptanceTable table("chat-long");
    ASSERT_TRUE(table.Start());
    ASSERT_TRUE(table.WaitForTable());
    const TableLayout layout(table.PaneArea(),
                             SkinLayout::Read(AcceptanceTable::ProgramDir() + "/skins/skin1/skin.ini"));
    table.Click(layout.ChatInput());
    table.Type(std::string(300, 'm'));
    table.Grab("typed-300");
    table.Key("BackSpace");
    table.Type("Z");
    table.Key("Return");
    const std::string strExpected = std::string(kSendBytes - 1, 'm') + "Z";
    ASSERT_TRUE(table.WaitFor("a chat line at the server", [&] { return table.CountRequests(201211) > 0; }));
    table.Grab("sent");
    const std::vector<std::vector<uint8_t>> sent = table.Requests(201211);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(ChatText(sent[0]), strExpected);
}

}  // namespace
