// The table's pictures and music: the shared images, a style's tile and bar
// images, the skin change and the music toggle.
#include "mahjong/CMJGame.h"

#include "mahjong/IMJGameHost.h"
#include "mahjong/rules/IRuleHost.h"

#include "engine/core/ButtonFrame.h"
#include "engine/core/SoundPlayerInterface.h"
#include "engine/resource/EngineFiles.h"
#include "platform/GbkText.h"

#include <string>

namespace {

// The colour keys hold blue in the high byte and red in the low one, the reverse of the usual web
// notation, so 0xFF0000 is blue and not red.
constexpr uint32_t kKeyBlue = 0xFF0000;
constexpr uint32_t kKeyGreen = 0x00FF00;
constexpr int kRelativeToDirectory = 1;

// Words 2 to 27 of the tile metrics; the row layouts read them.
constexpr int32_t kFixedMetrics[26] = {13, 22, 17, 16, 10, 21, 33, 11, 26, 25, 11, 21, 33,
                                       11, 26, 25, 11, 26, 23, 19, 26, 25, 12, 26, 23, 19};

// Builds a GBK name from UTF-8 literals. The digits are ASCII, which is the same in both
// encodings, so they need no conversion: the stem 背面 with n = 1 gives 背面1 in GBK.
std::string Numbered(std::u8string_view stem, int n, std::u8string_view tail = u8"")
{
    return platform::Gbk(stem) + std::to_string(n) + platform::Gbk(tail);
}

}  // namespace

// ImageLoad::Now becomes 1 and any other mode 0. The file name is looked up relative to the
// current resource directory, so the result depends on the last SetSkinDirectory call.
uint32_t CMJGame::LoadImageGbkKey(std::string_view gbkFile, std::string_view gbkKey, uint32_t dwColorKey,
                                  ImageLoad eLoad)
{
    return LoadImageResource(gbkFile, eLoad == ImageLoad::Now ? 1 : 0, gbkKey, dwColorKey, kRelativeToDirectory);
}

// The two names differ in encoding: the file name must already be GBK, while the key is a UTF-8
// literal converted here. Plain ASCII file names can be passed as they are.
uint32_t CMJGame::LoadImage(std::string_view gbkFile, std::u8string_view key, uint32_t dwColorKey, ImageLoad eLoad)
{
    return LoadImageGbkKey(gbkFile, platform::Gbk(key), dwColorKey, eLoad);
}

void CMJGame::SetSkinDirectory(const std::string &gbkName)
{
    SetResourceSubdir("skins\\" + gbkName);
}

// The executable's directory is joined without a separator, so it has to end in one. The sound
// path gets a trailing backslash, which the skin path does not.
void CMJGame::SetSoundDirectory(const std::string &gbkName)
{
    GetGameCore().GetSoundPlayer().SetSoundDirectory(engine::GetExeDir() + "sound\\" + gbkName + "\\");
}

void CMJGame::LoadCommonImages()
{
    // The twelve dice strips (4.5 MB decoded) show only while the dice roll;
    // the table comes up without them.
    for (int i = 1; i <= 12; ++i)
        m_imageIds[kImgDice1 + static_cast<size_t>(i) - 1] = LoadImageGbkKey(
            "dice" + std::to_string(i) + ".bmp", Numbered(u8"骰子", i), kKeyBlue, ImageLoad::Drawn);
    // The order is a contract with GetButtonImage, which reads these ids by index: 0 music, 1
    // skin, 2 sort, 3 auto-play, 4 screenshot. Reordering the rows would put the wrong picture on
    // the buttons.
    const std::u8string_view kTools[5][2] = {
        {u8"音乐.pps", u8"音乐"}, {u8"换肤.pps", u8"换肤"}, {u8"排序.pps", u8"排序"},
        {u8"托管.pps", u8"托管11"}, {u8"截图.pps", u8"截图"}};
    for (size_t i = 0; i < 5; ++i)
        m_toolbarIds[i] = LoadImage(platform::Gbk(kTools[i][0]), kTools[i][1]);
    m_imageIds[kImgTableCloth] = LoadImage("TableCloth0.bmp", u8"桌面");
    for (int i = 0; i < 4; ++i)
        m_waitingIds[static_cast<size_t>(i)] =
            LoadImageGbkKey("waitsolo" + std::to_string(i) + ".png", Numbered(u8"等待", i), engine::kMagentaKey);
    // The ids of these four money images are not kept, so their keys are what is left to find them
    // by. Renaming a key breaks such a lookup without any compile error.
    LoadImage(platform::Gbk(u8"yinliang.pps"), u8"YINLIANG");
    LoadImage("yinnum.png", u8"YINNUM");
    LoadImage("yinwan.png", u8"YINWAN");
    LoadImage("yinzi.bmp", u8"YINZI", kKeyGreen);
    for (int i = 1; i <= 2; ++i)
        m_dealerDiceIds[static_cast<size_t>(i) - 1] =
            LoadImageGbkKey("dice" + std::to_string(i) + ".png", Numbered(u8"庄家骰子", i), engine::kMagentaKey,
                            ImageLoad::Drawn);
    m_imageIds[kImgStart] = LoadImage("start.bmp", u8"开始");
    m_imageIds[kImgSeeCards] = LoadImage("AskKanPai.bmp", u8"看牌");
    m_imageIds[kImgClockDigit] = LoadImage("clock_digit.bmp", u8"数字", kKeyGreen);
    m_imageIds[kImgBuff] = LoadImage("buff.bmp", u8"BUFF");
    m_imageIds[kImgArrow] = LoadImage("arrowhead.bmp", u8"系统栏箭头");
    m_imageIds[kImgAutoPlay] = LoadImage("Autoplay.png", u8"托管");
    // The winning hand's tiles and the dealer's dice show only after a deal.
    m_imageIds[kImgHu] = LoadImage("hu.bmp", u8"胡牌", engine::kMagentaKey, ImageLoad::Drawn);
    m_imageIds[kImgNote] = LoadImage("note.bmp", u8"说明板");
    m_imageIds[kImgHand] = LoadImage("hand.png", u8"手");
    m_imageIds[kImgParticle] = LoadImage("partical.png", u8"粒子");
}

