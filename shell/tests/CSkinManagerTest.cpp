/*
 * Checks how the skin manager finds skin folders under a program directory, picks the current one
 * and offers them in a menu. Each test builds its own temporary folders and game ini, where Path
 * in the SKIN section stores the chosen skin, then lets a manager work on them. A fake tracker
 * stands in for the popup menu and keeps its items. The loaded skin is also held by the
 * CSkinLibrary singleton, so the fixture unloads it after each test.
 */
#include "shell/CMainSkinManager.h"

#include "controls/COwnerDrawMenu.h"
#include "controls/MenuFlags.h"
#include "controls/testing/FakeMenuTracker.h"
#include "platform/GbkText.h"
#include "platform/IniFile.h"
#include "platform/testing/TempDir.h"
#include "shell/CSkinLibrary.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using platform::Gbk;

// A program directory with a skins folder and the game ini.
class CSkinManagerTest : public ::testing::Test {
protected:
    void SetUp() override { COwnerDrawMenu::SetResourceDir(std::string(MJ_RES_DIR) + "menu/"); }
    void TearDown() override
    {
        CSkinLibrary::Instance().UnloadSkin();
        COwnerDrawMenu::SetResourceDir({});
    }

    // A skin folder; with strIni empty, a folder without "skin.ini".
    std::string MakeSkin(const std::string &strFolder, const std::string &strIni)
    {
        const std::string strDir = m_dir.GetPath() + "skins/" + strFolder + "/";
        std::filesystem::create_directories(strDir);
        if (strIni.empty())
            return {};
        std::ofstream(strDir + "skin.ini", std::ios::binary) << strIni;
        return strDir + "skin.ini";
    }

    std::string GetGameIni() const { return m_dir.GetPath() + "Ruvo.ini"; }
    std::string ReadStoredPath() const { return platform::GetPrivateProfileString("SKIN", "Path", "", GetGameIni()); }

    platform::testing::TempDir m_dir;
};

// Three skins, made out of order: "Blue" has no Name, "empty" no skin.ini.
TEST_F(CSkinManagerTest, ScanAndMenuListSkinsInNameOrderWithTheCurrentChecked)
{
    // The list is ordered by folder name, not by the Name shown: Blue, skin1, skin2. The stored
    // path points at skin2, which gives index 2 and the check mark on the third item.
    const std::string strGreen = MakeSkin("skin2", Gbk(u8"[SKIN]\r\nName= 绿色 \r\n"));
    const std::string strBlue = MakeSkin("Blue", "[DLGBAR]\r\nAdvertLeft=5\r\n");
    MakeSkin("empty", "");
    const std::string strRed = MakeSkin("skin1", Gbk(u8"[SKIN]\r\nName=红色\r\n"));
    platform::WritePrivateProfileString("SKIN", "Path", strGreen, GetGameIni());

    CMainSkinManager manager(m_dir.GetPath(), GetGameIni());
    manager.LoadSkin();
    ASSERT_EQ(manager.GetSkinCount(), 3);
    EXPECT_EQ(manager.GetSkinPathAt(0), strBlue);
    EXPECT_EQ(manager.GetSkinPathAt(1), strRed);
    EXPECT_EQ(manager.GetSkinPathAt(2), strGreen);
    EXPECT_EQ(manager.GetSkinPathAt(3), "");
    EXPECT_EQ(manager.GetSkinPath(), strGreen);
    EXPECT_EQ(manager.FindCurrentIndex(), 2);
    EXPECT_EQ(CSkinLibrary::Instance().GetSkinIni(), strGreen);

    FakeMenuTracker tracker;
    tracker.SetAnswer(20002);
    EXPECT_EQ(manager.ShowSkinMenu(800, 30, nullptr), 20002u);
    const std::vector<FakeMenuTracker::Item> &items = tracker.GetItems();
    // Three skins, a separator and the entry for more skins. Commands count up from 20001 in list
    // order, while 20000 belongs to the closing entry. A skin without a Name gets a general title,
    // and blanks around a Name are trimmed.
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].text, QString::fromUtf8(u8"方案"));
    EXPECT_EQ(items[0].nCommand, 20001u);
    EXPECT_EQ(items[1].text, QString::fromUtf8(u8"红色"));
    EXPECT_EQ(items[2].text, QString::fromUtf8(u8"绿色"));
    EXPECT_EQ(items[2].nCommand, 20003u);
    EXPECT_FALSE(items[0].bChecked);
    EXPECT_FALSE(items[1].bChecked);
    EXPECT_TRUE(items[2].bChecked);
    EXPECT_TRUE(items[3].bSeparator);
    EXPECT_EQ(items[4].text, QString::fromUtf8(u8"更多皮肤..."));
    EXPECT_EQ(items[4].nCommand, 20000u);
    EXPECT_EQ(tracker.GetPoint(), QPoint(800, 30));
    EXPECT_TRUE(tracker.GetFlags() & TPM_RIGHTALIGN);

    manager.UnloadSkin();
    EXPECT_FALSE(manager.IsLoaded());
    EXPECT_EQ(CSkinLibrary::Instance().GetSkinIni(), "");
}

