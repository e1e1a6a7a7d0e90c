// The move pushes of every seat: draws, discards with the claims they
// offer the own player, flower replacements, claim announcements and melds.
// Each moves the clock to the seat that acts next. The own draw, discard,
// melds and flowers have been applied by the own commands already; their
// echoes change nothing.
#include "mahjong/CMainGame.h"

#include "mahjong/PushWords.h"
#include "mahjong/rules/CGameRule.h"
#include "mahjong/rules/RuleWrappers.h"

#include "engine/core/GameEntity.h"

#include <algorithm>
#include <array>

namespace {

constexpr int32_t kSoundToDiscards = 29104;
constexpr uint32_t kPlayAsyncNoStop = 0x11;
// Claim flags of a chair in the discard and gang-announcement pushes.
constexpr int32_t kClaimPeng = 0x01;
// The claim values are single bits, so one chair word can offer several claims: 0x09 is peng and
// hu together, and 0 offers nothing.
constexpr int32_t kClaimGang = 0x02;
constexpr int32_t kClaimChi = 0x04;
constexpr int32_t kClaimHu = 0x08;
constexpr int32_t kClaimPass = 0x20;
constexpr int32_t kConcealedGangBonus = 3;
enum Action : int32_t { kVoicePengAnnounced = 1, kVoiceConcealedGang = 3, kVoiceGangAnnounced = 5,
                        kVoiceChiAnnounced = 9, kVoiceFlower = 13 };
// OnGangDone picks its branch by these codes, and they are also part of the key under which own
// moves are noted.
enum GangCode : uint32_t { kGangOnDiscard = 229195, kGangConcealed = 229197, kGangAdded = 229199 };
constexpr uint32_t kPengDone = 229185;
constexpr uint32_t kChiDone = 229190;
constexpr uint32_t kFlowerReplaced = 229210;

// GetWallTile results are used below without a null test, so an index from a push has to pass here
// first.
bool IsWallIndex(int32_t nIndex) { return nIndex >= 0 && nIndex < CMJGameBase::kWallTiles; }

// Counts by value rather than stopping at the first kFaceNone, so gaps in a list do not matter.
int32_t CountFaces(std::span<const int32_t> faces)
{
    return static_cast<int32_t>(std::ranges::count_if(faces, [](int32_t f) { return f != kFaceNone; }));
}

}  // namespace

// Word 0 is the chair, word 1 the face and word 2 the wall index. A malformed push is dropped
// before the bar, the timers or any tile is touched.
void CMainGame::OnTileDrawn(Payload payload)
{
    PushWords words(payload, kMinDrawnBytes);
    const int32_t nChair = words.Word(0), nWall = words.Word(2);
    const int32_t nSeat = ChairToSeat(nChair);
    if (!words.IsValid() || !IsChair(nChair) || GetHandTile(nSeat, 0) == nullptr || !IsWallIndex(nWall))
        return;
    // A drawn tile already in the own hand means the own command has placed it. The echo then only
    // hides the bar and stops the timers. An onlooker issues no commands, so for one the push is
    // applied in full.
    const bool bOwnEcho = !IsOnlooker() && nSeat == kOwnSeat && HasDrawnTile(nSeat) != 0;
    if (!bOwnEcho && nSeat == kOwnSeat && IsHandShown(nSeat) && !CheckOwnHandFace(words.Word(1), "draw push"))
        return;
    HideOperateBar();
    StopTurnTimers();
    if (bOwnEcho)
        return;
    // Seat numbers run against the order of play: after a discard the clock goes to GetPrevSeat,
    // so the seat that played before this one is GetNextSeat.
    const int32_t nPrevious = GetNextSeat(nSeat);
    // A discard waits as the current tile while it can still be claimed, and this draw settles
    // that nobody took it. A claimed tile had bUsed cleared when the meld or gang was placed, so
    // it does not reach the discards as well.
    if (MJTile *pCurrent = GetCurrentTile(nPrevious); pCurrent != nullptr && pCurrent->bUsed != 0) {
        pCurrent->bUsed = 0;
        ShowCurrentTile(nPrevious);
        PlayResourceSound(kSoundToDiscards, kPlayAsyncNoStop);
        AddDiscard(nPrevious, pCurrent->nFace);
        ShowDiscards(nPrevious);
    }
    // Place 0 of a hand is the drawn tile's place. The pointer was tested above with the same
    // seat.
    MJTile &drawn = *GetHandTile(nSeat, 0);
    drawn.bUsed = 1;
    drawn.bInHand = 1;
    // A hidden hand gets the tile as well but not the face from the push.
    if (IsHandShown(nSeat)) {
        drawn.nFace = SanitizeFace(words.Word(1));
        drawn.nShow = kShowFace;
    }
    RebuildHands(nSeat);
    const CGameRule *pRule = GetGameRule();
    GetClock().bWarning = 1;
    SetClockSeconds(pRule != nullptr ? pRule->GetStateWord18() : 0);
    // Seats lie on the even clock positions, so seat 3 is position 6.
    VEL_MoveClockHand(VEL_GetPointTo(), 2 * nSeat);
    GetWallTile(nWall)->bUsed = 0;
    ShowWall();
    ResetOperateBar();
}

