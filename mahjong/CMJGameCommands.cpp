// The table's command routing (210001-210065) and the player's commands:
// start, peng, gang, chi, hu and pass with the chi and gang choice state.
#include "mahjong/CMJGame.h"

#include "mahjong/IMJGameHost.h"

#include "engine/core/EntityTypeRecord.h"
#include "engine/core/GameControl.h"
#include "engine/core/GameEntity.h"
#include "engine/core/GameHostDriver.h"
#include "engine/core/ImageEntity.h"
#include "engine/core/InputDispatcher.h"
#include "engine/core/InputState.h"
#include "engine/core/ParticleEntity.h"
#include "engine/resource/ResourceManager.h"
#include "mahjong/rules/CGameRule.h"
#include "net/CMJGameConnection.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr double kLookerHoverAlpha = 0.8;
constexpr int32_t kSoundButtonEnter = 29011;
constexpr uint32_t kSoundButtonEnterFlags = 1;
constexpr int32_t kSoundStart = 29010;
constexpr uint32_t kSoundStartFlags = 5;
constexpr int kStartFailBoxSeconds = 30;
constexpr uint32_t kStartFailBoxStyle = 0x41;
// Only the first four words are filled by OnStartCommand; the record keeps its full 32 bytes and
// the remaining words stay zero.
constexpr size_t kStartedRecordWords = 8;
// Frames of the operate image: peng, gang, chi, hu, pass, cancel.
constexpr int32_t kFrameGang = 1;
// Frames lie side by side in one image, so a frame number times the operate width is its source x;
// GetButtonFrame and SetButtonFrame both rest on that order.
constexpr int32_t kFrameChi = 2;
constexpr int32_t kFrameCancel = 5;
// Added to the alpha at each step of the fade, so a hand at full opacity needs twenty steps to
// reach 0.
constexpr double kHandFadeStep = -0.05;


// The words of a tracked parameter block, as many as it holds; a param the
// engine's allocator did not hand out (0 or a plain value) holds none.
std::span<const int32_t> ParamWords(engine::ResourceManager &resources, uintptr_t param)
{
    const void *pBlock = reinterpret_cast<const void *>(param);
    const uint32_t dwBytes = param != 0 ? resources.GetMemResSize(pBlock) : 0;
    // The division drops a trailing partial word: 18 bytes give 4 words. Zero bytes give an empty
    // span, so callers test size() before they index.
    return {static_cast<const int32_t *>(pBlock), dwBytes / sizeof(int32_t)};
}

}  // namespace

void CMJGame::SetEngineCursor(uint32_t dwCursor)
{
    if (engine::InputDispatcher *pDispatcher = GetInputDispatcher())
        pDispatcher->SetCursor(dwCursor);
}

void CMJGame::PlayResourceSound(int32_t nSoundId, uint32_t dwFlags) { GetRuleHost().PlaySound(nSoundId, dwFlags); }

void CMJGame::AddChatLine(const std::string &gbkText)
{
    if (engine::GameHostDriver *pHost = GetHost())
        pHost->GetWindow().AddChatText(gbkText);
}

// ---- routers ----

uint32_t CMJGame::OnAnimationCommand(const engine::EngineMessage &message)
{
    // Deal steps leave before the block is looked up, because some of them carry a plain deal
    // number in param. OnDealCommand sorts out the two forms itself.
    if (message.dwCommand >= kCmdDiceFinished && message.dwCommand <= kCmdDealFinished)
        return OnDealCommand(message);
    const std::span<const int32_t> words = ParamWords(GetResources(), message.param);
    switch (message.dwCommand) {
    // Both replacement replies share one handler; the command number is passed on so that it can
    // tell the flower reply (210008) from the gang reply.
    case 210007:
    case 210008: OnReplacementTileArrived(message.dwCommand, words); break;
    default: break;
    }
    return 1;
}

