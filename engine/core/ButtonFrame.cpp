/*
 * Builds a bar from a left piece, a right piece and one middle piece per slot, and seats button
 * controls on the slots. Setup comes first; BuildPieces then creates the images, LayoutPieces
 * lines them up around the frame's centre and records slot offsets, and PlaceButtons moves the
 * buttons to those offsets. Frame, pieces and buttons are kept as ids and looked up again at use,
 * so one deleted elsewhere shows up as null. SetButtonCount takes the bar apart and runs the same
 * path again. Enter and leave messages switch m_bHovered, which decides whether SyncButtons may
 * enable or disable the buttons.
 */
#include "engine/core/ButtonFrame.h"

#include "engine/core/EngineGeometry.h"
#include "engine/core/GameBase.h"
#include "engine/core/GameCore.h"
#include "engine/core/ImageEntity.h"
#include "engine/resource/EngineLog.h"
#include "platform/GbkText.h"

#include <algorithm>

namespace engine {

namespace {

// Positions in the look's pPieces and in m_pieces alike. m_pieces goes on past 2 with one middle
// per slot, so slot i has its piece at 2 + i, although on screen the right piece comes last.
enum PieceIndex { kPieceLeft = 0, kPieceRight = 1, kPieceMiddle = 2 };

void LogFrameError(const char8_t *pszText)
{
    WriteGameLogText(platform::Gbk(pszText));
}

// The two entity types SetButtonMatte can colour; buttons with other entities are passed over when
// mattes are reset or buttons synced.
bool IsFaceKind(const GameEntity &entity)
{
    return entity.GetType() == kEntityImage || entity.GetType() == kEntityPlane;
}

}  // namespace

void SetButtonMatte(GameEntity &entity, uint32_t dwMatte)
{
    if (entity.GetType() == kEntityImage)
        ImageEntity(entity).SetBackColor(dwMatte);
    else if (entity.GetType() == kEntityPlane)
        PlaneEntity(entity).SetMatteColor(dwMatte);
}

GameEntity *BUTTONFRAME::GetFrameEntity() const
{
    return GetCore() != nullptr ? GetCore()->GetEntity(m_dwFrameEntity) : nullptr;
}

int32_t BUTTONFRAME::GetWidth() const
{
    GameEntity *pFrame = GetFrameEntity();
    return pFrame != nullptr ? pFrame->GetWidth() : 0;
}

int32_t BUTTONFRAME::GetHeight() const
{
    GameEntity *pFrame = GetFrameEntity();
    return pFrame != nullptr ? pFrame->GetHeight() : 0;
}

// The pointer goes into m_slots, so it must not be kept across Setup, SetButtonCount or Uninit,
// which refill or empty that array.
const ButtonSlot *BUTTONFRAME::GetSlot(int32_t nIndex) const
{
    return nIndex >= 0 && nIndex < m_nSlotCount ? &m_slots[size_t(nIndex)] : nullptr;
}

// Gives 0 for an index out of range and also for a piece whose entity could not be created.
uint32_t BUTTONFRAME::GetPieceId(int32_t nIndex) const
{
    return nIndex >= 0 && size_t(nIndex) < m_pieces.size() ? m_pieces[size_t(nIndex)] : 0;
}

uint32_t BUTTONFRAME::Setup(int32_t nCount, const ButtonFrameLook *pLook, uint32_t dwStyle)
{
    GameCore *pCore = GetCore();
    if (pCore == nullptr)
        return 1;
    // A negative count would size the slot array from a negative number.
    m_nSlotCount = std::max(nCount, 0);
    m_dwStyle = dwStyle;
    GameEntity *pFrame = pCore->CreateEntity(kEntityPlain, platform::Gbk(u8"某平面"), 0, 0, 0, 0, 0.0, 1, 0, 1.0);
    if (pFrame != nullptr) {
        m_dwFrameEntity = pFrame->GetId();
        pFrame->Attach(pCore->GetRenderer(), kFocusLayer);
        BindEntity(pFrame);
    }
    // Flag and slots must be in place before BuildPieces: LayoutPieces returns early without the
    // flag and writes its offsets into the slots.
    m_bSetUp = 1;
    m_slots.assign(size_t(m_nSlotCount), ButtonSlot {});
    if (pLook != nullptr) {
        // Only the pointer is kept, and SetButtonCount may read it again much later, so the look
        // must outlive its use by this frame.
        m_pLook = pLook;
        BuildPieces();
    }
    return 1;
}

int32_t BUTTONFRAME::SetEvent(uint32_t dwCode, int32_t nCommand, uint32_t dwTarget)
{
    GameControl *pControl = GetControl();
    if (m_bSetUp == 0 || pControl == nullptr) {
        LogFrameError(u8"按键框控件设定错误，框体尚未初始化");
        return 0;
    }
    return pControl->SetEvent(dwCode, nCommand, dwTarget, 0);
}

// Returns 0 on failure. The piece is created at 0, 0 and gets its real place from LayoutPieces.
// The core is used unchecked: BuildPieces has already found the frame entity through it.
uint32_t BUTTONFRAME::CreatePiece(const ImageRef &ref, int32_t nDepth)
{
    GameCore &core = *GetCore();
    GameEntity *pPiece = core.CreateEntity(kEntityImage, platform::Gbk(u8"框体位图"), 0, 0, ref.nWidth,
                                           ref.nHeight, 0.0, nDepth, 0, 1.0);
    if (pPiece == nullptr)
        return 0;
    pPiece->SetImage(ref.dwResourceId, ref.nSourceX, ref.nSourceY, ref.nWidth, ref.nHeight, kNoBackColor);
    pPiece->Attach(core.GetRenderer(), kFocusLayer);
    core.AddChild(m_dwFrameEntity, pPiece->GetId(), kFramePieceLink);
    return pPiece->GetId();
}

void BUTTONFRAME::BuildPieces()
{
    GameEntity *pFrame = GetFrameEntity();
    if (m_pLook == nullptr || m_pLook->pPieces == nullptr || pFrame == nullptr)
        return;
    const ImageRef &left = m_pLook->pPieces[kPieceLeft];
    const ImageRef &right = m_pLook->pPieces[kPieceRight];
    const ImageRef &middle = m_pLook->pPieces[kPieceMiddle];
    // Summed in 64 bits, since count times width can pass 32. Three slots of 40 between end pieces
    // of 10 make 140.
    int64_t nWidth = int64_t(m_nSlotCount) * middle.nWidth + right.nWidth + left.nWidth;
    pFrame->SetSize(static_cast<int32_t>(std::clamp<int64_t>(nWidth, 0, INT32_MAX)), left.nHeight);
    pFrame->Refresh();
    // The pieces lie one level from the frame and OnButton puts buttons at two, which keeps the
    // two groups apart.
    int32_t nDepth = pFrame->GetDepth() + 1;
    // This drops only the ids; SetButtonCount has ClearPieces delete the old entities before it
    // gets here. A failed piece is still stored as 0, so the later indices do not shift.
    m_pieces.clear();
    m_pieces.push_back(CreatePiece(left, nDepth));
    m_pieces.push_back(CreatePiece(right, nDepth));
    for (int32_t i = 0; i < m_nSlotCount; ++i)
        m_pieces.push_back(CreatePiece(middle, nDepth));
    LayoutPieces();
}

void BUTTONFRAME::LayoutPieces()
{
    GameEntity *pFrame = GetFrameEntity();
    if (m_bSetUp == 0 || pFrame == nullptr)
        return;
    GameCore &core = *GetCore();
    int32_t cx = pFrame->GetX(), cy = pFrame->GetY();
    // Positions are centres, so x starts at the left edge and runs along the pieces. A frame at
    // 200, 140 wide, starts at 130; an end piece of 10 is centred on 135, and three middles of 40
    // on 160, 200 and 240, giving slot offsets -40, 0 and 40.
    int32_t x = cx - (pFrame->GetWidth() + 1) / 2;
    auto placePiece = [&](size_t nIndex) {
        GameEntity *pPiece = nIndex < m_pieces.size() ? core.GetEntity(m_pieces[nIndex]) : nullptr;
        // A missing piece takes no room, and returning cx gives its slot the offset 0.
        if (pPiece == nullptr)
            return cx;
        int32_t nCenter = x + (pPiece->GetWidth() + 1) / 2;
        pPiece->MoveTo(nCenter, cy);
        pPiece->Refresh();
        x += pPiece->GetWidth();
        return nCenter;
    };
    placePiece(kPieceLeft);
    for (int32_t i = 0; i < m_nSlotCount; ++i) {
        m_slots[size_t(i)].nOffsetX = placePiece(kPieceMiddle + size_t(i)) - cx;
        m_slots[size_t(i)].nOffsetY = 0;
    }
    placePiece(kPieceRight);
    PlaceButtons();
}

// Returns how many slots hold a live control, including controls without an entity: those are not
// moved but still get the relayout notice.
int32_t BUTTONFRAME::PlaceButtons()
{
    GameEntity *pFrame = GetFrameEntity();
    int32_t cx = pFrame != nullptr ? pFrame->GetX() : 0, cy = pFrame != nullptr ? pFrame->GetY() : 0;
    int32_t nPlaced = 0;
    for (int32_t i = 0; i < m_nSlotCount; ++i) {
        GameControl *pControl = GetButton(i);
        if (pControl == nullptr)
            continue;
        const ButtonSlot &slot = m_slots[size_t(i)];
        if (GameEntity *pEntity = pControl->GetEntity()) {
            pEntity->MoveTo(cx + slot.nOffsetX, cy + slot.nOffsetY);
            // A slot size of 0 by 0 leaves the button its own size.
            bool bSized = slot.nWidth != 0 || slot.nHeight != 0;
            if (bSized && (slot.nWidth != pEntity->GetWidth() || slot.nHeight != pEntity->GetHeight()))
                pEntity->SetSize(slot.nWidth, slot.nHeight);
            pEntity->Refresh();
        }
        pControl->Notify(kCommandRelayout, 0);
        ++nPlaced;
    }
    return nPlaced;
}

// Indices come from the game's tables; a negative one is as wrong as one
// past the end.
bool BUTTONFRAME::IsSlotIndexValid(int32_t nIndex, const char8_t *pszError) const
{
    if (nIndex >= 0 && nIndex < m_nSlotCount)
        return true;
    LogFrameError(pszError);
    return false;
}

// Returns the control that was in the slot before, or pControl itself if it already sits there.
// Null can mean an empty slot, a bad index or a control without an entity; in the last two cases
// nothing changes.
GameControl *BUTTONFRAME::OnButton(int32_t nIndex, GameControl *pControl)
{
    if (!IsSlotIndexValid(nIndex, u8"BUTTONFRAME::OnButton()错误,一个越界的请求"))
        return nullptr;
    GameEntity *pEntity = pControl != nullptr ? pControl->GetEntity() : nullptr;
    if (pEntity == nullptr)
        return nullptr;
    ButtonSlot &slot = m_slots[size_t(nIndex)];
    if (slot.dwControlId == pControl->GetId())
        return pControl;
    GameControl *pPrevious = slot.dwControlId != 0 ? GetCore()->GetControl(slot.dwControlId) : nullptr;
    // Stored before PlaceButtons runs, so that the new button is placed along with the others.
    slot.dwControlId = pControl->GetId();
    GameEntity *pFrame = GetFrameEntity();
    pEntity->SetDepth((pFrame != nullptr ? pFrame->GetDepth() : 0) + 2);
    GetCore()->AddChild(m_dwFrameEntity, pEntity->GetId(), kFramePieceLink);
    PlaceButtons();
    return pPrevious;
}

GameControl *BUTTONFRAME::OffButton(int32_t nIndex)
{
    if (!IsSlotIndexValid(nIndex, u8"BUTTONFRAME::OffButton()错误,一个越界的请求"))
        return nullptr;
    ButtonSlot &slot = m_slots[size_t(nIndex)];
    if (slot.dwControlId == 0)
        return nullptr;
    GameControl *pControl = GetCore()->GetControl(slot.dwControlId);
    if (pControl != nullptr && pControl->GetEntityId() != 0)
        GetCore()->RemoveChild(m_dwFrameEntity, pControl->GetEntityId());
    // Must be cleared before PlaceButtons, which calls GetButton on this slot again: with a dead
    // id still there, GetButton would call OffButton and the two would recurse without end.
    slot.dwControlId = 0;
    PlaceButtons();
    return pControl;
}

GameControl *BUTTONFRAME::GetButton(int32_t nIndex)
{
    if (!IsSlotIndexValid(nIndex, u8"BUTTONFRAME::GetButton错误,一个越界的请求"))
        return nullptr;
    uint32_t dwId = m_slots[size_t(nIndex)].dwControlId;
    GameControl *pControl = dwId != 0 ? GetCore()->GetControl(dwId) : nullptr;
    // The control was deleted elsewhere, so the slot is emptied on this first look and the caller
    // gets null.
    if (dwId != 0 && pControl == nullptr)
        OffButton(nIndex);
    return pControl;
}

void BUTTONFRAME::ClearPieces()
{
    GameCore &core = *GetCore();
    for (uint32_t dwPiece : m_pieces) {
        core.RemoveChild(m_dwFrameEntity, dwPiece);
        core.DeleteEntity(dwPiece);
    }
    m_pieces.clear();
}

// A count of -1 keeps the present count and a null look the present look. Returns -1 if nothing
// was to change or the request was refused, otherwise the number of buttons that lost their slot.
// nMode 1 deletes those controls; any other mode leaves them alive and off the bar.
int32_t BUTTONFRAME::SetButtonCount(int32_t nCount, const ButtonFrameLook *pLook, uint32_t nMode)
{
    // Compares the arguments as passed, so -1, or null while a look is set, gets past this test
    // and rebuilds the bar even at the same size.
    if (nCount == m_nSlotCount && pLook == m_pLook)
        return -1;
    if (nCount < -1 || GetCore() == nullptr) {
        LogFrameError(u8"BUTTONFRAME::SetButtonCount()错误,按键数不合理");
        return -1;
    }
    if (nCount == -1)
        nCount = m_nSlotCount;
    if (pLook == nullptr)
        pLook = m_pLook;
    int32_t nOldCount = m_nSlotCount;
    // The buttons come off while m_nSlotCount is still the old count, because OffButton checks its
    // index against it.
    std::vector<GameControl *> old;
    for (int32_t i = 0; i < nOldCount; ++i)
        old.push_back(OffButton(i));
    m_nSlotCount = nCount;
    // Every slot starts afresh, so sizes set on the old slots are not carried over.
    m_slots.assign(size_t(nCount), ButtonSlot {});
    ClearPieces();
    m_pLook = pLook;
    if (m_pLook != nullptr)
        BuildPieces();
    // Buttons return only after BuildPieces has set the new offsets. Going from 5 full slots to 3
    // puts back buttons 0 to 2, and the loop below drops 3 and 4 and returns 2.
    for (int32_t i = 0; i < std::min(nCount, nOldCount); ++i) {
        if (old[size_t(i)] != nullptr)
            OnButton(i, old[size_t(i)]);
    }
    PlaceButtons();
    int32_t nDropped = 0;
    for (int32_t i = nCount; i < nOldCount; ++i) {
        if (old[size_t(i)] == nullptr)
            continue;
        ++nDropped;
        if (nMode == 1)
            GetCore()->DeleteControl(old[size_t(i)]->GetId());
    }
    return nDropped;
}

// With kFrameHoverFade, enter and leave answer 1 even when the message brings no input state;
// without it they answer 0 and m_bHovered stays as it is.
uint32_t BUTTONFRAME::HandleMessage(const EngineMessage &message)
{
    GameCore *pCore = GetCore();
    const InputState *pState = pCore != nullptr ? pCore->GetInputStateParam(message.param) : nullptr;
    switch (message.dwCommand) {
    case kEventEnter:
        if ((m_dwStyle & kFrameHoverFade) == 0)
            return 0;
        return pState != nullptr ? OnEnter(*pState) : 1;
    case kEventLeave:
        if ((m_dwStyle & kFrameHoverFade) == 0)
            return 0;
        return pState != nullptr ? OnLeave(*pState) : 1;
    case kCommandRelayout:
        if ((m_dwStyle & kFrameSyncOn14) != 0)
            SyncButtons(1);
        return 0;
    default:
        return 0;
    }
}

uint32_t BUTTONFRAME::OnEnter(const InputState &state)
{
    GameEntity *pFrame = GetFrameEntity();
    if (pFrame == nullptr || !IsPointInRotatedBox(pFrame->GetGeometry(), state.nX, state.nY))
        return 1;
    // Further enters before a leave do nothing. The buttons are not enabled here; SyncButtons(1)
    // does that when kCommandRelayout arrives and the style has kFrameSyncOn14.
    if (m_bHovered == 0) {
        m_bHovered = 1;
        Fade(0.1, 1.0);
    }
    return 1;
}

// A leave while the pointer is still inside the bar (a button under it took
// the hover) keeps the bar up.
uint32_t BUTTONFRAME::OnLeave(const InputState &state)
{
    GameEntity *pFrame = GetFrameEntity();
    if (pFrame != nullptr && IsPointInRotatedBox(pFrame->GetGeometry(), state.nX, state.nY))
        return 1;
    if (m_bHovered != 0) {
        // Cleared before SyncButtons(0), which returns without touching a button while m_bHovered
        // disagrees with its argument.
        m_bHovered = 0;
        SyncButtons(0);
        Fade(-0.1, 0.0);
    }
    return 1;
}

void BUTTONFRAME::ResetButtonMattes()
{
    for (int32_t i = 0; i < m_nSlotCount; ++i) {
        GameControl *pControl = GetButton(i);
        GameEntity *pEntity = pControl != nullptr ? pControl->GetEntity() : nullptr;
        if (pEntity == nullptr || !IsFaceKind(*pEntity))
            continue;
        SetButtonMatte(*pEntity, kNoBackColor);
        pEntity->Refresh();
        pControl->Enable(0);
    }
}

// The sign of dStep picks the branch: a positive step leaves the buttons as they are, any other
// first strips their mattes and disables them.
void BUTTONFRAME::Fade(double dStep, double dTarget)
{
    if (GetControl() == nullptr)
        return;
    CancelFades();
    if (dStep > 0.0) {
        // Done, the fade-in tells the frame's own control (14); the frame
        // does not read that message's param, so it carries none.
        StartFade(dStep, dTarget, kCommandRelayout);
        return;
    }
    ResetButtonMattes();
    StartFade(dStep, dTarget, 0);
}

void BUTTONFRAME::CancelFades()
{
}

void BUTTONFRAME::StartFade(double, double, uint32_t)
{
}

void BUTTONFRAME::SyncButtons(uint32_t bShow)
{
    for (int32_t i = 0; i < m_nSlotCount; ++i) {
        GameControl *pControl = GetButton(i);
        GameEntity *pEntity = pControl != nullptr ? pControl->GetEntity() : nullptr;
        if (pEntity == nullptr || !IsFaceKind(*pEntity))
            continue;
        // Stops a late show: if the pointer has left by the time the relayout message arrives,
        // bShow is 1 and m_bHovered 0, and the buttons stay disabled.
        if ((bShow != 0) != (m_bHovered != 0))
            return;
        pControl->Enable(bShow != 0 ? 1 : 0);
        pControl->Notify(kCommandRelayout, 0);
    }
}

// Forgets the piece ids and slots only; no entity or control is deleted here.
void BUTTONFRAME::Uninit()
{
    m_pieces.clear();
    m_slots.clear();
}

}  // namespace engine
