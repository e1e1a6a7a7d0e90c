// The table restore, the dice and the deal chain (dice, hands seat by seat,
// flowers, end of deal), and the own hand's drop and hit tests on the
// engine table.
#include "mahjong/CMJGame.h"

#include "mahjong/IMJGameHost.h"
#include "mahjong/rules/CGameRule.h"
#include "net/CMJGameConnection.h"

#include "engine/core/AnimationEntity.h"
#include "engine/core/ApplyRecord.h"
#include "engine/core/GameEntity.h"
#include "engine/resource/ResourceManager.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kDiceLeftX = 53;
constexpr int32_t kDiceRightX = 159;
constexpr int32_t kDiceY = 49;
constexpr uint32_t kDiceRollStepMs = 60;
// DiceHold tells its first run from its second by a limit of 100, so this value must stay below
// 100 and kDiceHoldMs must not.
constexpr uint32_t kDiceHoldStepMs = 30;
constexpr uint32_t kDiceHoldMs = 1000;
constexpr uint32_t kDicePriority = 2;
constexpr uint32_t kHandStepMs = 500;
constexpr uint32_t kFlowerStepMs = 300;
constexpr uint32_t kSoundDiceFlags = 0x10;
constexpr int32_t kSoundTilePlaced = 29103;
constexpr int32_t kSoundDrop = 29100;
constexpr uint32_t kSoundDropFlags = 0x11;



// Runs once per step and returns 1 when the roll is over. The playing state lives in the entity,
// not in the local wrapper, so it lasts between calls. After the 1 there must be no further call:
// it would find the animation stopped and start it again.
uint32_t DiceRollStep(engine::GameEntity *pEntity, engine::ApplyParams *, engine::GameCore *, uint32_t dwNow)
{
    engine::AnimationEntity die(*pEntity);
    if (die.IsPlaying() == 0)
        die.Play();
    die.Advance(dwNow);
    if (die.IsPlaying() == 0)
        return 1;
    pEntity->Show();
    pEntity->Refresh();
    return 0;
}

// The first run sets the hold's length; the next hides the die.
uint32_t DiceHold(engine::GameEntity *pEntity, engine::ApplyParams *pParams)
{
    // The step time doubles as the state: the first run finds 30, sets 1000 and asks to be called
    // again; the second finds 1000, hides the die and ends the request.
    if (pParams->dwStepTime < 100) {
        pParams->dwStepTime = kDiceHoldMs;
        return 0;
    }
    pEntity->Hide();
    pEntity->Refresh();
    return 1;
}

uint32_t DiceHoldStep(engine::GameEntity *pEntity, engine::ApplyParams *pParams, engine::GameCore *, uint32_t)
{
    return DiceHold(pEntity, pParams);
}

}  // namespace

uint32_t CMJGame::DiceHoldSoundStep(engine::GameEntity *pEntity, engine::ApplyParams *pParams, engine::GameCore *,
                                    uint32_t)
{
    // The request carries the game, never owning it.
    if (pParams->dwStepTime < 100 && pParams->pOwnedBlock != nullptr)
        static_cast<CMJGame *>(pParams->pOwnedBlock)->PlayResourceSound(kSoundDice, kSoundDiceFlags);
    // Must come after the test above, because it raises dwStepTime to 1000. In the other order the
    // sound would never play; in this one it plays on the first run only.
    return DiceHold(pEntity, pParams);
}

