/*
 * Checks two parts of the game window against fake hosts: the player details dialog and the pane
 * with the four operate buttons. The dialog tests fill a UserRecord, pass it to the formatting
 * functions or to SetUser, and read back the texts, portrait and position. The pane tests set a
 * button size, directly or through a skin file, then show the pane and read each button's
 * geometry. Clicks and other effects are read from the hosts' logs, which are compared as a whole.
 */
#include "shell/CGameApp.h"
#include "shell/CMJOperateView.h"
#include "shell/CPlayerDetailsDlg.h"
#include "shell/CMainSkinManager.h"
#include "shell/CSkinLibrary.h"
#include "shell/ShellMessages.h"
#include "shell/testing/FakeOperateHost.h"
#include "shell/testing/FakePaneAppHost.h"
#include "shell/testing/TestGameApp.h"

#include "platform/GbkText.h"
#include "platform/testing/TempDir.h"
#include "tools/hall-standin/HallStandinFiles.h"

#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using platform::Gbk;

TEST(PlayerDetails, RatesOfTheGamesPlayed)
{
    struct Row {
        int nWins, nLosses, nDraws, nDisconnects;
        const char *pszDisconnectRate;
        const char *pszWinRate;
    };
    // Both rates are taken over wins, losses and draws, with disconnects left out of the total: 1
    // disconnect in 3 + 1 games gives 25.00%. With no games there is nothing to divide by, and the
    // fixed texts "0.00%" and "100%" are used, even with 4 disconnects.
    const Row rows[] = {
        {3, 1, 0, 1, "25.00%", "75.00%"},
        {0, 0, 0, 0, "0.00%", "100%"},
        {0, 0, 0, 4, "0.00%", "100%"},
        {1, 1, 1, 0, "0.00%", "33.33%"},
        // Hall counts near the 32-bit limit are added in 64 bits.
        {2147483647, 2147483647, 0, 0, "0.00%", "50.00%"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pszWinRate);
        UserRecord record {};
        record.nWins = row.nWins;
        record.nLosses = row.nLosses;
        record.nDraws = row.nDraws;
        record.nDisconnects = row.nDisconnects;
        EXPECT_EQ(FormatDisconnectRate(record), row.pszDisconnectRate);
        EXPECT_EQ(FormatWinRate(record), row.pszWinRate);
    }
}

TEST(PlayerDetails, FieldsPortraitLinksAndPlace)
{
    FakePaneAppHost host;
    platform::testing::TempDir dir;
    host.strPortraitDir = dir.GetPath();
    CPlayerDetailsDlg dialog(host, nullptr);

    // Zeroing the record leaves the fields not set below empty, which the unwelcome check relies
    // on.
    UserRecord record {};
    record.nUserId = 55;
    WriteTextField(record.szName, "erin");
    WriteTextField(record.szNickName, "ee");
    record.nSilver = 1234;
    record.nScore = -8;
    record.nWins = 3;
    record.nLosses = 1;
    record.nDisconnects = 1;
    record.nFriend = 1;
    record.nPortraitId = 4;
    WriteTextField(record.szWatchedName, "bob");
    dialog.SetUser(record);
    EXPECT_EQ(dialog.GetFieldText(CPlayerDetailsDlg::kName), "erin");
    EXPECT_EQ(dialog.GetFieldText(CPlayerDetailsDlg::kSilver), "1234" + Gbk(u8"两"));
    EXPECT_EQ(dialog.GetFieldText(CPlayerDetailsDlg::kWealth), GetWealthTitle(1234));
    EXPECT_EQ(dialog.GetFieldText(CPlayerDetailsDlg::kScore), "-8");
    EXPECT_EQ(dialog.GetFieldText(CPlayerDetailsDlg::kDisconnectRate), "25.00%");
    EXPECT_EQ(dialog.GetFieldText(CPlayerDetailsDlg::kWinRate), "75.00%");
    EXPECT_EQ(dialog.GetFieldText(CPlayerDetailsDlg::kFriend), Gbk(u8"是"));
    EXPECT_EQ(dialog.GetFieldText(CPlayerDetailsDlg::kUnwelcome), "");
    EXPECT_EQ(dialog.GetFieldText(CPlayerDetailsDlg::kWatched), "bob");
    EXPECT_EQ(dialog.GetPortrait().width(), 32);  // the default icon

    // The first SetUser found no file for portrait 4 and fell back to the icon. The file is
    // written now, and the temporary stream closes it at the end of the statement, so the next
    // SetUser can read it in full.
    std::vector<uint8_t> bmp = MakeBmp(24, 24, 0x0000FF, 0x0000FF);
    std::ofstream(dir.GetPath() + "4_0.bmp", std::ios::binary)
        .write(reinterpret_cast<const char *>(bmp.data()), std::streamsize(bmp.size()));
    dialog.SetUser(record);
    EXPECT_EQ(dialog.GetPortrait().width(), 24);

    dialog.ShowBeside(record, 900, 40);
    // The dialog goes to the left of the given x with a gap of 5, so its right side ends at 895.
    EXPECT_EQ(dialog.pos(), QPoint(900 - 5 - dialog.width(), 40));
    EXPECT_TRUE(dialog.isVisible());
    dialog.OnRefresh();
    EXPECT_TRUE(dialog.isVisible());
    dialog.OnClose();
    EXPECT_FALSE(dialog.isVisible());
    dialog.ShowBeside(record, 900, 40);
    dialog.reject();  // Escape hides
    EXPECT_FALSE(dialog.isVisible());
    // The log covers all the calls above, so an additional sound or hall request from any of them
    // would fail here.
    EXPECT_EQ(host.log, (std::vector<std::string> {"sound 29010/0", "hall 55", "sound 29010/0"}));
}