// Word 1 is the discarder's chair, words 6 to 9 are the claim flags by chair and word 21 is the
// face.
void CMainGame::OnTileDiscarded(Payload payload)
{
    PushWords words(payload, kMinDiscardedBytes);
    const int32_t nChair = words.Word(1), nFace = words.Word(21);
    const int32_t nSeat = ChairToSeat(nChair);
    // The face goes into the claim finders: only a real tile is taken.
    if (!words.IsValid() || !IsChair(nChair) || GetCurrentTile(nSeat) == nullptr || nFace < 0 || nFace >= kFaceLimit)
        return;
    HideOperateBar();
    StopTurnTimers();
    // With no drawn tile left in the own hand, the own command has already played the discard.
    // Sound, voice and clock must not run a second time, so only the bar and timers are dealt
    // with.
    if (!IsOnlooker() && nChair == SeatToChair(kOwnSeat) && HasDrawnTile(kOwnSeat) == 0)
        return;
    PlayResourceSound(kSoundDiscard, kPlaySync);
    PlayTileVoice(nSeat, nFace);
    // In a shown hand the discarded face goes out first and the drawn tile then joins the row. A
    // hidden hand only loses place 0 below, since it is not known which tile left it.
    if (IsHandShown(nSeat)) {
        RemoveTileFromHand(nSeat, nFace);
        MergeDrawnTile(nSeat);
    }
    GetHandTile(nSeat, 0)->bUsed = 0;
    RebuildHands(nSeat);
    MJTile &current = *GetCurrentTile(nSeat);
    current.nFace = nFace;
    current.nShow = kShowFace;
    current.bUsed = 1;
    ShowCurrentTile(nSeat);

    const CGameRule *pRule = GetGameRule();
    SetClockField(kFieldNone);
    GetClock().bWarning = 0;
    SetClockSeconds(pRule != nullptr ? pRule->GetStateWord39() : 0);
    GetClock().bClaimWindow = 1;
    // The hand starts from the discarder, wherever it stood before. FillClaimRecords reads its
    // position and may close the claim window again, so both are set before that call.
    VEL_MoveClockHand(2 * nSeat, 2 * GetPrevSeat(nSeat));
    if (IsOnlooker() || nSeat == kOwnSeat)
        return;
    // The flags are in chair order, not seat order, so each lookup has to go through SeatToChair.
    const std::array<int32_t, 4> flags = {words.Word(6), words.Word(7), words.Word(8), words.Word(9)};
    FillClaimRecords(nSeat, nFace, flags);
}