// Past 16 skins a hashed order would scramble the list; the frame acts on
// 64 ids only.
TEST_F(CSkinManagerTest, ManySkinsListInAscendingOrderUpToTheLastCommand)
{
    // Two-digit names keep text order equal to number order, so item i must be skin i. All 70 are
    // counted, but the menu stops at 64 skins, commands 20001 to 20064; with the separator and the
    // closing entry that makes 66 items.
    for (int i = 0; i < 70; ++i) {
        char szName[8];
        std::snprintf(szName, sizeof(szName), "s%02d", i);
        MakeSkin(szName, std::string("[SKIN]\r\nName=") + szName + "\r\n");
    }
    CSkinManager manager(m_dir.GetPath(), GetGameIni());
    manager.ScanSkins();
    ASSERT_EQ(manager.GetSkinCount(), 70);

    FakeMenuTracker tracker;
    manager.ShowSkinMenu(0, 0, nullptr);
    const std::vector<FakeMenuTracker::Item> &items = tracker.GetItems();
    ASSERT_EQ(items.size(), 64u + 2u);
    for (uint32_t i = 0; i < 64; ++i) {
        EXPECT_EQ(items[i].nCommand, 20001 + i);
        EXPECT_EQ(items[i].text, QString::asprintf("s%02u", i));
    }
    EXPECT_TRUE(items[64].bSeparator);
    EXPECT_EQ(items[65].nCommand, 20000u);
}

TEST_F(CSkinManagerTest, StalePathFallsBackToTheFirstSkinAndIsWrittenBack)
{
    // The stored path names no existing file, so loading takes the first skin found and stores its
    // path; the ini and the manager agree afterwards.
    const std::string strDefault = MakeSkin("skin1", "[SKIN]\r\n");
    platform::WritePrivateProfileString("SKIN", "Path", "C:\\Game\\skins\\gone\\skin.ini", GetGameIni());

    CSkinManager manager(m_dir.GetPath(), GetGameIni());
    manager.LoadSkin();
    EXPECT_EQ(manager.GetSkinPath(), strDefault);
    EXPECT_EQ(ReadStoredPath(), strDefault);
    EXPECT_EQ(manager.GetSkinDir(), m_dir.GetPath() + "skins/skin1/");
}

TEST_F(CSkinManagerTest, WithoutAnySkinTheProgramRunsUnskinnedAndTheMenuOffersOnlyMore)
{
    platform::WritePrivateProfileString("SKIN", "Path", "/nowhere/skin.ini", GetGameIni());
    CSkinManager manager(m_dir.GetPath(), GetGameIni());
    manager.LoadSkin();
    EXPECT_FALSE(manager.IsLoaded());
    EXPECT_EQ(manager.FindCurrentIndex(), -1);
    EXPECT_EQ(ReadStoredPath(), "/nowhere/skin.ini");  // nothing better to write

    // With no skins the separator is left out too, so the menu holds a single entry. The tracker
    // has no answer set, and the call returns 0.
    FakeMenuTracker tracker;
    EXPECT_EQ(manager.ShowSkinMenu(10, 10, nullptr), 0u);
    ASSERT_EQ(tracker.GetItems().size(), 1u);
    EXPECT_EQ(tracker.GetItems()[0].nCommand, 20000u);
}

