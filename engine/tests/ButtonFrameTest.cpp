/*
 * Drives BUTTONFRAME, a bar of image pieces with slots for buttons, through a live engine core,
 * and checks geometry, slot contents, log text and hover behaviour. The fixture builds three piece
 * images and a look, MakeFrame turns them into a bar laid out around a chosen centre, and the
 * tests then put controls into its slots. Slots hold control ids, so the tests compare raw slot
 * values with what GetButton resolves. Commands take effect when the queue is drained, while fades
 * advance one step per Frame call.
 */
#include "engine/core/ButtonFrame.h"
#include "engine/core/ImageEntity.h"
#include "engine/tests/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace engine::testing {
namespace {

// A bar of pieces 10 (left), 40 (middle) and 12 (right) wide, 24 high.
class ButtonFrameTest : public WidgetTest {
protected:
    // The base SetUp must run first because AddImage needs the engine it prepares. The array order
    // is left, right, middle, which differs from the order on screen; piece ids follow it too,
    // with 0 left, 1 right and 2 + i for the middle of slot i. The look only points at the array,
    // so both are fixture members and outlive each test body.
    void SetUp() override
    {
        WidgetTest::SetUp();
        m_pieces[0] = ImageRef {AddImage(10, 24), 0, 0, 10, 24, 0};
        m_pieces[1] = ImageRef {AddImage(12, 24), 0, 0, 12, 24, 0};
        m_pieces[2] = ImageRef {AddImage(40, 24), 0, 0, 40, 24, 0};
        m_look.pPieces = m_pieces;
    }

    // The position is the centre of the bar, not its corner. With five slots the bar is 10 + 5 *
    // 40 + 12 = 222 wide, so at cx = 500 it starts at x = 389.
    BUTTONFRAME &MakeFrame(int32_t nCount, int32_t cx = 500, int32_t cy = 300)
    {
        BUTTONFRAME *pFrame = Game().CreateButtonFrame(nCount, &m_look);
        pFrame->MoveTo(cx, cy);
        pFrame->LayoutPieces();
        return *pFrame;
    }
    // A control bound to a plain shown entity of 30 x 20.
    GameControl *MakeFakeButton()
    {
        GameEntity *pEntity = Core().CreateEntity(kEntityPlain, "", 0, 0, 30, 20, 0.0, 1, 1, 1.0);
        pEntity->Attach(Core().GetRenderer(), kFocusLayer);
        return Core().NewControlForEntity(pEntity->GetId(), 0);
    }
    // Reads the stored ids through GetSlot and not GetButton, because GetButton clears a slot
    // whose control is gone and would alter what is being checked.
    std::vector<uint32_t> SlotControls(BUTTONFRAME &frame)
    {
        std::vector<uint32_t> ids;
        for (int32_t i = 0; i < frame.GetSlotCount(); ++i)
            ids.push_back(frame.GetSlot(i)->dwControlId);
        return ids;
    }

    ImageRef m_pieces[3];
    ButtonFrameLook m_look;
};

TEST_F(ButtonFrameTest, PiecesAndSlotsAreLaidOutAcrossTheBar)
{
    BUTTONFRAME &frame = MakeFrame(5);
    EXPECT_EQ(frame.GetWidth(), 222);
    EXPECT_EQ(frame.GetHeight(), 24);
    GameEntity *pBar = frame.GetFrameEntity();
    ASSERT_NE(pBar, nullptr);
    EXPECT_EQ(pBar->GetType(), kEntityPlain);
    EXPECT_EQ(pBar->GetLayer(), kFocusLayer);

    // The bar starts at 500 - 111 = 389, the left piece ends at 399, and the first middle piece is
    // centred 20 further on, at 419; the rest follow every 40. The centre slot lands on 499, not
    // 500, because the right end is 2 wider than the left.
    const int32_t centres[] = {419, 459, 499, 539, 579};
    for (int32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frame.GetSlot(i)->nOffsetX, centres[i] - 500);
        EXPECT_EQ(frame.GetSlot(i)->nOffsetY, 0);
        GameEntity *pMiddle = Core().GetEntity(frame.GetPieceId(2 + i));
        ASSERT_NE(pMiddle, nullptr);
        EXPECT_EQ(pMiddle->GetX(), centres[i]);
        EXPECT_EQ(pMiddle->GetY(), 300);
        EXPECT_EQ(pMiddle->GetDepth(), pBar->GetDepth() + 1);
    }
    EXPECT_EQ(Core().GetEntity(frame.GetPieceId(0))->GetX(), 500 - 111 + 5);
    EXPECT_EQ(Core().GetEntity(frame.GetPieceId(1))->GetX(), 500 - 111 + 10 + 200 + 6);
    const ImageTypeRecord *pLeft =
        dynamic_cast<const ImageTypeRecord *>(Core().GetEntity(frame.GetPieceId(0))->GetTypeRecord());
    ASSERT_NE(pLeft, nullptr);
    EXPECT_EQ(pLeft->image.dwBackColor, kNoBackColor);
    // Five middle pieces plus the two ends, all children of the bar.
    EXPECT_EQ(pBar->GetChildCount(), 7u);
}