void CMJGame::LoadTileImages(const std::string &gbkStyle)
{
    // Both directories are set before the first load, because the file names below are relative to
    // them. The style is cut to kNameChars - 1 bytes, and the cut name is what both directories
    // use.
    m_strCurrentStyle = gbkStyle.substr(0, kNameChars - 1);
    SetSoundDirectory(m_strCurrentStyle);
    SetSkinDirectory(m_strCurrentStyle);
    // The wall's faces, the hands' backs and the discarded and laid-out tiles
    // show from the deal on: the table comes up without them.
    constexpr ImageLoad kFromTheDeal = ImageLoad::Drawn;
    for (int i = 0; i < 2; ++i) {
        m_imageIds[kImgSmallBack0 + static_cast<size_t>(i)] =
            LoadImageGbkKey("mj_smallback" + std::to_string(i) + ".bmp", Numbered(u8"牌墙背面", i), engine::kMagentaKey);
    }
    for (int i = 0; i < 2; ++i) {
        m_imageIds[kImgSmall0 + static_cast<size_t>(i)] =
            LoadImageGbkKey("mj_small" + std::to_string(i) + ".bmp", Numbered(u8"牌墙正面", i),
                            engine::kMagentaKey, kFromTheDeal);
    }
    for (int i = 0; i < 2; ++i) {
        m_imageIds[kImgBack0 + static_cast<size_t>(i)] =
            LoadImageGbkKey("mj_back" + std::to_string(i) + ".bmp", Numbered(u8"背面", i),
                            engine::kMagentaKey, kFromTheDeal);
    }
    const bool bSmall = GetRuleHost().IsSmallScreen();
    // The file chosen must match the tile size that SetTileMetrics picks from the same flag, since
    // faces are cut from this image by that width: 42 by 60 on a small screen, 54 by 77 otherwise.
    m_imageIds[kImgLarge] = LoadImage(bSmall ? "mj_large800.bmp" : "mj_large1024.bmp", u8"正面大图");
    for (int i = 0; i < 4; ++i) {
        m_imageIds[kImgMiddle0 + static_cast<size_t>(i)] =
            LoadImageGbkKey("mj_middle" + std::to_string(i) + ".bmp", Numbered(u8"正面中图", i),
                            engine::kMagentaKey, kFromTheDeal);
    }
    for (int i = 0; i < 3; ++i) {
        m_imageIds[kImgSide0 + static_cast<size_t>(i)] =
            LoadImageGbkKey("mj_side" + std::to_string(i) + ".bmp", Numbered(u8"侧面", i),
                            engine::kMagentaKey, kFromTheDeal);
    }
    m_imageIds[kImgJoker] = LoadImage("mj_joker.bmp", u8"财神", engine::kMagentaKey, kFromTheDeal);
    m_imageIds[kImgOperate] = LoadImage("PGCHG.png", u8"碰杠吃胡过");
    m_imageIds[kImgClockHand] = LoadImage("clock_hand.bmp", u8"钟指针");
    m_imageIds[kImgClock] = LoadImage("clock.bmp", u8"计时钟");
    // Only the exact name takes the bitmap pieces.
    const std::string ext = m_strCurrentStyle == "Carton" ? ".bmp" : ".png";
    // The pieces are stored in three consecutive ids as left, middle, right. FillBarImages depends
    // on these offsets when it puts them in another order.
    m_imageIds[kImgOperateBar] = LoadImage("frame0_left" + ext, u8"操作栏左");
    m_imageIds[kImgOperateBar + 1] = LoadImage("frame0_main" + ext, u8"操作栏中");
    m_imageIds[kImgOperateBar + 2] = LoadImage("frame0_right" + ext, u8"操作栏右");
    m_imageIds[kImgSystemBar] = LoadImage("frame1_left.bmp", u8"系统栏左");
    m_imageIds[kImgSystemBar + 1] = LoadImage("frame1_main.bmp", u8"系统栏中");
    m_imageIds[kImgSystemBar + 2] = LoadImage("frame1_right.bmp", u8"系统栏右");
    // The bar looks come last because they are built from the ids loaded just above. Filled
    // earlier, they would still refer to the previous style's pieces.
    SetTileMetrics();
    FillBarImages();
}