void CMJGame::RefreshTable()
{
    IMJGameHost *pHost = GetGameHost();
    CMJGameConnection *pConnection = pHost != nullptr ? pHost->GetConnection() : nullptr;
    if (!IsOnlooker() && pConnection != nullptr)
        pConnection->Send229500(1);
    ClearOfflineMarks();
    // Asked before the reset: a refused snapshot keeps the whole table.
    if (!CheckSnapshotOwnHand())
        return;
    // The old scene and the timers go before the restore steps fill the table, so nothing of the
    // previous state mixes with the snapshot. The clock is started once the restored turn is in
    // place.
    ResetScene();
    StopTurnTimers();
    RestoreWall();
    RestoreDiscards();
    RestoreCurrentTile();
    RestoreFlowers();
    RestoreMelds();
    RestoreHands();
    BeginFirstTurn();
    ShowCaptions();
    SetRunningFlagOn();
    StartTurnClock();
    // The own row is sorted after the restore and drawn again at the end, since the earlier steps
    // leave it in the order they filled it. Position 0 takes part only when it holds a drawn tile.
    const int32_t nLast = GetLastHandTile(kOwnSeat);
    if (nLast >= 0)
        SortTiles(*GetHandRow(kOwnSeat), HasDrawnTile(kOwnSeat) != 0 ? 0 : 1, nLast);
    RebuildHands(kOwnSeat);
}

void CMJGame::ShowDealtHands()
{
    RestoreWall();
    ShowWall();
    const CGameRule *pRule = GetGameRule();
    const int32_t nBanker = ChairToSeat(pRule != nullptr ? pRule->GetBankerChair() : 0);
    // An unknown banker makes the deal start at the own seat; no seat then equals nBanker, so no
    // seat gets position 0.
    int32_t nSeat = IsSeat(nBanker) ? nBanker : kOwnSeat;
    const int32_t nChairs = std::clamp(GetChairCount(), 0, kSeatCount);
    for (int32_t i = 0; i < nChairs; ++i) {
        // The banker also holds a tile in the drawn slot. With a hand size of 14 the banker gets
        // positions 0 to 13 and the others 1 to 13. The flags are set for the seats right away;
        // only the drawing waits for the posted step.
        for (int32_t nPos = nSeat == nBanker ? 0 : 1; nPos < GetHandSize(); ++nPos) {
            MJTile &tile = *GetHandTile(nSeat, nPos);
            tile.bUsed = 1;
            tile.bInHand = 1;
        }
        PostDealStep(kCmdDealtHand, nSeat, kHandStepMs * static_cast<uint32_t>(i));
        nSeat = GetPrevSeat(nSeat);
        if (!IsSeat(nSeat))
            break;
    }
    // With four chairs the hands appear at 0, 500, 1000 and 1500 ms and the flowers follow at 2000
    // ms. The steps are posted together, not one from another.
    PostDealStep(kCmdRevealFlowers, -1, kHandStepMs * static_cast<uint32_t>(nChairs));
}

void CMJGame::ShowDealtHand(int32_t nSeat)
{
    PlayResourceSound(kSoundTilePlaced, 1);
    RebuildHands(nSeat);
}

void CMJGame::OnDiceFinished()
{
    ShowDealtHands();
}

void CMJGame::RevealFlowers()
{
    const CGameRule *pRule = GetGameRule();
    const int32_t nBanker = ChairToSeat(pRule != nullptr ? pRule->GetBankerChair() : 0);
    int32_t nSeat = IsSeat(nBanker) ? nBanker : kOwnSeat;
    uint32_t t = 0;
    uint32_t n = 0;
    const int32_t nChairs = std::clamp(GetChairCount(), 0, kSeatCount);
    for (int32_t i = 0; i < nChairs && IsSeat(nSeat); ++i) {
        // A seat without flowers takes no time slot, so the seats that have some follow each other
        // without a gap.
        if (CountFlowers(nSeat) > 0) {
            PostDealStep(kCmdSeatFlowers, nSeat, t);
            t += kFlowerStepMs;
            ++n;
        }
        nSeat = GetPrevSeat(nSeat);
    }
    // The same as t + 300. With two flower seats the steps run at 0 and 300 ms and the deal ends
    // at 900 ms; with none it ends at 300 ms.
    PostDealStep(kCmdDealFinished, -1, (3 * n + 3) * 100);
}

void CMJGame::ShowSeatFlowers(int32_t nSeat)
{
    ShowFlowerRow(nSeat);
    if (CountFlowers(nSeat) > 0)
        PlayResourceSound(kSoundTilePlaced, 5);
}