TEST_F(ButtonFrameTest, ButtonsGoIntoSlotsFollowTheBarAndLeaveIt)
{
    BUTTONFRAME &frame = MakeFrame(5);
    GameControl *pFirst = MakeFakeButton();
    GameControl *pSecond = MakeFakeButton();
    EXPECT_EQ(frame.OnButton(1, pFirst), nullptr);
    GameEntity *pEntity = pFirst->GetEntity();
    EXPECT_EQ(pEntity->GetX(), 459);
    EXPECT_EQ(pEntity->GetY(), 300);
    // Pieces sit one step above the bar and buttons two, so a button is drawn over its piece.
    EXPECT_EQ(pEntity->GetDepth(), frame.GetFrameEntity()->GetDepth() + 2);
    EXPECT_EQ(pEntity->GetParentId(), frame.GetFrameEntityId());

    // The same control again changes nothing; another replaces it.
    EXPECT_EQ(frame.OnButton(1, pFirst), pFirst);
    // OnButton returns the previous occupant, so null here would mean the slot had been empty.
    EXPECT_EQ(frame.OnButton(1, pSecond), pFirst);
    EXPECT_EQ(frame.GetButton(1), pSecond);

    frame.MoveBy(-100, 10);
    EXPECT_EQ(pSecond->GetEntity()->GetX(), 359);
    EXPECT_EQ(pSecond->GetEntity()->GetY(), 310);

    EXPECT_EQ(frame.OffButton(1), pSecond);
    EXPECT_EQ(frame.GetButton(1), nullptr);
    EXPECT_EQ(pSecond->GetEntity()->GetParentId(), 0u);
    EXPECT_EQ(frame.OffButton(1), nullptr);
}

TEST_F(ButtonFrameTest, BadSlotIndicesAndControlsWithoutEntityChangeNothing)
{
    BUTTONFRAME &frame = MakeFrame(5);
    GameControl *pButton = MakeFakeButton();
    GameControl *pLoose = Core().NewControl();
    const std::vector<uint32_t> empty(5, 0);
    struct Case {
        const char *name;
        int32_t nIndex;
        GameControl *pControl;
    };
    const Case cases[] = {{"negative index", -1, pButton},
                          {"very negative index", INT32_MIN, pButton},
                          {"one past the end", 5, pButton},
                          {"control without entity", 0, pLoose},
                          {"no control", 0, nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frame.OnButton(c.nIndex, c.pControl), nullptr);
        // A null result alone proves nothing, since a successful OnButton into an empty slot also
        // returns null; the slots themselves must still hold zeros.
        EXPECT_EQ(SlotControls(frame), empty);
    }
    EXPECT_EQ(frame.GetButton(-1), nullptr);
    EXPECT_EQ(frame.OffButton(-3), nullptr);
    EXPECT_NE(ReadLog().find(Gbk(u8"BUTTONFRAME::OnButton()错误,一个越界的请求")), std::string::npos);
    EXPECT_NE(ReadLog().find(Gbk(u8"BUTTONFRAME::OffButton()错误,一个越界的请求")), std::string::npos);
    EXPECT_NE(ReadLog().find(Gbk(u8"BUTTONFRAME::GetButton错误,一个越界的请求")), std::string::npos);
}

