// The data side of the turn flow: the clock's words, the hand's move log,
// the four copies of a tile and the voice names.
#include "mahjong/CMJGameBase.h"

#include "mahjong/rules/CGameRule.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr int32_t kClassicHandOffset = 4;
constexpr int32_t kClassicDigitX = 24;
constexpr int32_t kClassicDigitY = 25;

// Broadcast codes whose own bodies the move log keeps.
constexpr uint32_t kLoggedCodes[] = {221170, 229080, 229185, 229190, 229195, 229197, 229199};

// Bounds test for a face number: GetTileCopies runs it on the face passed in and again on the
// first copy it works out.
bool IsFace(int32_t nFace) { return nFace >= 0 && nFace < kFaceLimit; }

}  // namespace

void CMJGameBase::ResetClock()
{
    m_clock = {};
    m_clock.nHandX = kClassicHandOffset;
    m_clock.nHandY = kClassicHandOffset;
    m_clock.nDigitX = kClassicDigitX;
    m_clock.nDigitY = kClassicDigitY;
}

// The sum is taken in 64 bits so that it cannot overflow. Only the top is held to the rule's
// limit; a negative nSeconds may take the clock below zero.
void CMJGameBase::AddClockSeconds(int32_t nSeconds)
{
    const int64_t nSum = int64_t {m_clock.nSeconds} + nSeconds;
    m_clock.nSeconds = static_cast<int32_t>(std::clamp<int64_t>(nSum, INT32_MIN, CGameRule::kMaxClockSeconds));
}

int32_t CMJGameBase::VEL_GetPointTo()
{
    return m_clock.nPointTo;
}

// The hand jumps straight to nEnd; the start position is ignored, so no movement in between is
// stored.
void CMJGameBase::VEL_MoveClockHand(int32_t /*nFrom*/, int32_t nEnd)
{
    m_clock.nPointTo = nEnd;
}

void CMJGameBase::SetClockHand(int32_t nPosition)
{
    m_clock.nPointTo = nPosition;
}

// The hand's position is twice the seat number, so seat 2 gives 4. Without a rule object the clock
// still shows, with the seat of chair 0 and no seconds; with one, TestOption100 picks which of two
// state words supplies the time.
void CMJGameBase::StartTurnClock()
{
    const CGameRule *pRule = GetGameRule();
    const int32_t nSeat = ChairToSeat(pRule != nullptr ? pRule->GetStateWord13() : 0);
    const bool bHolding = pRule != nullptr && pRule->TestOption100();
    m_clock.bShown = 1;
    m_clock.bWarning = 1;
    m_clock.bDigits = 1;
    m_clock.nPointTo = 2 * nSeat;
    m_clock.nSeconds = pRule == nullptr ? 0 : bHolding ? pRule->GetStateWord18() : pRule->GetStateWord39();
}

int32_t CMJGameBase::GetTileVoiceIndex(int32_t nFace) const
{
    return GetSortKey(nFace);
}

// Copies of one tile lie a fixed step apart within a block of 36 faces per suit: 9 for suits 0 to
// 2, 7 for suit 3. Suit 1, value 5 starts at 36 + 4 = 40 and goes on to 49, 58 and 67. A higher
// suit has a single copy, so the other three places stay kFaceNone; a face out of range leaves all
// four that way.
void CMJGameBase::GetTileCopies(int32_t nFace, std::span<int32_t, 4> copies) const
{
    std::ranges::fill(copies, kFaceNone);
    if (!IsFace(nFace))
        return;
    const int32_t nSuit = GetSuit(nFace);
    const int32_t nFirst = 36 * nSuit + GetValue(nFace) - 1;
    if (!IsFace(nFirst))
        return;
    copies[0] = nFirst;
    const int32_t nStep = nSuit <= 2 ? 9 : nSuit == 3 ? 7 : 0;
    if (nStep == 0)
        return;
    for (size_t i = 1; i < copies.size(); ++i)
        copies[i] = nFirst + nStep * static_cast<int32_t>(i);
}

// For face 49 this gives 40, 58 and 67. Places without a copy stay kFaceNone, so callers must
// expect fewer than three real faces.
void CMJGameBase::GetOtherTileCopies(int32_t nFace, std::span<int32_t, 3> copies) const
{
    std::array<int32_t, 4> all {};
    GetTileCopies(nFace, all);
    std::ranges::fill(copies, kFaceNone);
    size_t nOut = 0;
    for (int32_t nCopy : all) {
        if (nCopy != kFaceNone && nCopy != nFace && nOut < copies.size())
            copies[nOut++] = nCopy;
    }
}

std::string CMJGameBase::GetActionVoiceName(int32_t nAction) const
{
    // The action number is the index, so the order of this table must not change; a number outside
    // it gives an empty name.
    static constexpr const char *kNames[] = {"peng0", "peng1", "gang0", "gang1", "gang0", "gang2", "gang0",
                                             "gang2", "chi0",  "chi1",  "hu0",   "hu1",   "hua0",  "hua1"};
    if (nAction < 0 || nAction >= static_cast<int32_t>(std::size(kNames)))
        return {};
    return kNames[nAction];
}

void CMJGameBase::PlayResourceSound(int32_t nSoundId, uint32_t dwFlags)
{
    m_seatLayout.PlaySound(nSoundId, dwFlags);
}

// A code outside kLoggedCodes goes straight to OnGameMessage and leaves no record. A logged code
// is only stored here: sequence number in bytes 0 to 3, code in 4 to 7, body from 8 on.
void CMJGameBase::QueueServerMessage(uint32_t dwCode, std::span<const uint8_t> body)
{
    if (std::ranges::find(kLoggedCodes, dwCode) == std::end(kLoggedCodes)) {
        OnGameMessage(dwCode, body);
        return;
    }
    // A hu body is 48 bytes: the record takes what there is and zeroes the rest.
    GameMoveRecord record {};
    // Counted up before it is stored, so the first record after ResetMoveLog carries 1.
    ++m_nMoveSequence;
    std::memcpy(record.bytes, &m_nMoveSequence, 4);
    std::memcpy(record.bytes + 4, &dwCode, 4);
    if (!body.empty())
        std::memcpy(record.bytes + 8, body.data(), std::min(body.size(), kMoveLogBodyBytes));
    m_moveLog.push_back(record);
}

void CMJGameBase::ResetMoveLog()
{
    m_nMoveSequence = 0;
    m_moveLog.clear();
}

void CMJGameBase::HideHand(int32_t nSeat)
{
    HandRow *pRow = GetHandRow(nSeat);
    if (pRow == nullptr)
        return;
    // The hand size is capped at the row's length so that the loop cannot run past the array.
    const int32_t nLast = std::min(GetHandSize(), kHandRowTiles);
    for (int32_t nPos = 0; nPos < nLast; ++nPos) {
        MJTile &tile = (*pRow)[static_cast<size_t>(nPos)];
        if (tile.bUsed != 0 && tile.bInHand != 0)
            tile.nFace = kFaceHidden;
    }
    (*pRow)[0].nFace = kFaceHidden;
}