uint32_t CMJGame::OnTileCommand(const engine::EngineMessage &message)
{
    const uint32_t dwCommand = message.dwCommand;
    const std::span<const int32_t> words = ParamWords(GetResources(), message.param);
    // Word 3 holds the id of the control that raised the event, so a block with fewer than four
    // words cannot be routed and is dropped.
    if (!InRange(dwCommand, 210011, 210021) || words.size() <= 3)
        return 1;
    engine::GameControl *pControl = GetGameCore().GetControl(static_cast<uint32_t>(words[3]));
    engine::GameEntity *pEntity = pControl != nullptr ? pControl->GetEntity() : nullptr;
    const auto *pBinding = pControl != nullptr ? static_cast<const EntityBinding *>(pControl->GetOwnedData()) : nullptr;
    if (pEntity == nullptr || pBinding == nullptr)
        return 1;
    // Events are queued: the binding may have been released, or the owned
    // data may not be one of ours; either way nothing happens.
    const ptrdiff_t nIndex = pBinding - m_bindings.data();
    // The binding's offset in m_bindings is the entry number the handlers below work with. Entry 0
    // is refused as well, in line with the hand tiles, where an nObject of 0 means that no object
    // is bound.
    if (nIndex < 1 || nIndex >= static_cast<ptrdiff_t>(kBindingCount))
        return 1;
    const int32_t nEntry = static_cast<int32_t>(nIndex);
    MJTile *pTile = LookupBoundTile(nEntry);
    if (pTile == nullptr)
        return 1;
    const auto &w = pBinding->words;
    switch (dwCommand) {
    case 210011:
        // 210011 and 210012 are a pair: the first dims the tile to 0.8 and shows the hand cursor,
        // the second restores full opacity and the arrow.
        pEntity->SetAlpha(kLookerHoverAlpha);
        pEntity->Refresh();
        SetEngineCursor(engine::kCursorHand);
        PlayResourceSound(kSoundTileLift, kSoundTileLiftFlags);
        break;
    case 210012:
        pEntity->SetAlpha(1.0);
        pEntity->Refresh();
        SetEngineCursor(engine::kCursorArrow);
        break;
    case 210013:
        // A tile that is already raised keeps its line, and a disabled one does not lift; the
        // cursor and the sound follow in either case.
        if (w[kBindRaised] == 0 && w[kBindDisabled] == 0)
            MoveTileToLine(nEntry, GetRaisedLineY());
        SetEngineCursor(engine::kCursorHand);
        PlayResourceSound(kSoundTileLift, kSoundTileLiftFlags);
        break;
    case 210014:
        // Unlike the lift, this does not test the disabled word, so a tile that became disabled
        // while it was lifted still goes back to the normal line.
        if (w[kBindRaised] == 0)
            MoveTileToLine(nEntry, GetNormalLineY());
        SetEngineCursor(engine::kCursorArrow);
        PlayResourceSound(kSoundTileLift, kSoundTileLiftFlags);
        break;
    case 210015: OnTileChoiceMode1Click(*pTile, nEntry); break;
    case 210016: OnTileGangChoice(*pTile, nEntry); break;
    case 210017: OnTileChiChoice(*pTile, nEntry); break;
    case 210018: OnTileDiscardClick(*pTile, nEntry); break;
    case 210019: OnTileDragStart(*pTile, nEntry); break;
    case 210020: OnTileDrag(*pTile, nEntry); break;
    case 210021: OnTileDrop(*pTile, nEntry); break;
    default: break;
    }
    return 1;
}

uint32_t CMJGame::OnUiCommand(const engine::EngineMessage &message)
{
    // A command from the player ends the run of counted time-outs. Moving the pointer onto a
    // button is the one exception, since it is no decision about the game.
    if (message.dwCommand != kCmdButtonEnter)
        m_nTimeOuts = 0;
    switch (message.dwCommand) {
    case kCmdStart: OnStartCommand(); break;
    case kCmdSeeCards: RequestSeeCards(); break;
    case kCmdChi: OnChiCommand(); break;
    case kCmdPeng: OnPengCommand(); break;
    case kCmdGang: OnGangCommand(); break;
    case kCmdHu: OnHuCommand(); break;
    case kCmdPass: OnPassCommand(); break;
    case kCmdMusic: ToggleMusic(); break;
    case kCmdSkin: ChangeSkin(); break;
    case kCmdSort: SortHand(); break;
    case kCmdAutoPlay:
    case kCmdAutoPlayRightClick: ToggleAutoPlay(); break;
    case kCmdAutoPlayClick:
        // The auto-play button's own press switches auto-play by itself.
        if (!IsPressOnSceneButton(message.param, kBtnAutoPlay))
            ToggleAutoPlay();
        break;
    case kCmdButtonEnter: return OnButtonEnter(message.param);
    case kCmdScreenshot: SaveScreenshot(); break;
    default: break;
    }
    return 1;
}