TEST_F(ButtonFrameTest, SetButtonCountRebuildsKeepsAndDropsButtons)
{
    BUTTONFRAME &frame = MakeFrame(6);
    std::vector<GameControl *> buttons;
    for (int32_t i = 0; i < 6; ++i) {
        buttons.push_back(MakeFakeButton());
        frame.OnButton(i, buttons.back());
    }
    // Kept as ids because the objects behind them are destroyed further down, when pointers to
    // them could no longer be used.
    uint32_t dwSixth = buttons[5]->GetId();
    uint32_t dwOldPiece = frame.GetPieceId(0);

    // Same count and same look: the call reports -1 and leaves the pieces alone.
    EXPECT_EQ(frame.SetButtonCount(6, &m_look, 0), -1);
    EXPECT_EQ(frame.GetPieceId(0), dwOldPiece);

    // -1 and no look are not caught by the no-change test: a full rebuild.
    EXPECT_EQ(frame.SetButtonCount(-1, nullptr, 0), 0);
    EXPECT_NE(frame.GetPieceId(0), dwOldPiece);
    EXPECT_EQ(Core().GetEntity(dwOldPiece), nullptr);
    EXPECT_EQ(frame.GetButton(5)->GetId(), dwSixth);

    // Only -1 stands for the current count; lower values are refused and the six slots keep their
    // buttons.
    EXPECT_EQ(frame.SetButtonCount(-2, nullptr, 0), -1);
    EXPECT_EQ(frame.SetButtonCount(INT32_MIN, nullptr, 0), -1);
    EXPECT_EQ(frame.GetSlotCount(), 6);
    EXPECT_EQ(frame.GetButton(5)->GetId(), dwSixth);
    // A frame set up with a negative count has no slots, only its ends.
    BUTTONFRAME *pEmpty = Game().CreateButtonFrame(-4, &m_look);
    EXPECT_EQ(pEmpty->GetSlotCount(), 0);
    EXPECT_EQ(pEmpty->GetWidth(), 22);

    // Shrinking drops the sixth control from the core and moves the others. With six slots the bar
    // was 262 wide and slot 4 was centred at 369 + 10 + 160 + 20 = 559; with five it is at 579.
    EXPECT_EQ(frame.SetButtonCount(5, nullptr, 1), 1);
    EXPECT_EQ(frame.GetSlotCount(), 5);
    EXPECT_EQ(frame.GetWidth(), 222);
    EXPECT_EQ(Core().GetControl(dwSixth), nullptr);
    EXPECT_EQ(frame.GetButton(4)->GetEntity()->GetX(), 579);
}

TEST_F(ButtonFrameTest, ASlotWhoseControlWentElsewhereReadsEmptyAndIsCleared)
{
    BUTTONFRAME &frame = MakeFrame(3);
    GameControl *pButton = MakeFakeButton();
    frame.OnButton(2, pButton);
    Core().DeleteControl(pButton->GetId());
    // The raw id must be read before GetButton, which finds no control for it, returns null and
    // zeroes the slot.
    EXPECT_NE(frame.GetSlot(2)->dwControlId, 0u);
    EXPECT_EQ(frame.GetButton(2), nullptr);
    EXPECT_EQ(frame.GetSlot(2)->dwControlId, 0u);
}

TEST_F(ButtonFrameTest, SetEventBeforeSetupIsRefused)
{
    // Built by hand, since CreateButtonFrame would hand back a frame already set up. It gets a
    // core and a control first, so that the missing Setup is what the refusal depends on.
    BUTTONFRAME *pRaw = Core().RegisterObject(std::make_unique<BUTTONFRAME>());
    pRaw->SetCore(&Core());
    pRaw->TakeControl(Core().NewControl());
    EXPECT_EQ(pRaw->SetEvent(kEventEnter, 2, pRaw->GetControlId()), 0);
    EXPECT_NE(ReadLog().find(Gbk(u8"按键框控件设定错误，框体尚未初始化")), std::string::npos);
    pRaw->Setup(2, nullptr, 0);
    pRaw->SetEvent(kEventEnter, 2, pRaw->GetControlId());
    EXPECT_EQ(pRaw->GetControl()->GetEvent(kEventEnter)->nCommand, 2);
}

// The reset gives image buttons "no matte" (never 0, which would darken
// them), enables them and posts their leave binding.
TEST_F(ButtonFrameTest, TheResetCommandClearsMattesEnablesAndPostsLeave)
{
    BUTTONFRAME &frame = MakeFrame(2);
    GameEntity *pImage = Game().CreateImageEntity(kFocusLayer, 0, 0, m_pieces[2].dwResourceId, 0, 0, 40, 24, "",
                                                  0x123456);
    GameControl *pControl = Core().NewControlForEntity(pImage->GetId(), 0);
    pControl->SetEvent(kEventLeave, 4321, 0, 0);
    frame.OnButton(0, pControl);
    // Disabled after it is placed, so that the enabled state seen later can only come from the
    // reset.
    pControl->Enable(0);

    Game().SendMessage(kCommandResetButtonFrame, frame.GetObjectId(), 0, 0);
    // Drain returns the posted leave command 4321 but not the reset command that caused it.
    EXPECT_EQ(Drain(), std::vector<uint32_t> {4321});
    EXPECT_EQ(ImageEntity(*pImage).GetBackColor(), kNoBackColor);
    EXPECT_EQ(pControl->IsEnabled(), 1u);

    // A frame destroyed before the drain is not found.
    uint32_t dwGone = frame.GetObjectId();
    frame.Destroy();
    Game().SendMessage(kCommandResetButtonFrame, dwGone, 0, 0);
    EXPECT_TRUE(Drain().empty());
}

