/*
 * Drives buttons with simulated pointer, key and message input and checks what comes out: plane
 * opacity, state bits, canvas pixels, posted commands and played sounds. Move, Press and Release
 * feed the input, and Drain hands over the commands posted since it was last called, so its
 * position decides which actions an expectation covers. Message payloads travel as pointers to
 * blocks from m_resources, whose recorded size is also how a test sees whether a block was freed.
 */
#include "engine/core/AdvancedButton.h"
#include "engine/tests/TextTestSupport.h"
#include "engine/tests/WidgetTestSupport.h"

#include "engine/sound/SoundPlayer.h"
#include "platform/testing/SoundFakes.h"
#include "platform/WaveWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <cstring>

namespace engine::testing {
namespace {

using AdvancedButtonTest = WidgetTest;

// The command a click is expected to post. The copy test gives its second button 888 instead, so
// that a copied click message shows.
constexpr uint32_t kClick = 777;

// The opacity goes 0.8 idle, 1.0 hovered, 0.3 pressed, 1.0 after the release and 0.8 after
// leaving. Drain runs once at the end, so a single command also proves that enter, press and leave
// post nothing.
TEST_F(AdvancedButtonTest, OpacityFollowsEnterPressReleaseLeaveAndOneClickIsPosted)
{
    ADVANCEDBUTTON &button = MakePushButton(kClick, 100, 100);
    GameEntity *pPlane = button.GetPlane();
    ASSERT_NE(pPlane, nullptr);
    EXPECT_EQ(pPlane->GetType(), kEntityPlane);
    EXPECT_EQ(pPlane->GetLayer(), kFocusLayer);
    EXPECT_DOUBLE_EQ(pPlane->GetAlpha(), 0.8);
    EXPECT_EQ(button.GetState(), 3u);
    EXPECT_EQ(PlaneEntity(*pPlane).GetMatteColor(), 0u);  // black, not "none"

    Move(100, 100);
    EXPECT_DOUBLE_EQ(pPlane->GetAlpha(), 1.0);
    Press();
    EXPECT_DOUBLE_EQ(pPlane->GetAlpha(), 0.3);
    Release();
    EXPECT_DOUBLE_EQ(pPlane->GetAlpha(), 1.0);
    Move(300, 300);
    EXPECT_DOUBLE_EQ(pPlane->GetAlpha(), 0.8);
    EXPECT_EQ(button.GetState(), uint32_t {kButtonIdle});
    EXPECT_EQ(Drain(), std::vector<uint32_t> {kClick});
}

// Disabled and pressed share the opacity 0.3, so the hover bit is checked on its own. Enabling
// gives the idle 0.8, not the hovered 1.0, although the pointer has not moved.
TEST_F(AdvancedButtonTest, DisablingAHoveredButtonKeepsTheHoverBitAndEnablingGivesIdle)
{
    ADVANCEDBUTTON &button = MakePushButton(kClick, 100, 100);
    Move(100, 100);
    button.GetControl()->Enable(0);
    EXPECT_DOUBLE_EQ(button.GetPlane()->GetAlpha(), 0.3);
    EXPECT_EQ(button.GetState() & kButtonHovered, uint32_t {kButtonHovered});
    button.GetControl()->Enable(1);
    EXPECT_DOUBLE_EQ(button.GetPlane()->GetAlpha(), 0.8);
}

TEST_F(AdvancedButtonTest, TheHotKeyClicksOnlyAnEnabledVisibleButtonBoundForClicks)
{
    ADVANCEDBUTTON &button = MakePushButton(kClick, 100, 100);
    button.SetHotKey('K');
    button.SetEvent(kEventKeyDown, 0, 0);
    button.TakeKeyFocus();
    struct Case {
        const char *name;
        uint32_t dwKey;
        uint32_t bEnabled;
        bool bShown;
        size_t nClicks;
    };
    // Each later case changes one condition of the first, so a failure points at the condition
    // that was not honoured.
    const Case cases[] = {{"matching key", 'K', 1, true, 1},
                          {"other key", 'J', 1, true, 0},
                          {"disabled", 'K', 0, true, 0},
                          {"hidden", 'K', 1, false, 0}};
    // One button serves all cases: enabled and shown are set anew each round, and Drain empties
    // the queue so that no click is counted in the next round.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        button.GetControl()->Enable(c.bEnabled);
        c.bShown ? button.Show() : button.Hide();
        // A key goes down and up again as a pair, and the matching case still expects one click,
        // not two.
        Game().OnKeyDown(c.dwKey, 1, 0);
        Game().OnKeyUp(c.dwKey, 1, 0);
        EXPECT_EQ(Drain().size(), c.nClicks);
    }
}

TEST_F(AdvancedButtonTest, RedrawPaintsFaceBorderAndCaptionAndForgetsHoverWhenHidden)
{
    ADVANCEDBUTTON &button = MakePushButton(kClick, 100, 100, 40, 20);
    // The setters take red in the low byte, while canvas pixels hold it in bits 16 to 23. So
    // 0x0000FF reads back as 0xFFFF0000, and only green looks the same in both.
    button.SetColorLook(0x00FF00, 0);
    button.SetBorderColor(0x0000FF, 0);
    button.SetCaptionColor(0xFFFFFF, 0);
    PlaneEntity(*button.GetPlane()).SetFont(10, 400, "x");
    button.SetCaption(10, 5, "AB", 1);
    PixelPlane canvas = PlaneEntity(*button.GetPlane()).GetPlane();
    EXPECT_EQ(canvas.GetRow(0)[0], 0xFFFF0000u);   // red border
    EXPECT_EQ(canvas.GetRow(2)[2], 0xFF00FF00u);   // green face
    EXPECT_NE(canvas.GetRow(5)[10], 0xFF00FF00u);  // white ink over the face
    // The caption starts at x = 10 and its two cells cover 10 to 14 and 15 to 19, so column 20 is
    // the first that must show the bare face again.
    EXPECT_EQ(canvas.GetRow(5)[20], 0xFF00FF00u);  // "AB" is two half cells of 5

    // The pointer stays where the button was, so no leave can clear the hover bit; hiding and
    // redrawing have to do it.
    Move(100, 100);
    button.Hide();
    button.Redraw();
    EXPECT_EQ(button.GetState() & (kButtonHovered | kButtonIdle), uint32_t {kButtonIdle});
    EXPECT_DOUBLE_EQ(button.GetPlane()->GetAlpha(), 0.8);
}

TEST_F(AdvancedButtonTest, AnImageLookIsStretchedOverTheWholeFace)
{
    ADVANCEDBUTTON &button = MakePushButton(kClick, 100, 100, 40, 20);
    // A 5 x 4 image on a 40 x 20 face is scaled by 8 and 5. Copied unscaled it would end at column
    // 4 and row 3, which the pixels at (39, 19) and (20, 10) would reveal.
    uint32_t dwImage = AddImage(5, 4, 0xFF204060);
    button.SetImageLook(ImageRef {dwImage, 0, 0, 5, 4, 0}, 0.0, 1.0, 1);
    PixelPlane canvas = PlaneEntity(*button.GetPlane()).GetPlane();
    EXPECT_EQ(canvas.GetRow(0)[0], 0xFF204060u);
    EXPECT_EQ(canvas.GetRow(19)[39], 0xFF204060u);
    EXPECT_EQ(canvas.GetRow(10)[20], 0xFF204060u);
}

TEST_F(AdvancedButtonTest, CaptionsAreCutAt255BytesOnACharacterBoundary)
{
    ADVANCEDBUTTON &button = MakePushButton(kClick, 100, 100);
    // The byte 0xB0 can be the first or the second half of a GBK character, so the boundary can
    // only be found by counting from the start. Here 1 + 127 x 2 = 255 fits exactly.
    std::string odd = "A" + std::string(300, '\xB0');  // one byte, then two-byte characters
    button.SetCaption(0, 0, odd, 0);
    EXPECT_EQ(button.GetCaption().size(), 255u);
    // Without the single byte in front, byte 255 would be the first half of character 128, so the
    // cut goes back to 127 x 2 = 254.
    std::string even(300, '\xB0');
    button.SetCaption(0, 0, even, 0);
    EXPECT_EQ(button.GetCaption().size(), 254u);
    button.SetCaption(0, 0, std::string(400, 'x'), 0);
    EXPECT_EQ(button.GetCaption(), std::string(255, 'x'));
}

TEST_F(AdvancedButtonTest, SetTextFitsTheCaptionFromAnEngineBlockOnly)
{
    ADVANCEDBUTTON &button = MakePushButton(kClick, 100, 100, 60, 24);
    const std::string ok = "\xC8\xB7\xB6\xA8";  // 确定
    void *pBlock = m_resources.NewMemRes(static_cast<uint32_t>(ok.size()));
    std::memcpy(pBlock, ok.data(), ok.size());  // no NUL: the block's size bounds the read
    EXPECT_EQ(Game().SendMessage(kButtonSetText, reinterpret_cast<uintptr_t>(pBlock), button.GetControlId(), 0), 1u);
    EXPECT_EQ(button.GetCaption(), ok);
    // Two characters of 16 with 12 between them take 44 of the 60 pixels, which leaves 8 on each
    // side; 24 - 16 leaves 4 above and below.
    EXPECT_EQ(button.GetCaptionX(), 8);  // the fitted pen of 确定 in 60 x 24
    EXPECT_EQ(button.GetCaptionY(), 4);
    EXPECT_EQ(m_resources.GetMemResSize(pBlock), 0u);  // consumed and freed

    // A stack array is not an engine block, so the message must leave the caption as it was.
    char szStack[] = "XY";
    Game().SendMessage(kButtonSetText, reinterpret_cast<uintptr_t>(szStack), button.GetControlId(), 0);
    EXPECT_EQ(button.GetCaption(), ok);
}

// The fitted size, pitch, row space and left margin reach the plane's style,
// so the caption's cells land where the fitting put them; in a tall box the
// right edge ends the first row and the second starts again at the margin.
TEST_F(AdvancedButtonTest, AFittedCaptionIsDrawnInTheCellsTheFittingChose)
{
    // Both expected layouts are centred. In the tall box the second row starts at 13 + 20 + 14 =
    // 47 and ends before 67, leaving 13 below as above, and (40 - 20) / 2 = 10 is the margin.
    struct Row {
        const char *name;
        int32_t nWidth, nHeight;
        bool bOneRow;  // the characters lie left and right of the middle, else above and below it
        test::InkBox first, second;
    } rows[] = {
        // Pen (8, 4), size 16, pitch 6: cells 8..23 and 36..51.
        {"one row", 60, 24, true, {8, 4, 23, 19}, {36, 4, 51, 19}},
        // Pen (10, 13), size 20, row space 14: the second row starts at 47.
        {"two rows", 40, 80, false, {10, 13, 29, 32}, {10, 47, 29, 66}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ADVANCEDBUTTON &button = MakePushButton(kClick, 100, 100, row.nWidth, row.nHeight);
        button.SetCaptionColor(0xFFFFFF, 0);
        button.SetCaptionFitted("\xC8\xB7\xB6\xA8", 0, 0, 1, 0);  // 确定
        PixelPlane canvas = PlaneEntity(*button.GetPlane()).GetPlane();
        int32_t w = row.nWidth, h = row.nHeight;
        // A middle of 0 means no split along that axis. It serves as the start of the second
        // region, but as the end of the first it has to be replaced by the full extent. The 60 x
        // 24 box is searched in columns 0 to 29 and 30 to 59, both at full height.
        int32_t nMidX = row.bOneRow ? w / 2 : 0, nMidY = row.bOneRow ? 0 : h / 2;
        EXPECT_EQ(test::FindInkIn(canvas, 0, 0, nMidX != 0 ? nMidX : w, nMidY != 0 ? nMidY : h), row.first);
        EXPECT_EQ(test::FindInkIn(canvas, nMidX, nMidY, w, h), row.second);
    }
}

// The member blocks of 72-76 are checked against what the sender's engine
// block holds, and a copy-in keeps the button's plane and control.
TEST_F(AdvancedButtonTest, CopyMessagesMoveOnlyWhatBothSidesHold)
{
    ADVANCEDBUTTON &source = MakePushButton(kClick, 100, 100);
    ADVANCEDBUTTON &target = MakePushButton(888, 200, 100);
    source.SetCaption(3, 4, "copied", 0);
    source.SetTip(99);
    auto *pImage = static_cast<AdvancedButtonImage *>(m_resources.NewMemRes(sizeof(AdvancedButtonImage)));
    EXPECT_EQ(Game().SendMessage(kButtonCopyOut, reinterpret_cast<uintptr_t>(pImage), source.GetControlId(), 0),
              1u);
    EXPECT_STREQ(pImage->szCaption, "copied");
    // Remembered before the copy, because the image comes from another button and must not bring
    // that button's plane along.
    uint32_t dwPlane = target.GetPlaneId();
    Game().SendMessage(kButtonCopyIn, reinterpret_cast<uintptr_t>(pImage), target.GetControlId(), 0);
    EXPECT_EQ(target.GetCaption(), "copied");
    EXPECT_EQ(target.GetTip(), 99u);
    // The click message travels with the image: the target was made with 888 and now posts the
    // source's command.
    EXPECT_EQ(target.GetClickMessage().dwCommand, kClick);
    EXPECT_EQ(target.GetPlaneId(), dwPlane);
    EXPECT_EQ(m_resources.GetMemResSize(pImage), sizeof(AdvancedButtonImage));  // result 0: kept by the sender

    // A block too small for the image is left alone.
    void *pSmall = m_resources.NewMemRes(8);
    Game().SendMessage(kButtonCopyOut, reinterpret_cast<uintptr_t>(pSmall), source.GetControlId(), 0);
    // Comparing with zeros relies on NewMemRes handing out cleared memory.
    EXPECT_EQ(std::memcmp(pSmall, "\0\0\0\0\0\0\0\0", 8), 0);

    // Six bytes of user data meet a block of four, so the shorter side sets the length both ways:
    // four bytes go out, and on the way in the last two, 5 and 6, survive.
    source.SetUserData({1, 2, 3, 4, 5, 6});
    void *pData = m_resources.NewMemRes(4);
    Game().SendMessage(kButtonUserDataOut, reinterpret_cast<uintptr_t>(pData), source.GetControlId(), 0);
    EXPECT_EQ(std::memcmp(pData, "\1\2\3\4", 4), 0);
    std::memset(pData, 9, 4);
    Game().SendMessage(kButtonUserDataIn, reinterpret_cast<uintptr_t>(pData), source.GetControlId(), 0);
    EXPECT_EQ(source.GetUserData(), (std::vector<uint8_t> {9, 9, 9, 9, 5, 6}));
}

TEST_F(AdvancedButtonTest, APopupButtonClosesItsPopupOrItsOwnPlane)
{
    struct Case {
        const char *name;
        uint32_t bClose;
        bool bParent;
        bool bParentGone;
    };
    // The button's own plane goes in all three cases. The parent goes only when the close flag is
    // set and the button's plane is really its child.
    const Case cases[] = {{"close flag with parent", 1, true, true},
                          {"no close flag", 0, true, false},
                          {"close flag without parent", 1, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GameEntity *pParent = Game().CreatePlaneEntityUnnamed(kFocusLayer, 100, 100, 200, 100, 0xFF00FF);
        // Ids are kept because the click may delete both entities, after which pParent and pButton
        // must not be used.
        uint32_t dwParent = pParent->GetId();
        PopupButton *pButton = Game().CreateAdvancedButton(kClick, 0, 100, 100, 60, 24, 1);
        uint32_t dwPlane = pButton->GetPlaneId();
        pButton->SetCloseOnClick(c.bClose);
        if (c.bParent)
            Game().AddChildById(dwParent, dwPlane, 0x1802F);
        Move(100, 100);
        Press();
        Release();
        EXPECT_EQ(Drain(), std::vector<uint32_t> {kClick});
        EXPECT_EQ(Core().GetEntity(dwPlane), nullptr);
        EXPECT_EQ(Core().GetEntity(dwParent) == nullptr, c.bParentGone);
        // Removes the parent in the cases where it outlived the click, so that it cannot lie under
        // the next round's button.
        Core().DeleteEntity(dwParent);
        // Takes the pointer away, so that the next button at the same place sees it arrive.
        Move(400, 400);
    }
}

// Built-in sounds of different lengths, so the played bytes tell which.
TEST_F(AdvancedButtonTest, EnterPressAndLeavePlayTheirSoundsAndReleaseNone)
{
    auto pSystemSound = std::make_unique<platform::FakeSystemSound>();
    // The player takes ownership in the next step; this raw pointer is only for reading what was
    // played and is good as long as the player keeps the fake.
    platform::FakeSystemSound *pSounds = pSystemSound.get();
    // The cast to a reference throws std::bad_cast if the core holds another kind of player, which
    // fails the test at once.
    dynamic_cast<SoundPlayer &>(Core().GetSoundPlayer()).SetSystemSound(std::move(pSystemSound));
    dynamic_cast<SoundPlayer &>(Core().GetSoundPlayer()).SetWaveStore(platform::WaveStore(m_dir.GetPath()));
    std::filesystem::create_directories(m_dir.GetPath() + "res/sound");
    std::vector<size_t> sizes;
    for (uint32_t dwId : {29001u, 29002u, 29003u}) {
        // The ids give 10, 20 and 30, so the three files differ in size and a size identifies its
        // sound.
        std::vector<uint8_t> wave = platform::MakeWave(10 * (dwId - 29000));
        sizes.push_back(wave.size());
        m_dir.Write("res/sound/" + std::to_string(dwId) + ".wav",
                    std::string_view(reinterpret_cast<const char *>(wave.data()), wave.size()));
    }
    ADVANCEDBUTTON &button = MakePushButton(kClick, 100, 100);
    button.SetSound(ADVANCEDBUTTON::kSoundEnter, 29001);
    button.SetSound(ADVANCEDBUTTON::kSoundPress, 29002);
    button.SetSound(ADVANCEDBUTTON::kSoundLeave, 29003);
    Move(100, 100);
    Press();
    Release();
    Move(300, 300);
    // Four actions and three waves: the release adds none. The count is asserted first because the
    // indexing below needs it.
    ASSERT_EQ(pSounds->vecWaves.size(), 3u);
    EXPECT_EQ(pSounds->vecWaves[0].size(), sizes[0]);
    EXPECT_EQ(pSounds->vecWaves[1].size(), sizes[1]);
    EXPECT_EQ(pSounds->vecWaves[2].size(), sizes[2]);
}

}  // namespace
}  // namespace engine::testing