void CMJGame::PostDealStep(uint32_t dwCommand, int32_t nSeat, uint32_t dwDelayMs)
{
    // Every step carries the hand's deal number; a seat step carries its
    // seat first, as the router reads it.
    engine::EngineMessage message;
    message.dwCommand = dwCommand;
    if (nSeat >= 0) {
        // A seat step has two values to carry, so they travel in a tracked block whose size the
        // router can check. If the allocation fails, only this step is lost, as the others are
        // posted separately.
        auto *pBlock = static_cast<int32_t *>(GetResources().NewMemRes(2 * sizeof(int32_t)));
        if (pBlock == nullptr)
            return;
        pBlock[0] = nSeat;
        pBlock[1] = m_nDealSequence;
        message.param = reinterpret_cast<uintptr_t>(pBlock);
    } else {
        // The cast through uint32_t keeps a negative number from spreading its sign into a wider
        // param; OnDealCommand undoes the casts in reverse.
        message.param = static_cast<uintptr_t>(static_cast<uint32_t>(m_nDealSequence));
    }
    AddWait(dwDelayMs, message, 0);
}

uint32_t CMJGame::OnDealCommand(const engine::EngineMessage &message)
{
    const uint32_t dwCommand = message.dwCommand;
    if (dwCommand < kCmdDiceFinished || dwCommand > kCmdDealFinished)
        return 0;
    // The command decides how param is read: as a block for these two, as the deal number itself
    // for the others.
    const bool bSeatStep = dwCommand == kCmdDealtHand || dwCommand == kCmdSeatFlowers;
    int32_t nSeat = -1;
    int32_t nSequence = static_cast<int32_t>(static_cast<uint32_t>(message.param));
    if (bSeatStep) {
        // Only a block of the engine's own allocator is read: the seat, then
        // the deal number when the chain posted it.
        const auto *pBlock = reinterpret_cast<const int32_t *>(message.param);
        const uint32_t dwBytes = message.param != 0 ? GetResources().GetMemResSize(pBlock) : 0;
        if (dwBytes < sizeof(int32_t))
            return 1;
        nSeat = pBlock[0];
        // A block of just one word is accepted and counts as a step without a number, so it passes
        // the check below.
        nSequence = dwBytes >= 2 * sizeof(int32_t) ? pBlock[1] : 0;
    }
    // A step queued before the hand ended or a new one began acts on no
    // state of its own any more; a step that carries no number (0) comes
    // from outside the chain and runs.
    if (nSequence != 0 && nSequence != m_nDealSequence)
        return 1;
    switch (dwCommand) {
    case kCmdDiceFinished: OnDiceFinished(); break;
    case kCmdDealtHand: ShowDealtHand(nSeat); break;
    case kCmdRevealFlowers: RevealFlowers(); break;
    case kCmdSeatFlowers: ShowSeatFlowers(nSeat); break;
    default: OnDealFinished(); break;
    }
    return 1;
}

