/*
 * Decodes the server's two message bodies into member arrays and lends them to the base accessors
 * as views. Each setter checks the body's size before it writes the first word, because ReadWord
 * has no bounds check and a refusal must leave the old state whole. GetSnapshotStorage is the
 * second way in: it exposes the whole snapshot for a caller to fill. The views point into the
 * members, so their contents change with the next accepted message.
 */
#include "mahjong/rules/CMainGameRule.h"

#include "platform/ChatText.h"

#include <algorithm>
#include <string>

namespace {

constexpr char kGbkScoreUnit[] = "\xB7\xAC";  // 番
// A hex escape takes in every hex digit that follows it, so text placed right after one must not
// begin with 0-9 or a-f.
constexpr char kDrawnLine[] = "         \xC1\xF7\xBE\xD6\xA1\xA3<>\r\n";  // 流局。
constexpr char kWinnersLead[] = "         \xBA\xFA\xA3\xBA<c=255>";     // 胡：
constexpr char kWinnersTail[] = " <>\r\n";

// Words on the wire are little-endian 32-bit integers.
int32_t ReadWord(std::span<const uint8_t> body, size_t nWord)
{
    // The caller must have checked that four bytes exist here. Bytes 01 02 00 00 give 1 + 2 * 256
    // = 513; the shifts are unsigned so that a high top byte does not overflow a signed int.
    const size_t nOffset = nWord * 4;
    const uint32_t nValue = uint32_t{body[nOffset]} | uint32_t{body[nOffset + 1]} << 8 |
                            uint32_t{body[nOffset + 2]} << 16 | uint32_t{body[nOffset + 3]} << 24;
    return static_cast<int32_t>(nValue);
}

void ReadWords(std::span<const uint8_t> body, size_t nFirstWord, std::span<int32_t> out)
{
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = ReadWord(body, nFirstWord + i);
}

bool IsChair(int32_t nChair)
{
    return nChair >= 0 && nChair < 4;
}

int32_t CountBeforeEnd(std::span<const int32_t> hand)
{
    // A list without -1 counts in full, as 32 for a hand. 0 is a face, not an end mark.
    const auto end = std::find(hand.begin(), hand.end(), -1);
    return static_cast<int32_t>(end - hand.begin());
}

}  // namespace

CMainGameRule::CMainGameRule(IRuleHost &host) : CGameRule(host) {}

bool CMainGameRule::SetTableState(std::span<const uint8_t> body)
{
    // Zero-filling a short body would put phantom tiles of face 0 into the
    // hands, so it is refused whole.
    if (body.size() < kTableStateBodyBytes) {
        GetHost().WriteLog("hand-start body of " + std::to_string(body.size()) + " bytes refused, " +
                           std::to_string(kTableStateBodyBytes) + " expected");
        return false;
    }
    // The body's order is not that of TableSnapshot, so each part is read by its own offset.
    // Records other than the flowers, and nReserved, keep their earlier values.
    ReadWords(body, 0, m_snapshot.nTableState);
    ReadWords(body, 49, m_snapshot.nHandTileCounts);
    ReadWords(body, 53, m_snapshot.nOwnHand);
    ReadWords(body, 85, std::span<int32_t>(&m_snapshot.records.nFlower[0][0], 4 * 36));
    ReadWords(body, 229, m_snapshot.records.nFlowerCount);
    return true;
}