TEST(PlayerDetails, WatchedNameOfAChairOutsideTheTableIsEmpty)
{
    CTestGameApp app;
    UserRecord record {};
    record.nLookOn = 1;
    // The values lie just below the chairs, at 8 as the first number refused on the upper side,
    // and far beyond.
    for (int32_t nChair : {-1, 8, 144, 0x7FFFFFFF}) {
        SCOPED_TRACE(nChair);
        record.nChair = nChair;
        // The field is filled to its last byte with no terminator, so returning without writing to
        // it would leave visible text.
        std::memset(record.szWatchedName, 'x', sizeof record.szWatchedName);
        app.FillWatchedName(record);
        EXPECT_EQ(ReadTextField(record.szWatchedName), "");
    }
}

// One pane size and host setting, with the expected corners listed in the order of the button ids,
// not from left to right.
struct LayoutRow {
    const char *pszName;
    int nWidth, nHeight;
    int nButtonWidth, nButtonHeight;
    bool bSmallScreen;
    int32_t nSeatFlag;
    // x, y of 1001, 1002, 1003, 1004.
    std::array<QPoint, 4> expected;
};

TEST(OperatePane, ButtonLayout)
{
    // Four buttons of 50 leave 100 of 300 for five gaps, so each is 20 and the second button
    // starts at 20 + 50 + 20 = 90. Vertically (60 - 36) / 2 = 12. Width 303 leaves 103, still 20 a
    // gap. The stacked case runs 1002, 1004, 1001, 1003 from the top in steps of 36, the button
    // height.
    const LayoutRow rows[] = {
        {"row of four", 300, 60, 50, 36, false, 1, {{{20, 12}, {90, 12}, {160, 12}, {230, 12}}}},
        {"gaps rounded down", 303, 41, 50, 36, false, 2, {{{20, 2}, {90, 2}, {160, 2}, {230, 2}}}},
        {"small screen, seat flag 1", 300, 60, 50, 36, true, 1, {{{20, 12}, {90, 12}, {160, 12}, {230, 12}}}},
        {"small screen, seat flag 2: stacked", 300, 200, 50, 36, true, 2, {{{0, 72}, {0, 0}, {0, 108}, {0, 36}}}},
        {"buttons of size 0", 300, 60, 0, 0, false, 1, {{{60, 30}, {120, 30}, {180, 30}, {240, 30}}}},
    };
    for (const LayoutRow &row : rows) {
        SCOPED_TRACE(row.pszName);
        FakeOperateHost host;
        host.bSmallScreen = row.bSmallScreen;
        host.nSeatFlag = row.nSeatFlag;
        CMJOperateView pane(host);
        // The size is set before the pane is shown, so the layout made then already uses it.
        pane.SetButtonSize(row.nButtonWidth, row.nButtonHeight);
        pane.resize(row.nWidth, row.nHeight);
        pane.show();  // the size change reaches a shown pane
        const int ids[] = {1001, 1002, 1003, 1004};
        for (size_t i = 0; i < 4; ++i) {
            QRect geometry = pane.GetButton(ids[i])->geometry();
            EXPECT_EQ(geometry.topLeft(), row.expected[i]) << ids[i];
            EXPECT_EQ(geometry.size(), QSize(row.nButtonWidth, row.nButtonHeight)) << ids[i];
        }
    }
}

TEST(OperatePane, ButtonSizeFromTheSkin)
{
    platform::testing::TempDir dir;
    struct Row {
        const char *pszIni;
        QSize expected;
    };
    // The second skin has no DLGBAR section, and its buttons get size 0.
    const Row rows[] = {
        {"[DLGBAR]\r\nBTNWidth=40\r\nBTNHeight=30\r\n", {40, 30}},
        {"[SKIN]\r\nName=plain\r\n", {0, 0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pszIni);
        // Both rows use the same path. Truncating removes the first skin's text, and the file is
        // closed before LoadSkin reads it.
        std::ofstream(dir.GetPath() + "skin.ini", std::ios::trunc) << row.pszIni;
        ASSERT_TRUE(CSkinLibrary::Instance().LoadSkin(dir.GetPath() + "skin.ini"));
        CMainSkinManager manager(dir.GetPath(), dir.GetPath() + "Ruvo.ini");
        manager.SetSkinPath(dir.GetPath() + "skin.ini");
        FakeOperateHost host;
        host.pSkinManager = &manager;
        CMJOperateView pane(host);
        pane.resize(300, 60);
        pane.show();
        pane.ApplySkin();
        EXPECT_EQ(pane.GetButtonWidth(), row.expected.width());
        EXPECT_EQ(pane.GetButton(1004)->size(), row.expected);
    }
    // The library is one shared instance, so a skin left loaded would carry over into tests that
    // run later in this process.
    CSkinLibrary::Instance().UnloadSkin();
}

TEST(OperatePane, ButtonActions)
{
    FakeOperateHost host;
    CMJOperateView pane(host);
    pane.resize(300, 60);
    for (int nId : {1001, 1002, 1003, 1004})
        pane.GetButton(nId)->click();
    // Four clicks leave three entries, so one of the buttons does nothing that the host can see.
    EXPECT_EQ(host.log, (std::vector<std::string> {"open http://web.example/rules/Ruvo.html unsigned", "settings",
                                                   "close"}));
    EXPECT_FALSE(pane.GetButton(1001)->toolTip().isEmpty());
    // The pane answers the game start message with 0 and asks nothing of its host, so the log
    // keeps its three entries.
    EXPECT_EQ(platform::SendMessage(pane.GetHandle(), WM_GAME_START, 0, 0), 0);
    EXPECT_EQ(host.log.size(), 3u);
}

}  // namespace