void CMJGame::SetTileMetrics()
{
    const bool bSmall = GetRuleHost().IsSmallScreen();
    m_metrics[kMetricLargeWidth] = bSmall ? 42 : 54;
    m_metrics[kMetricLargeHeight] = bSmall ? 60 : 77;
    // The 26 fixed values fill words 2 to 27, behind the large tile's width and height in words 0
    // and 1. The operate and tool sizes are set after the loop.
    for (size_t i = 0; i < std::size(kFixedMetrics); ++i)
        m_metrics[2 + i] = kFixedMetrics[i];
    m_metrics[kMetricOperateWidth] = 40;
    m_metrics[kMetricOperateHeight] = 40;
    m_metrics[kMetricToolWidth] = 51;
    m_metrics[kMetricToolHeight] = 25;
    // The host gets the least width only once the metrics are in place, as it follows from them;
    // this reports a new value after a skin change too.
    if (m_pGameHost != nullptr)
        m_pGameHost->SetLeastTableWidth(GetLeastTableWidth());
}

// The looks point into the member arrays, and the bars are given pointers to the looks, so the
// arrays and looks must stay with the game object for as long as the bars use them.
void CMJGame::FillBarImages()
{
    // The bars read their pieces as left, right, middle.
    m_operateBarImages = {FrameOf(m_imageIds[kImgOperateBar]), FrameOf(m_imageIds[kImgOperateBar + 2]),
                          FrameOf(m_imageIds[kImgOperateBar + 1])};
    m_systemBarImages = {FrameOf(m_imageIds[kImgSystemBar]), FrameOf(m_imageIds[kImgSystemBar + 2]),
                         FrameOf(m_imageIds[kImgSystemBar + 1])};
    m_operateLook.pPieces = m_operateBarImages.data();
    m_systemLook.pPieces = m_systemBarImages.data();
}

void CMJGame::ChangeSkin()
{
    const std::string &current = m_styles[static_cast<size_t>(m_nSkinIndex)];
    int nNext = -1;
    // Tries the next two styles in the ring and takes the first with a name that is neither empty
    // nor the current one. From index 0 it looks at 1, then 2, each modulo kStyleCount. If neither
    // fits, nothing is reloaded.
    for (int step = 1; step <= 2 && nNext < 0; ++step) {
        const int i = (m_nSkinIndex + step) % kStyleCount;
        const std::string &name = m_styles[static_cast<size_t>(i)];
        if (!name.empty() && name != current)
            nNext = i;
    }
    if (nNext < 0)
        return;
    LoadTileImages(m_styles[static_cast<size_t>(nNext)]);
    m_nSkinIndex = nNext;
    // The slot count is passed back unchanged; the call is made to hand the bar the refilled look.
    // It must follow LoadTileImages, which replaces the pieces.
    if (m_pOperateBar != nullptr)
        m_pOperateBar->SetButtonCount(m_pOperateBar->GetSlotCount(), &m_operateLook, 0);
    if (m_pSystemBar != nullptr)
        m_pSystemBar->SetButtonCount(m_pSystemBar->GetSlotCount(), &m_systemLook, 0);
    // The operate bar's frame is shown only if one of the five claim buttons exists and can be
    // clicked, so changing the skin between claims does not bring up an idle bar.
    bool bAnyClickable = false;
    for (SceneButton e : {kBtnChi, kBtnPass, kBtnGang, kBtnPeng, kBtnHu})
        bAnyClickable = bAnyClickable || (m_buttons[e] != nullptr && m_buttons[e]->IsClickable());
    if (bAnyClickable && m_pOperateBar != nullptr)
        ShowEntity(m_pOperateBar->GetFrameEntity(), 1);
    RefreshRows(100);
    InvalidateScreen();
    engine::ISoundPlayer &player = GetGameCore().GetSoundPlayer();
    // ToggleMusic stops music that is playing, so it is closed here first and the call then takes
    // the opening branch. That reopens default.mp3 after LoadTileImages has set the new style's
    // sound directory. Silent music stays silent.
    if (player.IsMusicOpened() && player.IsMusicPlaying()) {
        player.CloseMusic();
        ToggleMusic();
    }
    SendMessage(kCmdHideNote, 0, 0, 0);
}

void CMJGame::ToggleMusic()
{
    engine::ISoundPlayer &player = GetGameCore().GetSoundPlayer();
    // Both tests must hold to count as playing. Music that is open but not playing falls through
    // and is opened and started again.
    if (player.IsMusicOpened() && player.IsMusicPlaying()) {
        player.CloseMusic();
        m_nMusic = 0;
        return;
    }
    // A missing file leaves the music silent; the flag is kept all the same.
    player.OpenMusic("default.mp3");
    player.PlayMusic();
    m_nMusic = 1;
}