// Tells whether the click behind param also landed on a scene button that handles it itself.
// OnUiCommand asks this before it toggles auto-play: otherwise one press would toggle twice and
// leave the mode as it was. A missing button, a missing input state or a button that is not
// clickable counts as no press.
bool CMJGame::IsPressOnSceneButton(uintptr_t param, SceneButton eButton)
{
    const engine::GameControl *pButton = m_buttons[eButton];
    const engine::InputState *pState = GetGameCore().GetInputStateParam(param);
    if (pButton == nullptr || pState == nullptr || !pButton->IsClickable())
        return false;
    // The button hears the click only when it was pressed on it too.
    return pState->dwHoveredControl == pButton->GetId() && pState->dwPressedEntity == pState->dwHoveredEntity;
}

// Uses the same block layout as the tile events, with the control's id in word 3. The sound comes
// before the checks, so it plays even when the control no longer exists.
uint32_t CMJGame::OnButtonEnter(uintptr_t param)
{
    PlayResourceSound(kSoundButtonEnter, kSoundButtonEnterFlags);
    const std::span<const int32_t> words = ParamWords(GetResources(), param);
    if (words.size() <= 3)
        return 1;
    engine::GameControl *pControl = GetGameCore().GetControl(static_cast<uint32_t>(words[3]));
    if (engine::GameEntity *pEntity = pControl != nullptr ? pControl->GetEntity() : nullptr) {
        pEntity->SetAlpha(1.0);
        pEntity->Refresh();
    }
    return 1;
}

// The answer depends on the command: the clock step, the two note commands and 210060 return 0,
// the others return 1. The two chat ranges are handled before the switch and need no case in it.
uint32_t CMJGame::OnCallbackCommand(const engine::EngineMessage &message)
{
    const uint32_t dwCommand = message.dwCommand;
    if (InRange(dwCommand, 210042, 210045)) {
        AddChatLine("111\r\n");
        return 1;
    }
    if (InRange(dwCommand, 210046, 210049)) {
        AddChatLine("222\r\n");
        return 1;
    }
    engine::GameEntity *pBar = m_pSystemBar != nullptr ? m_pSystemBar->GetFrameEntity() : nullptr;
    switch (dwCommand) {
    case 210040:
        // The param is the step list built by VEL_MoveClockHand. Each message uses up the first
        // remaining position in it, so the same pointer arrives several times and must not be
        // freed here.
        OnClockHandStep(message.param);
        return 0;
    case 210041: OnSystemBarUnfolded(); break;
    case 210050:
        // The pointer is tested again when the message arrives, as it may have moved on since the
        // message was posted. The flag keeps a bar that is already unfolded from unfolding once
        // more, and the fold below mirrors this.
        if (IsMouseOver(pBar) != 0 && m_bSystemBarUnfolded == 0)
            UnfoldSystemBar();
        break;
    case 210051:
        if (IsMouseOver(pBar) == 0 && m_bSystemBarUnfolded != 0)
            FoldSystemBar();
        break;
    case kCmdPointerLeft: SetEngineCursor(engine::kCursorArrow); break;
    case 210053: {
        // The tip's text travels in a block of ours; a plain value is no text.
        const void *pText = reinterpret_cast<const void *>(message.param);
        const uint32_t dwBytes = message.param != 0 ? GetResources().GetMemResSize(pText) : 0;
        // The length is bounded by the block's size, so a text without a closing zero ends with
        // the block: 5 bytes with no zero among them give 5 characters.
        if (dwBytes != 0)
            ShowNoteBoard(std::string(static_cast<const char *>(pText), strnlen(static_cast<const char *>(pText), dwBytes)));
        return 0;
    }
    case kCmdHideNote:
        ShowEntity(m_pNoteBoard, 0);
        return 0;
    case 210055: {
        const engine::InputState *pState = GetInputState();
        AddChatLine(std::to_string(pState != nullptr ? static_cast<int32_t>(pState->dwHoveredEntity) : 0) + "\r\n");
        break;
    }
    case 210056: OnOwnTileDrawn(); break;
    case 210057: OnOwnDiscardShown(); break;
    case 210058: OnSortFinished(); break;
    case 210059: RebuildHands(kOwnSeat); break;
    case 210060:
        // Hand position 0 is the slot of the drawn tile. Its binding is given up first, so that
        // the rebuild that follows starts without it.
        ReleaseTileBinding(GetHandTile(kOwnSeat, 0));
        RebuildHands(kOwnSeat);
        return 0;
    default: break;
    }
    return 1;
}