// Two sources meet here: the server's flags decide which buttons light up, while the local rule
// finders list the own tiles that would form the meld. A button can therefore be enabled even if
// its list is empty.
void CMainGame::FillClaimRecords(int32_t nSeat, int32_t nFace, std::span<const int32_t, 4> claimFlags)
{
    auto flagsOf = [&](int32_t nOtherSeat) {
        const int32_t nChair = SeatToChair(nOtherSeat);
        return IsChair(nChair) ? claimFlags[static_cast<size_t>(nChair)] : 0;
    };
    int32_t nSeatA = -1, nSeatB = -1;
    GetOtherSeats(nSeat, nSeatA, nSeatB);
    const int32_t nOwnFlags = flagsOf(kOwnSeat);
    const CGameRule *pRule = GetGameRule();
    const bool bOptionBit0 = pRule != nullptr && (pRule->GetOptions() & CGameRule::kOptionHandRunning) != 0;
    if (bOptionBit0 && flagsOf(nSeatA) == 0 && flagsOf(nSeatB) == 0 && nOwnFlags == 0) {
        // Nobody may claim: the window closes, and when the turn is the
        // own one the client draws a second later.
        GetClock().bClaimWindow = 0;
        // The early return leaves the records and buttons as they are. When the turn is another
        // seat's, the code runs on, and own flags of 0 switch every button off.
        if (VEL_GetPointTo() == kPointToOwnSeat) {
            SetClockSeconds(1);
            return;
        }
    }
    std::array<int32_t, kFaceListSize> ownFaces {};
    GetHandFaces(kOwnSeat, ownFaces);
    // Flags 0x01 and 0x08 of two seats combine to 0x09, which contains the hu bit, so every record
    // notes that somebody else may win on this tile.
    const int32_t bOtherHu = ((flagsOf(nSeatA) | flagsOf(nSeatB)) & kClaimHu) != 0 ? 1 : 0;
    // Clearing removes leftovers of an earlier offer, such as the gang kind set by
    // OnGangAnnounced.
    for (int32_t n = 0; n < kOperateRecordCount; ++n)
        GetOperateRecord(n) = {};
    for (int32_t n = kOperatePeng; n <= kOperatePass; ++n) {
        OperateRecord &record = GetOperateRecord(n);
        record.nChair = SeatToChair(nSeat);
        record.nFace = nFace;
        record.bOtherHu = bOtherHu;
        // CountFaces takes every value other than kFaceNone for a tile, so the lists must start
        // out filled with it.
        std::ranges::fill(record.nFaces, kFaceNone);
    }
    const uint32_t dwRuleFlags = GetRuleFlags();
    // Without a rule object the list stays empty and the count becomes 0.
    auto find = [&](int32_t nButton, auto pfnFind) {
        OperateRecord &record = GetOperateRecord(nButton);
        if (pRule != nullptr)
            pfnFind(*pRule, dwRuleFlags, ownFaces, nFace, RuleWrappers::OutList(record.nFaces));
        record.nCount = CountFaces(record.nFaces);
    };
    find(kOperatePeng, RuleWrappers::FindPengTiles);
    find(kOperateGang, RuleWrappers::FindGangTiles);
    // Chi is open only to the seat that plays next after the discarder.
    if (GetPrevSeat(nSeat) == kOwnSeat)
        find(kOperateChi, RuleWrappers::FindChiTiles);
    // Indexed by button number, so the order must follow kOperatePeng to kOperatePass. Own flags
    // of 0x21 enable peng and pass.
    const std::array<int32_t, 6> kButtonFlags = {0, kClaimPeng, kClaimGang, kClaimChi, kClaimHu, kClaimPass};
    bool bFlashed = false;
    for (int32_t n = kOperatePeng; n <= kOperatePass; ++n) {
        const int32_t bEnabled = (nOwnFlags & kButtonFlags[static_cast<size_t>(n)]) != 0 ? 1 : 0;
        GetOperateRecord(n).bEnabled = bEnabled;
        SetOperateButton(n, bEnabled);
        // Several buttons can light up for one discard, but the window flashes once.
        if (bEnabled != 0 && !bFlashed) {
            FlashMainWindow();
            bFlashed = true;
        }
    }
}