TEST_F(CSkinManagerTest, CurrentSkinIgnoresCaseAndAStoredPathTooLongForItsFieldIsNotUsed)
{
    const std::string strSkin = MakeSkin("skin1", "[SKIN]\r\n");
    CSkinManager manager(m_dir.GetPath(), GetGameIni());
    manager.SetSkinPath(strSkin);
    std::string strUpper = strSkin;
    for (char &c : strUpper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(manager.IsCurrentSkin(strUpper));
    EXPECT_FALSE(manager.IsCurrentSkin(strSkin + "x"));

    // A real file behind a path longer than the 260-byte field.
    std::string strDeep = m_dir.GetPath();
    // The file really exists, so its length alone rules it out: at least 300 bytes of folder
    // against a 260-byte field. Loading then falls back to skin1.
    while (strDeep.size() < 300)
        strDeep += "deeper-and-deeper/";
    std::filesystem::create_directories(strDeep);
    std::ofstream(strDeep + "skin.ini") << "[SKIN]\r\n";
    platform::WritePrivateProfileString("SKIN", "Path", strDeep + "skin.ini", GetGameIni());
    CSkinManager reloaded(m_dir.GetPath(), GetGameIni());
    reloaded.LoadSkin();
    EXPECT_EQ(reloaded.GetSkinPath(), strSkin);

    // A skin folder whose "skin.ini" path does not fit the field is not offered.
    MakeSkin(std::string(250, 'z'), "[SKIN]\r\n");
    // Even without the temporary folder's own path this one takes 6 + 250 + 9 = 265 bytes, from
    // "skins/", the folder name and "/skin.ini", so it misses the field wherever the test runs.
    reloaded.ScanSkins();
    EXPECT_EQ(reloaded.GetSkinCount(), 1);
}

TEST_F(CSkinManagerTest, SkinIniGettersFallBackToTheirDefaults)
{
    // The ini mixes present, empty, non-numeric and missing values, as the getters treat them
    // differently: a missing or empty colour gives the default, but text without digits counts as
    // a value and reads as 0.
    const std::string strSkin = MakeSkin("skin1",
                                         "[DLGBAR]\r\nAdvertLeft=7\r\nBTNWidth=64\r\n"
                                         "[SPLITTER]\r\nVerWidth=abc\r\n"
                                         "[FRAMECOLOR]\r\nLeftIn=1 2 3\r\nRightIn=\r\n"
                                         "[CommColors]\r\nTableColor= 10 20 \r\nBad=red\r\n"
                                         "[BitmapResource]\r\nTableCloth= cloth.bmp \r\n"
                                         "[JPGResource]\r\nLogo=logo.jpg\r\n");
    CSkinManager manager(m_dir.GetPath(), GetGameIni());
    EXPECT_EQ(manager.GetAdvertLeft(), 3);  // no skin yet
    EXPECT_EQ(manager.GetColor("CommColors", "TableColor", 0x004000), 0x004000u);
    manager.SetSkinPath(strSkin);

    EXPECT_EQ(manager.GetAdvertLeft(), 7);
    EXPECT_EQ(manager.GetAdvertTop(), 3);
    EXPECT_EQ(manager.GetButtonWidth(), 64);
    EXPECT_EQ(manager.GetButtonHeight(), 0);
    EXPECT_EQ(manager.GetSplitterWidth(), 0);  // a value without digits reads as 0
    EXPECT_EQ(manager.GetSplitterHeight(), 6);
    EXPECT_EQ(manager.GetDlgBarBKLeftWidth(), 0);
    // The numbers are red, green and blue, and an absent one is 0: 10 and 20 become 0x0A in the
    // low byte and 0x14 above it. In the same way 1 2 3 becomes 0x030201.
    EXPECT_EQ(manager.GetColor("CommColors", "TableColor", 0x004000), 0x00140Au);
    EXPECT_EQ(manager.GetColor("CommColors", "Bad", 0x004000), 0u);
    EXPECT_EQ(manager.GetColor("CommColors", "Missing", 0x004000), 0x004000u);
    const CSkinManager::FrameColors colors = manager.GetFrameColors();
    EXPECT_EQ(colors.crLeftIn, 0x030201u);
    EXPECT_EQ(colors.crLeftOut, 0x808080u);
    EXPECT_EQ(colors.crRightIn, 0xC8D0D4u);  // empty value
    EXPECT_EQ(colors.crRightOut, 0xFFFFFFu);
    // The resource getters join the skin's folder and the trimmed file name; neither image exists
    // here, so the path comes back without the file being required.
    EXPECT_EQ(manager.GetBitmapResource("TableCloth"), m_dir.GetPath() + "skins/skin1/cloth.bmp");
    EXPECT_EQ(manager.GetJpgResource("Logo"), m_dir.GetPath() + "skins/skin1/logo.jpg");
    EXPECT_TRUE(manager.LoadSkinIcon(strSkin).isNull());
}

}  // namespace