uint32_t CMJGame::OnGameCommand(const engine::EngineMessage &message)
{
    if (message.dwCommand != kCmdExit)
        return 1;
    // The drawn slot loses its face before the redraw, and the host is asked to quit last. Without
    // a host only the hand changes.
    if (MJTile *pFirst = GetHandTile(kOwnSeat, 0))
        pFirst->nFace = 0;
    RebuildHands(kOwnSeat);
    if (IMJGameHost *pHost = GetGameHost())
        pHost->QuitProgram();
    return 1;
}

// ---- animation completions ----

void CMJGame::OnReplacementTileArrived(uint32_t dwCommand, std::span<const int32_t> reply)
{
    // A reply too short to reach the flags word is dropped here, before any tile, wall or button
    // state has changed.
    if (reply.size() <= kReplyFlagsWord)
        return;
    MJTile &drawn = *GetHandTile(kOwnSeat, 0);
    const int32_t nFace = reply[kReplyFaceWord];
    // The meld stands; only the malformed replacement stays out of the hand.
    if (!CheckOwnHandFace(nFace, dwCommand == 210008 ? "flower reply" : "gang reply")) {
        RebuildHands(kOwnSeat);
        return;
    }
    // The two replies fill slot 0 differently. A flower reply writes the face and both flags, then
    // tests for a wild tile; a gang reply only marks the slot used and takes the wild test from
    // the reply's face, leaving the slot's own face and in-hand flag as they are.
    if (dwCommand == 210008) {
        drawn.nFace = nFace;
        drawn.bInHand = 1;
        drawn.bUsed = 1;
        if (IsWildTile(nFace))
            MarkDrawnWildTile();
    } else {
        if (IsWildTile(nFace))
            MarkDrawnWildTile();
        drawn.bUsed = 1;
    }
    // The wall position comes from the server: a record outside the wall
    // is not cleared, but the tile still arrives.
    if (MJTile *pWall = GetWallTile(reply[kReplyWallWord]))
        pWall->bUsed = 0;
    ShowWall();
    // A nonzero result ends the handling here: the hand is redrawn, but the window does not flash
    // and neither the gang check nor the hu option is run for this reply.
    if (MarkFlowersFirst() != 0) {
        RebuildHands(kOwnSeat);
        return;
    }
    FlashMainWindow();
    CheckOwnGang();
    // Whether hu is offered comes from the reply's flags word and is not worked out here.
    SetHuOption(reply[kReplyFlagsWord]);
    RebuildHands(kOwnSeat);
}

void CMJGame::OnSystemBarUnfolded()
{
    engine::GameEntity *pBar = m_pSystemBar != nullptr ? m_pSystemBar->GetFrameEntity() : nullptr;
    if (pBar == nullptr || pBar->IsShown() == 0 || m_pArrow == nullptr)
        return;
    // The arrow's x is half the width of the second bar image, for example 10 for a width of 20.
    // With fewer than two images loaded the width counts as 0 and the arrow sits at x 0.
    const int32_t nSecondWidth = m_systemBarImages.size() > 1 ? m_systemBarImages[1].nWidth : 0;
    MoveEntity(m_pArrow, nSecondWidth / 2, pBar->GetY());
    ShowEntity(m_pArrow, 1);
}

void CMJGame::OnOwnTileDrawn()
{
    // The spare tile goes before the hand is rebuilt, so the drawn tile is not seen both on its
    // own and in the row.
    ShowEntity(m_pSpareTile, 0);
    RebuildHands(kOwnSeat);
    if (IsWildTile(GetHandTile(kOwnSeat, 0)->nFace))
        MarkDrawnWildTile();
}

void CMJGame::OnOwnDiscardShown()
{
    ShowEntity(m_pSpareTile, 0);
    ShowCurrentTile(kOwnSeat);
    PlayTileVoice(kOwnSeat, GetCurrentTile(kOwnSeat)->nFace);
    RebuildHands(kOwnSeat);
}

void CMJGame::OnSortFinished()
{
    // Position 0 joins the sort only when it holds a drawn tile; otherwise the row starts at 1.
    // With a last position below the first there is nothing to sort, and the hand is just redrawn.
    const int32_t nFirst = HasDrawnTile(kOwnSeat) != 0 ? 0 : 1;
    const int32_t nLast = GetLastHandTile(kOwnSeat);
    if (nLast >= nFirst)
        SortKeepingMarks(nFirst, nLast);
    RebuildHands(kOwnSeat);
    FadeEntityTo(m_pPointingHand, kHandFadeStep, 0.0, m_dwHandEvent, 0, 0, 0, 0, 0);
    // The sparkles end with the sweep: left to their life they lay over the
    // sorted hand for about two seconds more. The emitter's next step
    // clears where they were drawn.
    for (engine::GameEntity *pEmitter : m_emitters) {
        if (pEmitter != nullptr)
            engine::ParticleEntity(*pEmitter).SetEmission(0, m_emission[3], nullptr);
    }
}