// Word 3 is the chair, word 4 the flower, word 5 the replacement or kFaceNone, and word 6 the wall
// index. The index is checked only when there is a replacement, as it is not used otherwise.
void CMainGame::OnFlowerReplaced(Payload payload)
{
    PushWords words(payload, kMinFlowerBytes);
    const int32_t nChair = words.Word(3), nFlower = SanitizeFace(words.Word(4));
    const int32_t nReplacement = words.Word(5), nWall = words.Word(6);
    const int32_t nSeat = ChairToSeat(nChair);
    const bool bReplaced = nReplacement != kFaceNone;
    if (!words.IsValid() || !IsChair(nChair) || GetHandTile(nSeat, 0) == nullptr || (bReplaced && !IsWallIndex(nWall)))
        return;
    // The face is compared as sent, not in its sanitized form.
    if (IsOwnMoveEcho(kFlowerReplaced, nChair, words.Word(4)))
        return;
    if (bReplaced && nSeat == kOwnSeat && IsHandShown(nSeat) && !CheckOwnHandFace(nReplacement, "flower push"))
        return;
    StopTurnTimers();
    PlayActionVoice(nSeat, GetActionVoiceName(kVoiceFlower));
    if (IsHandShown(nSeat)) {
        RemoveTileFromHand(nSeat, nFlower);
        // Place 0 has to be free before the replacement is written there. Without the merge, a
        // drawn tile still waiting in it would be overwritten.
        MergeDrawnTile(nSeat);
        if (bReplaced) {
            MJTile &drawn = *GetHandTile(nSeat, 0);
            drawn.nFace = SanitizeFace(nReplacement);
            drawn.bInHand = 1;
            drawn.bUsed = 1;
        }
        RebuildHands(nSeat);
    }
    AddFlower(nSeat, nFlower);
    ShowFlowerRow(nSeat);
    const CGameRule *pRule = GetGameRule();
    GetClock().bWarning = 0;
    SetClockSeconds(pRule != nullptr ? pRule->GetStateWord18() : 0);
    VEL_MoveClockHand(VEL_GetPointTo(), 2 * nSeat);
    if (!bReplaced) {
        // No tile left to replace it: the turn passes on as after a discard.
        SetClockSeconds(pRule != nullptr ? pRule->GetStateWord39() : 0);
        VEL_MoveClockHand(2 * nSeat, 2 * GetPrevSeat(nSeat));
        return;
    }
    GetWallTile(nWall)->bUsed = 0;
    ShowWall();
    ResetOperateBar();
}

// Only the voice belongs to the announcement. The tiles move when OnPengDone arrives.
void CMainGame::OnPengAnnounced(Payload payload)
{
    PushWords words(payload, kMinAnnounceBytes);
    if (!words.IsValid() || !IsChair(words.Word(3)))
        return;
    StopTurnTimers();
    PlayActionVoice(ChairToSeat(words.Word(3)), GetActionVoiceName(kVoicePengAnnounced));
}

void CMainGame::OnChiAnnounced(Payload payload)
{
    PushWords words(payload, kMinAnnounceBytes);
    if (!words.IsValid() || !IsChair(words.Word(3)))
        return;
    StopTurnTimers();
    PlayActionVoice(ChairToSeat(words.Word(3)), GetActionVoiceName(kVoiceChiAnnounced));
    const CGameRule *pRule = GetGameRule();
    // A chi announcement restarts the claim time, which a peng announcement leaves alone.
    SetClockSeconds(pRule != nullptr ? pRule->GetStateWord39() : 0);
}