void CMJGame::StartDealAnimation()
{
    m_bDealShowing = true;
    m_nKeptDiscardFace = kNoKeptFace;
    std::array<int32_t, 4> dice {};
    // Without a rule the four values stay 0: no die rolls, but the holds are still queued and the
    // deal goes on after them.
    if (const CGameRule *pRule = GetGameRule())
        pRule->GetStateWords23(dice);
    // Values from the server outside 1-6 show no die; a 7 would pick a
    // right die's sequence, and above 12 no sequence exists.
    for (int32_t &v : dice)
        v = IsDieValue(v) ? v : 0;
    const engine::Rect r = GetDiceRect();
    for (size_t i = 0; i < m_dice.size(); ++i) {
        engine::GameEntity *pDie = m_dice[i];
        if (pDie == nullptr)
            continue;
        const bool bLeft = i % 2 == 0;
        pDie->MoveTo(r.nLeft + (bLeft ? kDiceLeftX : kDiceRightX), r.nTop + kDiceY);
        if (dice[i] > 0) {
            // Sequences 0 to 5 belong to left dice and 6 to 11 to right dice: a 4 picks entry 3 on
            // the left and entry 9 on the right.
            const size_t nSequence = static_cast<size_t>(dice[i] - 1 + (bLeft ? 0 : 6));
            engine::AnimationEntity(*pDie).SetAnimation(&m_diceSequences[nSequence], 1.0, engine::kPlayerCarried);
        }
    }
    // The second throw counts only when both of its values are valid; otherwise just the first
    // pair is queued.
    const bool bTwoThrows = dice[2] > 0 && dice[3] > 0;
    if (bTwoThrows) {
        // Dice 0 and 2 share one event and dice 1 and 3 the other, so on each side the second
        // throw waits for the first. Only the last die queued carries the finish command, which
        // starts the deal once.
        QueueDiceSteps(0, m_diceEvents[0], dice[0] > 0, false, 0);
        QueueDiceSteps(2, m_diceEvents[0], true, false, 0);
        QueueDiceSteps(1, m_diceEvents[1], dice[1] > 0, false, 0);
        QueueDiceSteps(3, m_diceEvents[1], true, false, kCmdDiceFinished);
        return;
    }
    // The sound goes with the left die alone, so a pair of dice makes it once.
    QueueDiceSteps(0, m_diceEvents[0], dice[0] > 0, IsDiceSoundOn(), 0);
    QueueDiceSteps(1, m_diceEvents[1], dice[1] > 0, false, kCmdDiceFinished);
}

void CMJGame::QueueDiceSteps(int32_t nEntity, uint32_t dwEvent, bool bRoll, bool bSound, uint32_t dwDoneCommand)
{
    engine::GameEntity *pDie = m_dice[static_cast<size_t>(nEntity)];
    if (pDie == nullptr)
        return;
    // A die without a value is not rolled; its hold keeps the chain's time
    // and hides it, so the deal still follows.
    if (bRoll) {
        engine::ApplyParams roll;
        roll.dwStepTime = kDiceRollStepMs;
        // The roll and the hold are queued on the same event, so the hold begins when the roll is
        // done.
        AddApplyAfter(pDie->GetId(), &roll, DiceRollStep, dwEvent, 0, 0, kDicePriority);
    }
    engine::ApplyParams hold;
    hold.dwStepTime = kDiceHoldStepMs;
    hold.pOwnedBlock = this;
    hold.bFreeOwnedBlock = 0;
    hold.dwMessageCommand = dwDoneCommand;
    // The deal number goes with the finish message, so OnDealCommand can drop one that arrives
    // after its hand is over.
    hold.messageParam = static_cast<uintptr_t>(static_cast<uint32_t>(m_nDealSequence));
    AddApplyAfter(pDie->GetId(), &hold, bSound ? DiceHoldSoundStep : DiceHoldStep, dwEvent, 0, 0, kDicePriority);
}

void CMJGame::ReturnOwnTilesToPlace()
{
    const engine::Rect area = GetSeatRect(kOwnSeat);
    for (int32_t nPos = 0; nPos < GetRowLimit18(); ++nPos) {
        const MJTile &tile = *GetHandTile(kOwnSeat, nPos);
        // Only loose tiles of the hand with a bound object are put back; melded ones are left
        // where they are.
        if (tile.bUsed == 0 || tile.nObject <= 0 || tile.bInHand == 0 || tile.nMeldType != kMeldTypeNone)
            continue;
        if (static_cast<size_t>(tile.nObject) >= kBindingCount)
            continue;
        // Tile positions count from the seat area's corner, while the entity is placed by its
        // centre: an area at 100, a tile at 40 and a width of 30 give x 155.
        MoveEntity(m_bindings[static_cast<size_t>(tile.nObject)].pEntity,
                   area.nLeft + tile.nX + GetLargeTileWidth() / 2, area.nTop + tile.nY + GetLargeTileHeight() / 2);
    }
}