void CMJGame::SortKeepingMarks(int32_t nFirst, int32_t nLast)
{
    // The sweep ends after the turn may have marked the choosable tiles (the
    // first turn's flowers): the hand sort moves faces only, so the marks
    // are carried to wherever their tile's face went. Every real face is one
    // tile; a face met twice (hidden faces) carries nothing.
    HandRow &row = *GetHandRow(kOwnSeat);
    struct Marks {
        int32_t nFace;
        int32_t bDisabled;
        int32_t bRaised;
    };
    // The marks are copied before the sort because SortTiles works on the row in place. If the
    // sort swaps faces 25 and 11 at positions 1 and 2, a mark noted with face 25 is written back
    // at position 2.
    std::vector<Marks> marks;
    for (int32_t i = nFirst; i <= nLast; ++i) {
        const MJTile &tile = row[static_cast<size_t>(i)];
        marks.push_back({tile.nFace, tile.bDisabled, tile.bRaised});
    }
    SortTiles(row, nFirst, nLast);
    for (int32_t i = nFirst; i <= nLast; ++i) {
        MJTile &tile = row[static_cast<size_t>(i)];
        const auto same = [&tile](const Marks &m) { return m.nFace == tile.nFace; };
        const auto it = std::find_if(marks.begin(), marks.end(), same);
        // A face found more than once gives no clue to which tile was marked, so that position
        // keeps the marks it already has.
        if (it == marks.end() || std::count_if(marks.begin(), marks.end(), same) != 1)
            continue;
        tile.bDisabled = it->bDisabled;
        tile.bRaised = it->bRaised;
    }
}

// ---- player commands ----

int32_t CMJGame::GetButtonFrame(SceneButton e) const
{
    // The frame is read back from the image, which makes the picture itself the record of whether
    // a choice is open. With a width of 60, a source x of 300 gives 300 / 60 = 5, the cancel
    // frame. A missing button, a type record of another kind or a width of 0 gives -1, which
    // matches no frame.
    const engine::GameControl *pButton = m_buttons[e];
    const engine::GameEntity *pEntity = pButton != nullptr ? pButton->GetEntity() : nullptr;
    const auto *pRecord = pEntity != nullptr ? dynamic_cast<const engine::ImageTypeRecord *>(pEntity->GetTypeRecord())
                                             : nullptr;
    const int32_t nWidth = m_metrics[kMetricOperateWidth];
    return pRecord != nullptr && nWidth > 0 ? pRecord->image.nSourceX / nWidth : -1;
}

void CMJGame::SetButtonFrame(SceneButton e, int32_t nFrame)
{
    engine::GameEntity *pEntity = m_buttons[e] != nullptr ? m_buttons[e]->GetEntity() : nullptr;
    if (pEntity == nullptr)
        return;
    const int32_t fw = m_metrics[kMetricOperateWidth], fh = m_metrics[kMetricOperateHeight];
    engine::ImageEntity image(*pEntity);
    // The inverse of GetButtonFrame: frame 5 at width 60 starts at x 300. The back colour is read
    // from the present image and passed in again, so the change of frame keeps it.
    image.Create(m_imageIds[kImgOperate], nFrame * fw, 0, fw, fh, 0, image.GetBackColor());
    pEntity->Refresh();
}