// Word 0 is the announcing chair, word 2 the face, word 3 the kind, and the claim flags by chair
// start at word 4. An own hu flag turns the announcement into an offer to win on that tile.
void CMainGame::OnGangAnnounced(Payload payload)
{
    PushWords words(payload, kMinGangAnnouncedBytes);
    const int32_t nChair = words.Word(0), nKind = words.Word(3);
    if (!words.IsValid() || !IsChair(nChair))
        return;
    // Both kinds sound the same; the turn timers keep running.
    PlayActionVoice(ChairToSeat(nChair), GetActionVoiceName(kVoiceGangAnnounced));
    if (nKind == 2) {
        const CGameRule *pRule = GetGameRule();
        SetClockSeconds(pRule != nullptr ? pRule->GetStateWord39() : 0);
    }
    const int32_t nOwnChair = SeatToChair(kOwnSeat);
    // Own chair 2 reads word 6.
    if (IsOnlooker() || !IsChair(nOwnChair) || (words.Word(4 + static_cast<size_t>(nOwnChair)) & kClaimHu) == 0)
        return;
    OperateRecord &hu = GetOperateRecord(kOperateHu);
    hu.nGangKind = nKind;
    hu.nFace = SanitizeFace(words.Word(2));
    // The record takes the chair from word 1, not the announcing chair of word 0.
    hu.nChair = words.Word(1);
    hu.bEnabled = 1;
    SetOperateButton(kOperateHu, 1);
    SetOperateButton(kOperatePass, 1);
}

// Remembers an own move by code, face and chair until its echo arrives and IsOwnMoveEcho takes the
// note out again.
void CMainGame::NoteOwnMove(uint32_t dwCode, int32_t nFace)
{
    const OwnMove move {dwCode, nFace, SeatToChair(kOwnSeat)};
    const auto notes = std::span(m_ownMoves).first(m_nOwnMoves);
    // The peng and chi are noted by their request and again by their
    // command: one move, one note.
    if (std::ranges::find(notes, move) != notes.end())
        return;
    // When the list is full the oldest note at the front gives way, so notes whose echo never came
    // cannot block new ones.
    if (m_nOwnMoves == m_ownMoves.size()) {
        std::shift_left(m_ownMoves.begin(), m_ownMoves.end(), 1);
        --m_nOwnMoves;
    }
    m_ownMoves[m_nOwnMoves++] = move;
}

// Word 5 is the same word that PlaceMeld and OnGangDone look up, so note and echo agree. A body
// that is too short leaves no note.
void CMainGame::NoteOwnMeld(uint32_t dwCode, std::span<const uint8_t> body)
{
    PushWords words(body, kMinMeldBytes);
    if (words.IsValid())
        NoteOwnMove(dwCode, words.Word(5));
}

// A match is used up by asking, so call this once per push and only after the push has been
// validated.
bool CMainGame::IsOwnMoveEcho(uint32_t dwCode, int32_t nChair, int32_t nFace)
{
    if (IsOnlooker())
        return false;
    const auto notes = std::span(m_ownMoves).first(m_nOwnMoves);
    const auto found = std::ranges::find(notes, OwnMove {dwCode, nFace, nChair});
    if (found == notes.end())
        return false;
    // One echo per move.
    std::shift_left(found, notes.end(), 1);
    // The shift closed the gap and kept the order: with A, B, C noted and B found, A and C remain
    // and the count is 2.
    --m_nOwnMoves;
    return true;
}

void CMainGame::OnPengDone(Payload payload)
{
    // The chair is read here before the length is known to be good. PlaceMeld checks the same body
    // again before it uses the seat.
    PlaceMeld(kPengDone, ChairToSeat(PushWords(payload, kMinMeldBytes).Word(3)), payload);
}

void CMainGame::OnChiDone(Payload payload)
{
    PlaceMeld(kChiDone, ChairToSeat(PushWords(payload, kMinMeldBytes).Word(3)), payload);
}

