/*
 * Checks that the chat host answers name lookups from the application's user and room records, and
 * hands debug commands, notice downloads and link openings to parts attached after it is built.
 * The single test uses those parts first unattached, then attached, so both the quiet fallback and
 * the forwarding are covered.
 */
#include "shell/CGameChatAppHost.h"

#include "engine/core/GameBase.h"
#include "platform/GbkText.h"
#include "shell/ShellText.h"
#include "shell/testing/TestGameApp.h"

#include <gtest/gtest.h>

namespace {

TEST(CGameChatAppHost, RecordsRoomTextsAndTheEnginesDebugCommands)
{
    CTestGameApp app;
    UserRecord record {};
    record.nUserId = 77;
    WriteTextField(record.szName, platform::Gbk(u8"丙"));
    WriteTextField(record.szNickName, "nick");
    ASSERT_NE(app.AddLooker(record), nullptr);
    WriteTextField(app.GetRoomInfo().szRoomName, platform::Gbk(u8"新手房"));
    WriteTextField(app.GetRoomInfo().szAreaName, platform::Gbk(u8"南区"));

    CGameChatAppHost host(app);
    EXPECT_EQ(host.GetUserName(77), platform::Gbk(u8"丙"));
    EXPECT_EQ(host.GetUserDisplayName(77), platform::Gbk(u8"丙[nick]"));
    EXPECT_EQ(host.GetUserName(78), "");
    EXPECT_EQ(host.GetRoomName(), platform::Gbk(u8"新手房"));
    EXPECT_EQ(host.GetAreaName(), platform::Gbk(u8"南区"));

    // Parts not yet made do nothing.
    EXPECT_FALSE(host.SendChatText("x"));
    EXPECT_EQ(host.OnDebugCommand("/showfps"), 0u);
    EXPECT_FALSE(host.IsHandRunning());
    host.StartNoticeDownload();
    host.OpenUrl("http://a/", false);

    engine::GameBase game;
    host.SetGame(&game);
    EXPECT_EQ(host.OnDebugCommand("/showfps"), 1u);
    EXPECT_EQ(game.IsShowFps(), 1u);
    // The command has to match as a whole: trailing words make it unknown, so 0 comes back as it
    // does with no game set.
    EXPECT_EQ(host.OnDebugCommand("/showfps please"), 0u);

    int nNotices = 0;
    std::vector<std::pair<std::string, bool>> opened;
    host.SetNoticeDownload([&] { ++nNotices; });
    host.SetUrlOpener([&](const std::string &strAddress, bool bSigned) { opened.emplace_back(strAddress, bSigned); });
    host.StartNoticeDownload();
    host.OpenUrl("http://b/", true);
    // One, not two: the calls made before the callbacks were set are dropped, not kept for later.
    EXPECT_EQ(nNotices, 1);
    EXPECT_EQ(opened, (std::vector<std::pair<std::string, bool>>{{"http://b/", true}}));
}

}  // namespace