// Style 3 as the game uses it: entering fades the bar in and then enables
// its buttons; leaving disables them at once and fades the bar out.
TEST_F(ButtonFrameTest, HoverFadesTheBarInWithItsButtonsEnabledAndOutWithThemDisabled)
{
    BUTTONFRAME &frame = MakeFrame(2);  // 102 wide: x 449..551, buttons at 479 and 519
    frame.SetStyle(kFrameHoverFade | kFrameSyncOn14);
    frame.SetEvent(kEventEnter, kEventEnter, frame.GetControlId());
    frame.SetEvent(kEventLeave, kEventLeave, frame.GetControlId());
    frame.Show();
    frame.SetAlpha(0.0);
    std::vector<ADVANCEDBUTTON *> buttons;
    for (int32_t i = 0; i < 2; ++i) {
        buttons.push_back(&MakePushButton(600 + i, 0, 0, 30, 20));
        buttons.back()->SetMatteColor(0x102030);
        frame.OnButton(i, buttons.back()->GetControl());
        buttons.back()->GetControl()->Enable(0);
    }
    GameEntity &bar = *frame.GetFrameEntity();
    auto enabled = [&] {
        return std::vector<uint32_t> {buttons[0]->GetControl()->IsEnabled(), buttons[1]->GetControl()->IsEnabled()};
    };

    // The left end piece spans 449 to 459 and the first button starts at 479 - 15 = 464, so x =
    // 453 is over the bar but over no button.
    Move(453, 300);
    EXPECT_EQ(frame.IsHovered(), 1u);
    std::vector<double> rising;
    // Alpha rises by 0.1 a frame, so ten frames reach 1.0 and the last two show that it stops
    // there.
    for (int i = 0; i < 12; ++i) {
        Frame();
        rising.push_back(bar.GetAlpha());
    }
    EXPECT_NEAR(rising[0], 0.1, 1e-9);
    EXPECT_NEAR(rising[4], 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(rising.back(), 1.0);
    EXPECT_EQ(enabled(), (std::vector<uint32_t> {1, 1}));

    // A button under the pointer takes the hover: the bar's leave is ignored.
    Move(479, 300);
    Frame();
    EXPECT_EQ(frame.IsHovered(), 1u);
    EXPECT_DOUBLE_EQ(bar.GetAlpha(), 1.0);

    // Back onto the bar first, so that the next move leaves from the bar itself and not from a
    // button. The bar covers y 288 to 312, which puts 400 well outside.
    Move(453, 300);
    Move(453, 400);
    EXPECT_EQ(frame.IsHovered(), 0u);
    // Checked before any Frame call: the buttons are disabled when the pointer leaves, not when
    // the fade ends. Their 0x102030 matte is gone by then as well.
    EXPECT_EQ(enabled(), (std::vector<uint32_t> {0, 0}));
    EXPECT_EQ(PlaneEntity(*buttons[0]->GetPlane()).GetMatteColor(), kNoBackColor);
    for (int i = 0; i < 12; ++i)
        Frame();
    EXPECT_DOUBLE_EQ(bar.GetAlpha(), 0.0);
    EXPECT_EQ(enabled(), (std::vector<uint32_t> {0, 0}));
}

// The bar's own test is strict: on its left edge column the dispatcher
// reports the enter, but the bar does not count the pointer as inside.
TEST_F(ButtonFrameTest, AnEnterOnTheBarsEdgeDoesNotFadeItIn)
{
    BUTTONFRAME &frame = MakeFrame(2);  // 102 wide: x 449..550
    frame.SetStyle(kFrameHoverFade);
    frame.SetEvent(kEventEnter, kEventEnter, frame.GetControlId());
    frame.Show();
    Move(449, 300);
    // Confirms that the dispatcher did pick the bar at x = 449; otherwise the unhovered result
    // would only show that the pointer had missed it.
    ASSERT_EQ(Dispatcher().GetHoveredEntityId(), frame.GetFrameEntityId());
    EXPECT_EQ(frame.IsHovered(), 0u);
    // The pointer must go off the bar first: stepping straight from 449 to 450 stays on the same
    // entity and would bring no new enter.
    Move(300, 300);
    Move(450, 300);
    EXPECT_EQ(frame.IsHovered(), 1u);
}

}  // namespace
}  // namespace engine::testing