// Shared by peng and chi: word 3 is the claiming chair, word 4 the discarder and word 5 the face
// that identifies an own move.
void CMainGame::PlaceMeld(uint32_t dwCode, int32_t nSeat, std::span<const uint8_t> body)
{
    PushWords words(body, kMinMeldBytes);
    const int32_t nDiscarder = words.Word(4);
    if (!words.IsValid() || !IsChair(words.Word(3)) || !IsChair(nDiscarder) || GetHandTile(nSeat, 0) == nullptr)
        return;
    if (IsOwnMoveEcho(dwCode, words.Word(3), words.Word(5)))
        return;
    StopTurnTimers();
    if (dwCode == kPengDone)
        PlacePengMeld(nSeat, body);
    else
        PlaceChiMeld(nSeat, body);
    RebuildHands(nSeat);
    const int32_t nDiscarderSeat = ChairToSeat(nDiscarder);
    if (MJTile *pCurrent = GetCurrentTile(nDiscarderSeat)) {
        // The claimed tile leaves the table here. If it stayed in use, a later draw would put it
        // among the discards too.
        pCurrent->bUsed = 0;
        ShowCurrentTile(nDiscarderSeat);
    }
    const CGameRule *pRule = GetGameRule();
    GetClock().bWarning = 0;
    // The claimer now has to discard, so the clock gets the turn time, not the claim time.
    SetClockSeconds(pRule != nullptr ? pRule->GetStateWord18() : 0);
    VEL_MoveClockHand(VEL_GetPointTo(), 2 * nSeat);
    ResetOperateBar();
}

void CMainGame::OnGangDone(uint32_t dwCode, Payload payload)
{
    PushWords words(payload, kMinGangDoneBytes);
    const int32_t nChair = words.Word(3), nWall = words.Word(11);
    const int32_t nSeat = ChairToSeat(nChair);
    const bool bOnDiscard = dwCode == kGangOnDiscard;
    // An unknown code must be refused here, because the last branch below would take it for a
    // concealed gang.
    const bool bKnown = bOnDiscard || dwCode == kGangConcealed || dwCode == kGangAdded;
    if (!words.IsValid() || !bKnown || !IsChair(nChair) || GetHandTile(nSeat, 0) == nullptr || !IsWallIndex(nWall) ||
        (bOnDiscard && !IsChair(words.Word(4))))
        return;
    // Validation comes first, so that a malformed push cannot use up a note.
    if (IsOwnMoveEcho(dwCode, nChair, words.Word(5)))
        return;
    const CGameRule *pRule = GetGameRule();
    const int32_t nTurnTime = pRule != nullptr ? pRule->GetStateWord18() : 0;
    if (bOnDiscard) {
        PlaceExposedGang(nSeat, payload);
        RebuildHands(nSeat);
        const int32_t nDiscarderSeat = ChairToSeat(words.Word(4));
        if (MJTile *pCurrent = GetCurrentTile(nDiscarderSeat)) {
            pCurrent->bUsed = 0;
            ShowCurrentTile(nDiscarderSeat);
        }
        GetClock().bWarning = 0;
        SetClockSeconds(nTurnTime);
    } else if (dwCode == kGangAdded) {
        PlaceAddedGang(nSeat, payload);
        RebuildHands(nSeat);
        SetClockSeconds(nTurnTime);
    } else {
        PlayActionVoice(nSeat, GetActionVoiceName(kVoiceConcealedGang));
        PlaceConcealedGang(nSeat, payload);
        RebuildHands(nSeat);
        // A concealed gang extends the running clock by 3 seconds, where the other two kinds
        // restart it with the turn time.
        AddClockSeconds(kConcealedGangBonus);
    }
    VEL_MoveClockHand(VEL_GetPointTo(), 2 * nSeat);
    // All three kinds use up one wall tile, the one named by word 11.
    GetWallTile(nWall)->bUsed = 0;
    ShowWall();
    ResetOperateBar();
}