void CMJGame::OnStartCommand()
{
    IMJGameHost *pHost = GetGameHost();
    CMJGameConnection *pConnection = pHost != nullptr ? pHost->GetConnection() : nullptr;
    // A connection can only have come from a host, so pHost needs no further null test below this
    // point.
    if (IsOnlooker() || pConnection == nullptr)
        return;
    std::string text;
    // On failure the text filled in by the call is shown for 30 seconds, and the start button
    // stays visible because it is hidden only after a successful send.
    if (!pConnection->SendReady(text)) {
        pHost->ShowTimedBox(text, kStartFailBoxSeconds, kStartFailBoxStyle);
        return;
    }
    PlayResourceSound(kSoundStart, kSoundStartFlags);
    if (m_buttons[kBtnStart] != nullptr)
        ShowEntity(m_buttons[kBtnStart]->GetEntity(), 0);
    // The own ready mark shows at once, without waiting for the server's push.
    const std::array<int32_t, kStartedRecordWords> record {static_cast<int32_t>(pHost->GetMyUserId()),
                                                           static_cast<int32_t>(pHost->GetRoomId()),
                                                           pHost->GetTableNo(), GetRuleHost().GetMyChair()};
    // HandPlayerStarted takes raw bytes, so the words are copied over in host byte order: user id,
    // room, table number, chair, then zeros.
    std::array<uint8_t, sizeof(record)> bytes {};
    std::memcpy(bytes.data(), record.data(), bytes.size());
    pHost->HandPlayerStarted(bytes);
    if (m_pAutoPlayMarker == nullptr || m_pAutoPlayMarker->IsShown() == 0)
        m_nTimeOuts = 0;
    m_nAutoPlayTicks = 0;
}

void CMJGame::OnPengCommand()
{
    if (IsOnlooker())
        return;
    PlayActionVoice(kOwnSeat, "peng0");
    // The buttons are switched off before the request goes out, so the claim is closed to further
    // clicks while it is being carried out.
    SetOperateButtons(0);
    RequestPengAnnounce();
    ExecutePeng();
}

void CMJGame::OnGangCommand()
{
    if (IsOnlooker())
        return;
    // With the turn at the own seat and a drawn tile in hand, the button opens or cancels the
    // choice of a gang. In other cases it claims a tile at once, further down.
    if (GetClock().nPointTo == kPointToOwnSeat && HasDrawnTile(kOwnSeat) != 0) {
        const int32_t nFrame = GetButtonFrame(kBtnGang);
        if (nFrame == kFrameGang) {
            PlayActionVoice(kOwnSeat, "gang0");
            EnableGangChoices();
            RebuildHands(kOwnSeat);
            // A change of the field also runs ResetTileControlEvents, so the tiles' events and the
            // choice state change together.
            SetClockField(kFieldGang);
            SetButtonFrame(kBtnGang, kFrameCancel);
        } else if (nFrame == kFrameCancel && (GetClaimChoiceFlag() == 0 || GetClockField() != kFieldGang)) {
            // Cancel does nothing while GetClaimChoiceFlag is set and the field is kFieldGang; the
            // choice then stays open with its marks.
            ClearOwnTileMarks();
            RebuildHands(kOwnSeat);
            SetClockField(kFieldNone);
            SetButtonFrame(kBtnGang, kFrameGang);
        }
        return;
    }
    PlayActionVoice(kOwnSeat, "gang0");
    SetOperateButtons(0);
    std::array<int32_t, 12> reply {};
    // The gang is laid out only if the announcement succeeded; after a failure the table stays as
    // it was, with the buttons already off.
    if (RequestGangAnnounce(reply))
        ExecuteExposedGang();
}

void CMJGame::OnChiCommand()
{
    // Chi needs the clock at the own seat. VEL_MoveClockHand sets nPointTo at once, so this does
    // not wait for the hand's animation to end.
    if (IsOnlooker() || GetClock().nPointTo != kPointToOwnSeat)
        return;
    if (GetButtonFrame(kBtnChi) == kFrameChi) {
        PlayActionVoice(kOwnSeat, "chi0");
        SetOperateButton(kOperateGang, 0);
        SetOperateButton(kOperatePass, 0);
        // The choosable tiles are marked only after the announcement has gone through, so a
        // refused chi opens no choice and leaves the chi frame on the button.
        if (!RequestChiAnnounce())
            return;
        EnableChiChoices();
        RebuildHands(kOwnSeat);
        SetClockField(kFieldChi);
        SetButtonFrame(kBtnChi, kFrameCancel);
        return;
    }
    // Reached for a frame other than chi, normally the cancel frame. It closes the choice: pass is
    // offered again, the tile marks go, and the button returns to the chi frame so that the next
    // click opens the choice anew.
    SetOperateButton(kOperatePass, 1);
    ClearOwnTileMarks();
    RebuildHands(kOwnSeat);
    SetClockField(kFieldNone);
    SetButtonFrame(kBtnChi, kFrameChi);
}

void CMJGame::OnHuCommand() { ExecuteHu(); }

void CMJGame::OnPassCommand()
{
    if (IsOnlooker())
        return;
    SetOperateButtons(0);
    RequestPass();
}
