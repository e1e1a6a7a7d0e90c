// The generated tree: the same bytes on every run, and every picture the
// program registers loads through the engine at the size its readers
// address.
#include "engine/core/GameBase.h"
#include "engine/resource/EngineFiles.h"
#include "engine/resource/ImageRecord.h"
#include "engine/testing/FacadeTestSupport.h"
#include "platform/GbkText.h"
#include "platform/IniFile.h"
#include "platform/MusicDevice.h"
#include "platform/WaveStore.h"

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

// The tree is built before these tests run, and its path is fixed at compile time.
const fs::path kTree = MJ_ASSET_DIR;
// Only these folders are compared between runs. The second run below is given no game ini name, so
// an ini written in the built tree would have no counterpart there.
const char *const kGeneratedFolders[] = {"skins", "sound", "res/sound"};

// Maps each file's path relative to the root to its whole content, so two trees under different
// roots compare key by key. A root holding none of the folders gives an empty map, not an error.
std::map<std::string, std::string> ReadTree(const fs::path &root)
{
    std::map<std::string, std::string> files;
    for (const char *folder : kGeneratedFolders) {
        // The directory iterator throws on a folder that does not exist, so the check has to come
        // first.
        if (!fs::exists(root / folder))
            continue;
        for (const auto &entry : fs::recursive_directory_iterator(root / folder)) {
            if (!entry.is_regular_file())
                continue;
            // Binary mode keeps the bytes as they are on disk on every platform, which a byte
            // comparison needs.
            std::ifstream in(entry.path(), std::ios::binary);
            files[fs::relative(entry.path(), root).string()] =
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return files;
}

// Runs the asset tool again into an empty folder and compares the result with the tree from the
// build, file by file.
TEST(AssetTree, SecondRunWritesTheSameBytes)
{
    platform::testing::TempDir dir;
    QProcess tool;
    // With OUTDIR as its one argument the tool writes art and sound and leaves out the step that
    // names styles in an ini.
    tool.start(MJ_ASSET_TOOL, {QString::fromStdString(dir.GetPath())});
    // However long a loaded machine takes; ctest's time-out ends a hang.
    ASSERT_TRUE(tool.waitForFinished(-1));
    // The tool exits with 1 when its canvas counted a failure, so an incomplete tree stops the
    // test here, before the comparison.
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

    const auto built = ReadTree(kTree);
    const auto again = ReadTree(dir.GetPath());
    // Two empty maps would compare as equal. The floor of 300 files keeps a wrong path or an
    // almost empty tree from passing.
    ASSERT_GT(built.size(), 300u);
    // Equal counts, together with finding every built name in the second tree, prove that both
    // hold the same set of files.
    ASSERT_EQ(built.size(), again.size());
    for (const auto &[name, bytes] : built) {
        auto it = again.find(name);
        ASSERT_NE(it, again.end()) << name;
        // A plain boolean is checked here, because an equality macro would print both binary files
        // in full when they differ.
        EXPECT_TRUE(it->second == bytes) << name << " differs between runs";
    }
}

// Checks three groups: the built-in sounds through the store that loads them, a sample of the
// voice files, and the music of each style.
TEST(AssetTree, SoundsAreWhereTheirReadersLook)
{
    platform::WaveStore store(kTree);
    for (const auto &range : platform::kBuiltInSoundIds) {
        // Both ends of a range are ids in use, hence the comparison with <=.
        for (uint32_t id = range.dwFirst; id <= range.dwLast; ++id)
            EXPECT_TRUE(store.LoadWave(id, "SOUND").has_value()) << id;
    }
    for (const char *voice : {"00", "01", "10", "11"}) {
        for (const char *file : {"peng0", "gang2", "hu1", "liuju", "zimo", "1", "29", "37", "48"}) {
            fs::path path = kTree / "sound" / voice / (std::string(file) + ".wav");
            // A plain PCM WAVE header takes 44 bytes, so a larger file also holds sample data. For
            // a missing file file_size throws, which fails the test too.
            EXPECT_GT(fs::file_size(path), 44u) << path;
        }
    }
    for (const char *style : {"Classic", "Carton"}) {
        std::ifstream in(kTree / "sound" / style / "default.mp3", std::ios::binary);
        // The three bytes start as zeros. If the file is missing or shorter, zeros remain, and
        // they match none of the accepted beginnings.
        std::string head(3, '\0');
        in.read(head.data(), 3);
        // An MP3 starts with its ID3 tag or a frame sync; without an encoder
        // the tree holds a WAVE image under the same name.
        EXPECT_TRUE(head == "ID3" || (static_cast<uint8_t>(head[0]) == 0xFF) || head == "RIF") << style;
    }
}

// The engine must keep a missing or broken file from passing unnoticed: the
// fatal path shows a box and exits, which here fails the test loudly.
class AbortingShell : public engine::testing::RecordingShell {
public:
    // The engine passes its text in GBK, which is turned into UTF-8 so that the message is
    // readable on stderr.
    void ShowModalBox(const std::string &gbkText, const std::string &, engine::BoxIcon) override
    {
        std::fprintf(stderr, "fatal load: %s\n", platform::GbkToUtf8(gbkText).c_str());
        // Abort ends the whole test program, not just the current test, so nothing runs on after a
        // fatal load.
        std::abort();
    }
};

// One expected picture: its folder under skins, its file name in UTF-8, the colour key to load it
// with, and its size in pixels. The key is a COLORREF with blue in the high byte, so 0xFF0000 is
// blue and not red.
struct Picture {
    const char *folder;
    const char8_t *file;
    uint32_t dwColorKey;
    int nWidth;
    int nHeight;
};

// The magenta key, for rows that need neither the blue nor the green one.
constexpr uint32_t kNone = engine::kMagentaKey;

// Strip widths follow from the 47 columns: 2538 is 47 x 54, 1974 is 47 x 42 and 1551 is 47 x 33.
// The small strip is 1035 wide, which is 46 steps of 22 plus a last cell of 23, the width of
// mj_smallback0. A change to a cell size in the generator must be matched here.
const Picture kPictures[] = {
    {"Common", u8"dice1.bmp", 0xFF0000, 954, 99},  {"Common", u8"dice12.bmp", 0xFF0000, 954, 99},
    {"Common", u8"hu.bmp", kNone, 128, 128},        {"Common", u8"clock_digit.bmp", 0x00FF00, 80, 17},
    {"Common", u8"AskKanPai.bmp", kNone, 80, 30},   {"Common", u8"start.bmp", kNone, 80, 30},
    {"Common", u8"Autoplay.png", kNone, 180, 40},   {"Common", u8"buff.bmp", kNone, 51, 30},
    {"Common", u8"arrowhead.bmp", kNone, 12, 20},   {"Common", u8"note.bmp", kNone, 160, 60},
    {"Common", u8"hand.png", kNone, 64, 48},        {"Common", u8"partical.png", kNone, 100, 20},
    {"Common", u8"TableCloth0.bmp", kNone, 744, 710}, {"Common", u8"音乐.pps", kNone, 51, 25},
    {"Common", u8"换肤.pps", kNone, 51, 25},        {"Common", u8"排序.pps", kNone, 51, 25},
    {"Common", u8"托管.pps", kNone, 51, 25},        {"Common", u8"截图.pps", kNone, 51, 25},
    {"Common", u8"waitsolo3.png", kNone, 295, 28},  {"Common", u8"yinliang.pps", kNone, 26, 21},
    {"Common", u8"yinnum.png", kNone, 120, 20},     {"Common", u8"yinzi.bmp", 0x00FF00, 21, 12},
    {"Common", u8"yinwan.png", kNone, 18, 20},
    {"Common", u8"dice1.png", kNone, 240, 39},      {"Common", u8"dice2.png", kNone, 240, 39},
    {"Common", u8"ready.png", kNone, 76, 32},
    {"Classic", u8"mj_large1024.bmp", kNone, 2538, 77}, {"Classic", u8"mj_large800.bmp", kNone, 1974, 60},
    {"Classic", u8"mj_middle0.bmp", kNone, 1551, 32},   {"Classic", u8"mj_middle2.bmp", kNone, 1551, 32},
    {"Classic", u8"mj_middle1.bmp", kNone, 1222, 36},   {"Classic", u8"mj_middle3.bmp", kNone, 1222, 36},
    {"Classic", u8"mj_back0.bmp", kNone, 33, 32},       {"Classic", u8"mj_back1.bmp", kNone, 26, 36},
    {"Classic", u8"mj_side0.bmp", kNone, 19, 49},       {"Classic", u8"mj_side2.bmp", kNone, 19, 49},
    {"Classic", u8"mj_side1.bmp", kNone, 26, 37},       {"Classic", u8"mj_small0.bmp", kNone, 1035, 23},
    {"Classic", u8"mj_smallback0.bmp", kNone, 23, 23},  {"Classic", u8"mj_small1.bmp", kNone, 799, 27},
    {"Classic", u8"mj_smallback1.bmp", kNone, 17, 27},  {"Classic", u8"clock.bmp", kNone, 65, 65},
    {"Classic", u8"clock_hand.bmp", kNone, 448, 56},    {"Classic", u8"mj_joker.bmp", kNone, 54, 77},
    {"Classic", u8"PGCHG.png", kNone, 240, 40},         {"Classic", u8"frame0_left.png", kNone, 10, 48},
    {"Classic", u8"frame0_main.png", kNone, 48, 48},    {"Classic", u8"frame0_right.png", kNone, 10, 48},
    {"Classic", u8"frame1_left.bmp", kNone, 10, 30},    {"Classic", u8"frame1_main.bmp", kNone, 40, 30},
    {"Classic", u8"frame1_right.bmp", kNone, 24, 30},
    {"Carton", u8"mj_large1024.bmp", kNone, 2538, 77},  {"Carton", u8"frame0_left.bmp", kNone, 10, 48},
    {"Carton", u8"frame0_main.bmp", kNone, 48, 48},     {"Carton", u8"frame0_right.bmp", kNone, 10, 48},
    {"Carton", u8"clock_hand.bmp", kNone, 448, 56},     {"Carton", u8"mj_small0.bmp", kNone, 1035, 23},
};

// Gives these tests the fixture's Game() and its m_shell under a suite name of their own.
class AssetLoadTest : public engine::testing::FacadeTest {};

// Loads each row of the table through the engine, not through QImage, so the file name, the
// decoder and the colour key are used as the program uses them.
TEST_F(AssetLoadTest, EveryRegisteredPictureLoadsAtItsSize)
{
    AbortingShell shell;
    engine::SetEngineShell(&shell);
    // The generated tree stands in for the program directory, and the skins subfolder set for each
    // row is looked up from there.
    engine::SetExeDir(kTree.string());
    for (const Picture &picture : kPictures) {
        SCOPED_TRACE(reinterpret_cast<const char *>(picture.file));
        Game().SetResourceSubdir(std::string("skins\\") + picture.folder);
        // The engine takes file names in GBK. Without the conversion the Chinese names in the
        // table would not match what it expects.
        const std::string file = platform::Gbk(picture.file);
        const uint32_t dwId = Game().LoadImageResource(file, 1, file, picture.dwColorKey, 1);
        // An id of 0 counts as a failed load, and there would be no record to ask for its size.
        ASSERT_NE(dwId, 0u);
        const engine::ImageRecord *pImage = Game().GetResourceRecord(dwId);
        ASSERT_NE(pImage, nullptr);
        EXPECT_EQ(pImage->m_wWidth, picture.nWidth);
        EXPECT_EQ(pImage->m_wHeight, picture.nHeight);
    }
    // The aborting shell lives on this function's stack, so the fixture's own shell goes back in
    // before it is destroyed.
    engine::SetEngineShell(&m_shell);
}

// Looks at the decoded pixels themselves, four bytes each in the order blue, green, red, alpha.
TEST_F(AssetLoadTest, PicturesKeepTheirTransparencyRules)
{
    engine::SetExeDir(kTree.string());
    Game().SetResourceSubdir("skins\\Common");
    // A keyed die strip: the blue corner is transparent, the die is not.
    const uint32_t dwDice = Game().LoadImageResource("dice1.bmp", 1, "dice", 0xFF0000, 1);
    const engine::ImageRecord *pDice = Game().GetResourceRecord(dwDice);
    ASSERT_NE(pDice, nullptr);
    // The alpha test below reads four bytes per pixel, which would be wrong for a palette image
    // with its one index per pixel.
    ASSERT_FALSE(pDice->IsPaletteImage());
    const uint8_t *corner = &pDice->m_pixels[0];
    // Alpha 0 in the first pixel shows that the blue key passed at loading was applied.
    EXPECT_EQ(corner[3], 0);

    // The auto-play marker's glyphs are one flat colour: every visible pixel
    // is exactly COLORREF 0xFF2020 (blue 0xFF), which the recolour swaps.
    const uint32_t dwMark = Game().LoadImageResource("Autoplay.png", 1, "mark", kNone, 1);
    const engine::ImageRecord *pMark = Game().GetResourceRecord(dwMark);
    ASSERT_NE(pMark, nullptr);
    int nVisible = 0, nOther = 0;
    // Walks at most 180 x 40 pixels of four bytes, 28800 bytes in all, and stops sooner if the
    // buffer is shorter.
    for (size_t i = 0; i + 4 <= pMark->m_pixels.size() && i < size_t {180} * 40 * 4; i += 4) {
        const uint8_t *p = &pMark->m_pixels[i];
        // The colour under a fully transparent pixel is never seen, so it may be anything.
        if (p[3] == 0)
            continue;
        ++nVisible;
        // Alpha must be exactly 255, so a half-transparent pixel at a smoothed edge counts as
        // wrong even in the right colour.
        if (p[0] != 0xFF || p[1] != 0x20 || p[2] != 0x20 || p[3] != 255)
            ++nOther;
    }
    // Without this floor an empty picture would pass, since it has no pixel of a wrong colour
    // either.
    EXPECT_GT(nVisible, 100);
    EXPECT_EQ(nOther, 0);
}

}  // namespace

namespace {

// The real mixer (SDL's dummy output under the test environment) decodes and
// plays each style's generated music.
TEST(AssetTree, MusicPlaysOnTheRealDevice)
{
    for (const char *style : {"Classic", "Carton"}) {
        SCOPED_TRACE(style);
        // A new device for each style keeps the state of the first file from helping the second.
        platform::MusicDevice device;
        const std::string path = (kTree / "sound" / style / "default.mp3").string();
        device.Open(path);
        // The length comes back as text, and "0" here means that nothing playable was opened.
        EXPECT_NE(device.QueryLength(path), "0");
        device.Play(path);
        EXPECT_EQ(device.QueryMode(path), platform::kMusicModePlaying);
        device.Close(path);
    }
}

}  // namespace

namespace {

// Every picture each window skin names exists and decodes; the operate
// pane's buttons get their size.
TEST(AssetTree, WindowSkinsNameOnlyPicturesTheyHave)
{
    // Starts from each skin's ini and follows its keys to the files, so a wrong entry in the ini
    // fails as well as a wrong picture.
    for (const char *pszSkin : {"skin1", "skin2"}) {
        SCOPED_TRACE(pszSkin);
        const std::string ini = (kTree / "skins" / pszSkin / "skin.ini").string();
        EXPECT_EQ(platform::GetPrivateProfileString("SKIN", "Name", "", ini, 260), pszSkin);
        // The default of 0 differs from the expected size, so a missing key cannot pass for a
        // right one.
        EXPECT_EQ(platform::GetPrivateProfileInt("DLGBAR", "BTNWidth", 0, ini), 50);
        EXPECT_EQ(platform::GetPrivateProfileInt("DLGBAR", "BTNHeight", 0, ini), 36);
        struct Case {
            const char *key;
            int nWidth;
            int nHeight;
        };
        // The classic tile strips have no extra pixel: MJ_LARGE2 is 47 x 42 = 1974 wide and
        // MJ_SMALL0 is 47 x 22 = 1034, one less than mj_small0 in the style folder.
        for (const Case &c : {Case {"CommDlgBK", 320, 120}, Case {"OperateBK", 64, 36}, Case {"MJ_ZHUANG", 24, 24},
                              Case {"MJ_LARGE2", 47 * 42, 60}, Case {"MJ_SMALL0", 47 * 22, 23},
                              Case {"MJ_SMALLBACK1", 17, 26}, Case {"CLOCK_HAND", 448, 56},
                              Case {"CLOCK_DIGIT", 80, 17}, Case {"DICE12", 954, 99}, Case {"SplitterVerBK", 8, 64}}) {
            const std::string file = platform::GetPrivateProfileString("BitmapResource", c.key, "", ini, 260);
            // With an empty name the path would be the skin folder itself, so the test stops
            // before loading.
            ASSERT_FALSE(file.empty()) << c.key;
            QImage image(QString::fromStdString((kTree / "skins" / pszSkin / file).string()));
            // An image that could not be read has width and height 0, so the size checks also
            // prove that the file decodes.
            EXPECT_EQ(image.width(), c.nWidth) << c.key;
            EXPECT_EQ(image.height(), c.nHeight) << c.key;
        }
        EXPECT_FALSE(QImage(QString::fromStdString((kTree / "skins" / pszSkin / "skin.ico").string())).isNull());
    }
}

// A skin change shows: the pictures the panes and splitters tile differ in
// colour between the two skins, and so do the colours their ini files give.
TEST(AssetTree, TheTwoWindowSkinsDifferInColour)
{
    // Finds the picture through the skin's ini and samples the one pixel at (3, 3). That spot has
    // to show the skin's own colour in each picture listed below.
    auto pixelOf = [](const char *pszSkin, const char *pszKey) {
        const std::string ini = (kTree / "skins" / pszSkin / "skin.ini").string();
        const std::string file = platform::GetPrivateProfileString("BitmapResource", pszKey, "", ini, 260);
        return QImage(QString::fromStdString((kTree / "skins" / pszSkin / file).string())).pixel(3, 3);
    };
    for (const char *pszKey : {"OperateBK", "SplitterVerBK", "SplitterHorBK", "TableCloth", "CommDlgBK"})
        EXPECT_NE(pixelOf("skin1", pszKey), pixelOf("skin2", pszKey)) << pszKey;
    // Returns the ini text as written. The colours are compared as strings and never parsed.
    auto valueOf = [](const char *pszSkin, const char *pszSection, const char *pszKey) {
        return platform::GetPrivateProfileString(pszSection, pszKey, "",
                                                 (kTree / "skins" / pszSkin / "skin.ini").string(), 260);
    };
    EXPECT_NE(valueOf("skin1", "FRAMECOLOR", "LeftOut"), valueOf("skin2", "FRAMECOLOR", "LeftOut"));
    EXPECT_NE(valueOf("skin1", "CommColors", "WaitBarfg"), valueOf("skin2", "CommColors", "WaitBarfg"));
}

}  // namespace

namespace {

// The program's game ini in the tree names the tile styles the tree holds,
// two different ones, so the skin button has a style to change to.
TEST(AssetTree, TheGameIniNamesTheTileStylesTheTreeHolds)
{
    const std::string ini = (kTree / MJ_GAME_INI).string();
    ASSERT_TRUE(fs::exists(ini)) << ini;
    std::vector<std::string> styles;
    // Style2 is left unnamed by the tool, so three slots are read and two names are expected.
    for (int i = 0; i < 3; ++i) {
        std::string name = platform::GetPrivateProfileString("SKIN", "Style" + std::to_string(i), "", ini, 256);
        if (name.empty())
            continue;
        SCOPED_TRACE(name);
        // Both the tiles and the music of a named style must exist, as a style is made of a folder
        // under skins and one under sound.
        EXPECT_TRUE(fs::exists(kTree / "skins" / name / "mj_large1024.bmp"));
        EXPECT_TRUE(fs::exists(kTree / "sound" / name / "default.mp3"));
        styles.push_back(name);
    }
    // Stops the test on any other count, which also guards the two indexed reads below.
    ASSERT_EQ(styles.size(), 2u);
    EXPECT_EQ(styles[0], "Classic");
    EXPECT_NE(styles[0], styles[1]);
}

// The install step names the styles in an ini a player has already used and
// keeps everything else it holds, byte for byte.
TEST(AssetTree, NamingTheStylesKeepsTheRestOfTheIni)
{
    // Runs the tool's --name-styles mode twice: on an ini with content, then on a path whose
    // folders do not exist yet.
    platform::testing::TempDir dir;
    const std::string ini = dir.GetPath() + "/lib/Ruvo.ini";
    // An output stream creates a file but not its folder.
    fs::create_directories(dir.GetPath() + "/lib");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the tool opens it. The content covers each case: Style0 is absent and gets added,
    // Style1 has an old value to replace, and Default and Music must survive.
    std::ofstream(ini, std::ios::binary) << "[GAMESET]\r\nMusic=1\r\n[SKIN]\r\nDefault=1\r\nStyle1=Old\r\n";
    QProcess tool;
    tool.start(MJ_ASSET_TOOL, {"--name-styles", QString::fromStdString(ini)});
    ASSERT_TRUE(tool.waitForFinished(-1));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    EXPECT_EQ(platform::GetPrivateProfileString("SKIN", "Style0", "", ini, 256), "Classic");
    EXPECT_EQ(platform::GetPrivateProfileString("SKIN", "Style1", "", ini, 256), "Carton");
    EXPECT_EQ(platform::GetPrivateProfileInt("SKIN", "Default", 0, ini), 1);
    EXPECT_EQ(platform::GetPrivateProfileInt("GAMESET", "Music", 0, ini), 1);

    // A fresh install: the folder and the file are made.
    const std::string fresh = dir.GetPath() + "/new/lib/mjclient/Ruvo.ini";
    // The tool creates the parent folders itself before it writes. The same QProcess can be
    // started again because its first run has ended.
    tool.start(MJ_ASSET_TOOL, {"--name-styles", QString::fromStdString(fresh)});
    ASSERT_TRUE(tool.waitForFinished(-1));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    // Style1 is written last, and the tool gives up at the first failed write, so finding it shows
    // that both writes went through.
    EXPECT_EQ(platform::GetPrivateProfileString("SKIN", "Style1", "", fresh, 256), "Carton");
}

}  // namespace
