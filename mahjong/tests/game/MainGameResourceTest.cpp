// Screen set-up and skins on the generated tree: the resource id table, the
// tile metrics, the bar image lists, the [SKIN] and [GAMESET] settings, the
// skin change and the music.
#include "mahjong/testing/MainGameTestSupport.h"

#include "engine/resource/CodecLayerDecoder.h"
#include "engine/resource/ImageDecoding.h"
#include "engine/resource/ResourceManager.h"
#include "engine/resource/ResourceRecord.h"

namespace {

std::string PathOf(RecordingMainGame &game, uint32_t dwId)
{
    engine::ResourceRecord *pRecord = game.GetResources().FindRecord(dwId);
    return pRecord != nullptr ? platform::GbkToUtf8(pRecord->m_strPath) : std::string();
}

bool EndsWith(const std::string &text, const std::string &tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class MainGameMusicTest : public MainGameTest {
protected:
    // A play command for a track whose path ends with tail.
    bool Played(const std::string &tail) const
    {
        for (const std::string &command : m_pMusic->vecCommands) {
            if (command.rfind("play ", 0) == 0 && EndsWith(command, tail))
                return true;
        }
        return false;
    }
};

TEST_F(MainGameTest, LoadFillsTheResourceTableMetricsAndBars)
{
    Load();
    for (size_t i = 0; i < kImageIdCount; ++i) {
        const bool bEmpty = i == 12 || i == 15 || i == 24 || i == 50;
        EXPECT_EQ(Game().GetImageId(i) == 0, bEmpty) << i;
    }
    EXPECT_TRUE(EndsWith(PathOf(Game(), Game().GetImageId(kImgLarge)), "mj_large1024.bmp"));
    EXPECT_TRUE(EndsWith(PathOf(Game(), Game().GetImageId(kImgOperateBar)), "frame0_left.png"));
    EXPECT_EQ(Game().GetCurrentStyle(), "Classic");

    const int32_t kMetrics[kMetricCount] = {54, 77, 13, 22, 17, 16, 10, 21, 33, 11, 26, 25, 11, 21, 33, 11, 26,
                                            25, 11, 26, 23, 19, 26, 25, 12, 26, 23, 19, 0,  40, 40, 51, 25};
    for (size_t i = 0; i < kMetricCount; ++i)
        EXPECT_EQ(Game().GetMetric(i), kMetrics[i]) << i;
    // The own hand of fourteen large tiles with 12 to spare at each end.
    EXPECT_EQ(m_app.m_nLeastTableWidth, 14 * 54 + 2 * 12);

    // The bars read left, right, middle.
    const auto &operate = Game().GetOperateBarImages();
    ASSERT_EQ(operate.size(), 3u);
    EXPECT_EQ(operate[0].dwResourceId, Game().GetImageId(kImgOperateBar));
    EXPECT_EQ(operate[1].dwResourceId, Game().GetImageId(kImgOperateBar + 2));
    EXPECT_EQ(operate[2].dwResourceId, Game().GetImageId(kImgOperateBar + 1));
    const auto &system = Game().GetSystemBarImages();
    ASSERT_EQ(system.size(), 3u);
    EXPECT_EQ(system[1].dwResourceId, Game().GetImageId(kImgSystemBar + 2));
    EXPECT_EQ(system[1].nWidth, 24);
}

// The dice strips wait for their first draw and the cloth's picture is let
// go once the renderer keeps it scaled; looked up later, each decodes as it
// would have at registration, the dice with their blue key.
TEST_F(MainGameTest, PicturesDecodedAfterTheStartLookAsAtRegistration)
{
    Start();
    for (size_t i = kImgDice1; i < kImgDice1 + 12; ++i) {
        SCOPED_TRACE(i);
        const engine::ImageRecord *pDice = Game().GetResourceRecord(Game().GetImageId(i));
        ASSERT_NE(pDice, nullptr);
        EXPECT_EQ(pDice->m_dwColorKey, 0xFF0000u);
        ASSERT_EQ(pDice->GetBytesPerPixel(), 4u);
        size_t nKeyed = 0;
        for (size_t p = 0; p + 4 <= pDice->m_pixels.size(); p += 4) {
            const uint8_t *pPixel = &pDice->m_pixels[p];
            const bool bBlue = pPixel[0] == 0xFF && pPixel[1] == 0 && pPixel[2] == 0;
            ASSERT_EQ(pPixel[3], bBlue ? 0 : 255) << p / 4;
            nKeyed += bBlue ? 1 : 0;
        }
        EXPECT_GT(nKeyed, 0u);
    }
    const engine::ImageRecord *pCloth = Game().GetResourceRecord(Game().GetImageId(kImgTableCloth));
    ASSERT_NE(pCloth, nullptr);
    EXPECT_EQ(pCloth->m_wWidth, 744);
    EXPECT_EQ(pCloth->m_wHeight, 710);
}

// The tiles that show from the deal on come up with the started table
// undecoded: each is decoded at its first lookup, once.
TEST_F(MainGameTest, TileFacesWaitForTheirFirstDraw)
{
    size_t nDecodes = 0;
    engine::SetImageDecoder([&](std::span<const uint8_t> bytes, uint32_t dwType, bool bAllFrames, int32_t nLast) {
        ++nDecodes;
        return engine::DecodeWithDefaultCodec(bytes, dwType, bAllFrames, nLast);
    });
    struct Restore {
        ~Restore() { engine::SetImageDecoder(nullptr); }
    } restore;
    Start();
    const size_t kDeferred[] = {kImgSmall0, kImgSmall0 + 1, kImgBack0, kImgBack0 + 1, kImgMiddle0, kImgMiddle0 + 3,
                                kImgSide0, kImgSide0 + 2, kImgJoker, kImgHu};
    for (size_t i : kDeferred) {
        SCOPED_TRACE(i);
        const size_t nBefore = nDecodes;
        const engine::ImageRecord *pTile = Game().GetResourceRecord(Game().GetImageId(i));
        ASSERT_NE(pTile, nullptr);
        EXPECT_GT(pTile->m_wWidth, 0);
        EXPECT_EQ(nDecodes, nBefore + 1);
        Game().GetResourceRecord(Game().GetImageId(i));
        EXPECT_EQ(nDecodes, nBefore + 1);
    }
}

// The renderer keeps the cloth scaled, so neither a full refresh nor a
// layout (the start makes both) decodes the let-go picture to scale it
// again. With its file out of reach, a decode would end the program.
TEST_F(MainGameTest, RefreshAndLayoutLeaveTheScaledClothAlone)
{
    Start();
    const uint32_t dwCloth = Game().GetImageId(kImgTableCloth);
    engine::ResourceRecord *pCloth = Game().GetResources().FindRecord(dwCloth);
    ASSERT_NE(pCloth, nullptr);
    const std::string strPath = pCloth->m_strPath;
    Game().GetResources().ReleaseObject(dwCloth);
    pCloth->m_strPath += ".gone";
    Game().RefreshRows(100);
    Game().OnLayout();
    pCloth->m_strPath = strPath;
    EXPECT_NE(Game().GetResourceRecord(dwCloth), nullptr);
}

TEST_F(MainGameTest, SmallScreenTakesTheSmallLargeTiles)
{
    m_host.m_nScreenHeight = 600;
    Load();
    EXPECT_TRUE(EndsWith(PathOf(Game(), Game().GetImageId(kImgLarge)), "mj_large800.bmp"));
    EXPECT_EQ(Game().GetMetric(kMetricLargeWidth), 42);
    EXPECT_EQ(Game().GetMetric(kMetricLargeHeight), 60);
    EXPECT_EQ(m_app.m_nLeastTableWidth, 14 * 42 + 2 * 12);
}

// [SKIN] Default picks among the three names; a value outside them is 0.
TEST_F(MainGameTest, SkinIndexFromIniIsClampedAndSavedAtExit)
{
    struct Case {
        const char *pszDefault;
        int nIndex;
        const char *pszStyle;
    };
    for (const Case &c : {Case {nullptr, 0, "Classic"}, Case {"2", 2, "Carton"}, Case {"7", 0, "Classic"},
                          Case {"-1", 0, "Classic"}}) {
        SCOPED_TRACE(c.pszDefault != nullptr ? c.pszDefault : "missing");
        TearDown();
        SetUp();
        if (c.pszDefault != nullptr) {
            WriteIni("SKIN", "Style2", "Carton");
            WriteIni("SKIN", "Default", c.pszDefault);
        }
        Load();
        EXPECT_EQ(Game().GetSkinIndex(), c.nIndex);
        EXPECT_EQ(Game().GetCurrentStyle(), c.pszStyle);
        EXPECT_EQ(Game().GetMusicFlag(), 0);
        m_pDriver->OnDestroy();
        EXPECT_EQ(platform::GetPrivateProfileInt("SKIN", "Default", -5, m_app.m_strIni), c.nIndex);
        EXPECT_EQ(platform::GetPrivateProfileString("GAMESET", "Music", "", m_app.m_strIni, 16), "0");
    }
}

TEST_F(MainGameTest, CartonTakesBitmapBarsOnlyWithItsExactName)
{
    WriteIni("SKIN", "Style0", "Carton");
    Load();
    EXPECT_TRUE(EndsWith(PathOf(Game(), Game().GetImageId(kImgOperateBar)), "frame0_left.bmp"));
    Game().LoadTileImages("carton");
    EXPECT_TRUE(EndsWith(PathOf(Game(), Game().GetImageId(kImgOperateBar)), "frame0_left.png"));
}

TEST_F(MainGameTest, SkinChangeSkipsEmptyAndEqualNames)
{
    struct Case {
        std::array<const char *, 3> styles;
        int nFrom;
        int nTo;
    };
    const Case kCases[] = {
        {{"Classic", "Classic", "Classic"}, 0, 0},
        {{"Classic", "", "Carton"}, 0, 2},
        {{"Classic", "", "Carton"}, 2, 0},
        {{"Classic", "Carton", "Classic"}, 2, 1},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(std::to_string(c.nFrom) + " " + c.styles[1]);
        TearDown();
        SetUp();
        for (int i = 0; i < 3; ++i)
            WriteIni("SKIN", ("Style" + std::to_string(i)).c_str(), c.styles[static_cast<size_t>(i)]);
        WriteIni("SKIN", "Default", std::to_string(c.nFrom));
        Start();
        Game().m_calls.clear();
        Game().ChangeSkin();
        EXPECT_EQ(Game().GetSkinIndex(), c.nTo);
        EXPECT_EQ(Game().GetCurrentStyle(), c.styles[static_cast<size_t>(c.nTo)]);
        EXPECT_EQ(Called("refresh rows 100"), c.nFrom != c.nTo);
    }
}

TEST_F(MainGameMusicTest, MusicFollowsTheFlagAndTheSkin)
{
    WriteIni("GAMESET", "Music", "1");
    WriteIni("SKIN", "Style1", "Carton");
    Start();
    EXPECT_TRUE(Played("sound/Classic/default.mp3"));
    EXPECT_EQ(Game().GetMusicFlag(), 1);

    // A new style restarts the music from its own folder.
    m_pMusic->vecCommands.clear();
    Game().ChangeSkin();
    EXPECT_TRUE(Played("sound/Carton/default.mp3"));

    Game().ToggleMusic();
    EXPECT_EQ(Game().GetMusicFlag(), 0);
    m_pDriver->OnDestroy();
    EXPECT_EQ(platform::GetPrivateProfileInt("GAMESET", "Music", -1, m_app.m_strIni), 0);
}

TEST_F(MainGameTest, MissingMusicFileStillSetsTheFlag)
{
    Load();
    Game().SetSoundDirectory("NoSuchStyle");
    Game().ToggleMusic();
    EXPECT_EQ(Game().GetMusicFlag(), 1);
}

}  // namespace