int32_t CMJGame::OwnTileAt(int32_t x, int32_t y) const
{
    // The hit area reaches 10 pixels below the tile: at nY 5 and a height of 50, y from 5 to 64
    // hits. Disabled tiles are passed over, and where two tiles overlap the lower position wins.
    const int32_t w = GetLargeTileWidth(), h = GetLargeTileHeight() + 10;
    for (int32_t nPos = 0; nPos < GetRowLimit18(); ++nPos) {
        const MJTile &tile = *GetHandTile(kOwnSeat, nPos);
        if (tile.bUsed == 0 || tile.bInHand == 0 || tile.bDisabled != 0)
            continue;
        if (x >= tile.nX && x < tile.nX + w && y >= tile.nY && y < tile.nY + h)
            return nPos;
    }
    return -1;
}

// Only the column decides the position; y just has to lie within the seat area's height. Disabled
// tiles count here, unlike in OwnTileAt, because a tile may be dropped on their place.
int32_t CMJGame::DropPositionAt(int32_t x, int32_t y) const
{
    const engine::Rect area = GetSeatRect(kOwnSeat);
    if (y < 0 || y >= area.nBottom - area.nTop)
        return -1;
    for (int32_t nPos = 0; nPos < GetRowLimit18(); ++nPos) {
        const MJTile &tile = *GetHandTile(kOwnSeat, nPos);
        if (tile.bUsed != 0 && tile.bInHand != 0 && x >= tile.nX && x < tile.nX + GetLargeTileWidth())
            return nPos;
    }
    return -1;
}

void CMJGame::DropDraggedTile(int32_t nTarget)
{
    OwnHandPointer &pointer = GetOwnHandPointer();
    const int32_t nStart = pointer.nDragSource;
    const MJTile *pDragged = GetHandTile(kOwnSeat, nStart);
    // The hand may have changed since the drag began, so the source slot must still hold the same
    // face, in hand and enabled. Otherwise nothing is moved.
    if (pDragged == nullptr || nStart >= GetRowLimit18() || pDragged->bUsed == 0 || pDragged->bDisabled != 0 ||
        pDragged->bInHand == 0 || pDragged->nFace != pointer.nDraggedFace)
        return;
    if (nTarget == -1)
        nTarget = GetLastHandTile(kOwnSeat);
    // Position 0 is a valid target only while it holds a drawn tile; without one the drop goes to
    // position 1, the start of the row.
    if (nTarget == 0 && (GetHandTile(kOwnSeat, 0)->bInHand == 0 || HasDrawnTile(kOwnSeat) == 0))
        nTarget = 1;
    if (nTarget == nStart || nTarget < 0 || nTarget >= GetRowLimit18()) {
        ReturnOwnTilesToPlace();
        return;
    }
    HandRow &row = *GetHandRow(kOwnSeat);
    // Only the face and two marks move. Coordinates and the bound object stay with the position,
    // and RebuildHands brings the picture in line afterwards.
    const auto copy = [&row](int32_t nTo, int32_t nFrom) {
        MJTile &to = row[static_cast<size_t>(nTo)];
        const MJTile &from = row[static_cast<size_t>(nFrom)];
        to.nFace = from.nFace;
        to.bDisabled = from.bDisabled;
        to.bHighlight = from.bHighlight;
    };
    // The tiles between close the gap, starting at the source so that each is read before it is
    // overwritten. From 2 to 5, positions 3, 4 and 5 move to 2, 3 and 4; from 5 to 2 the loop
    // below runs downwards for the same reason.
    if (nTarget > nStart) {
        for (int32_t i = nStart; i < nTarget; ++i)
            copy(i, i + 1);
    } else {
        for (int32_t i = nStart; i > nTarget; --i)
            copy(i, i - 1);
    }
    MJTile &placed = row[static_cast<size_t>(nTarget)];
    // The shift has overwritten the source slot, so the dragged tile's face and highlight come
    // from the pointer state saved for the drag.
    placed.nFace = pointer.nDraggedFace;
    placed.bHighlight = pointer.nDraggedHighlight;
    placed.bDisabled = 0;
    RebuildHands(kOwnSeat);
    PlayResourceSound(kSoundDrop, kSoundDropFlags);
    pointer.bDragging = 0;
    pointer.nDragSource = -1;
}