int32_t CMainGameRule::SetHandResult(std::span<const uint8_t> body)
{
    if (body.size() < kHandResultBodyBytes) {
        GetHost().WriteLog("hand-end body of " + std::to_string(body.size()) + " bytes refused, " +
                           std::to_string(kHandResultBodyBytes) + " expected");
        return 0;
    }
    ReadWords(body, 0, m_handResult);
    // A negative count has to become 0 before the cast to size_t, which would turn it into a huge
    // number.
    const int32_t nRecords = std::max(m_handResult[kResultRecordCountWord], 0);
    const size_t nClaimed = std::min(static_cast<size_t>(nRecords), kMaxResultRecords);
    // The size check above keeps this subtraction from wrapping. The division drops a partial
    // record: 200 extra bytes hold one.
    const size_t nPresent = (body.size() - kHandResultBodyBytes) / kResultRecordBytes;
    // With a count of 3 and two records present, slots 0 and 1 are read, slot 2 is zeroed and slot
    // 3 keeps its old contents.
    for (size_t i = 0; i < nClaimed; ++i) {
        if (i < nPresent)
            ReadWords(body, kHandResultWords + i * kResultRecordWords, m_resultRecords[i]);
        else
            m_resultRecords[i].fill(0);
    }
    // Not limited to the four slots; a caller must do that before GetResultRecord, which does not
    // check its index.
    return nRecords;
}

std::span<const int32_t> CMainGameRule::GetTableState() const
{
    return m_snapshot.nTableState;
}

std::span<int32_t> CMainGameRule::GetTableStateStorage()
{
    return m_snapshot.nTableState;
}

std::span<int32_t, CMainGameRule::kSnapshotWords> CMainGameRule::GetSnapshotStorage()
{
    // Relies on the struct being exactly 1249 packed words, which the header's static_asserts
    // enforce.
    return std::span<int32_t, kSnapshotWords>(reinterpret_cast<int32_t *>(&m_snapshot), kSnapshotWords);
}

const TableRecords *CMainGameRule::GetTableRecords() const
{
    return &m_snapshot.records;
}

std::span<const int32_t> CMainGameRule::GetHandResult() const
{
    return m_handResult;
}

int32_t CMainGameRule::GetOwnHandTiles(std::span<int32_t, kHandWords> out) const
{
    std::copy(m_snapshot.nOwnHand.begin(), m_snapshot.nOwnHand.end(), out.begin());
    return CountBeforeEnd(m_snapshot.nOwnHand);
}

int32_t CMainGameRule::GetResultHandTiles(int32_t nChair, std::span<int32_t, kHandWords> out) const
{
    if (!IsChair(nChair))
        return 0;
    // Each chair has 32 words from word 212 on, so chair 2 starts at 212 + 64 = 276.
    const auto hand = std::span<const int32_t>(m_handResult).subspan(
        kResultHandWord + static_cast<size_t>(nChair) * kHandWords, kHandWords);
    std::copy(hand.begin(), hand.end(), out.begin());
    return CountBeforeEnd(hand);
}

int32_t CMainGameRule::GetHandTileCount(int32_t nChair) const
{
    return IsChair(nChair) ? m_snapshot.nHandTileCounts[static_cast<size_t>(nChair)] : 0;
}

std::string CMainGameRule::GetScoreUnit() const
{
    return kGbkScoreUnit;
}

std::string CMainGameRule::FormatHandResultLine() const
{
    // A drawn hand wins over any win mark.
    if (TestResultBit2())
        return kDrawnLine;
    std::string names;
    for (int32_t nChair = 0; nChair < 4; ++nChair) {
        // Words 165 to 168 hold one win mark per chair; several chairs can be named in one line.
        if (m_handResult[kResultWinnerWord + static_cast<size_t>(nChair)] > 0)
            names += platform::EscapeChatText(GetHost().GetSeatName(nChair)) + ",";
    }
    // Drops the last comma. Without a winner there is none, and pop_back on an empty string is
    // undefined.
    if (!names.empty())
        names.pop_back();
    return kWinnersLead + names + kWinnersTail;
}

int32_t CMainGameRule::GetExitRequestCount(int32_t nChair) const
{
    return IsChair(nChair) ? m_exitRequestCounts[static_cast<size_t>(nChair)] : 0;
}

void CMainGameRule::AddExitRequest(int32_t nChair)
{
    // Neither setter clears these counts, so they run on from hand to hand.
    if (IsChair(nChair))
        ++m_exitRequestCounts[static_cast<size_t>(nChair)];
}
