/*
 * Converts between server chairs and screen seats by counting round the table from the host's own
 * chair. That chair is asked for at each conversion and not cached, so a change of chair or chair
 * count shows in the next call. Seat steps run on a ring of four places and skip seat 1 with three
 * chairs, while previous and next chair wrap at the chair count.
 */
#include "mahjong/rules/CSeatLayout.h"

namespace {

constexpr int32_t kOwnSeat = 3;

}  // namespace

void CSeatLayout::GetSideSeats(int32_t nSeat, int32_t &nFirst, int32_t &nSecond) const
{
    struct SidePair {
        int32_t nFirst;
        int32_t nSecond;
    };
    static constexpr SidePair kFourChairs[4] = {{1, 3}, {0, 2}, {1, 3}, {0, 2}};
    // Indexed by seat like the table above, but seat 1 is never handed out as a neighbour: seat 0
    // gets 2 and 3 instead of 1 and 3.
    static constexpr SidePair kThreeChairs[4] = {{2, 3}, {0, 2}, {0, 3}, {0, 2}};
    // Set before the checks, so a bad seat or a chair count other than 3 or 4 leaves -1 in both
    // outputs.
    nFirst = -1;
    nSecond = -1;
    if (nSeat < 0 || nSeat > 3)
        return;
    const SidePair *table = m_nChairCount == 4 ? kFourChairs : m_nChairCount == 3 ? kThreeChairs : nullptr;
    if (table == nullptr)
        return;
    nFirst = table[nSeat].nFirst;
    nSecond = table[nSeat].nSecond;
}

void CSeatLayout::GetOtherSeats(int32_t nSeat, int32_t &nFirst, int32_t &nSecond) const
{
    // For seats 0 to 2 the outputs are the two seats that are neither nSeat nor the own seat 3.
    switch (nSeat) {
    case 0:
        nFirst = 2;
        nSecond = 1;
        break;
    case 1:
        nFirst = 0;
        nSecond = 2;
        break;
    case 2:
        nFirst = 0;
        nSecond = 1;
        break;
    default:
        break;
    }
    if (nFirst == 1 && m_nChairCount == 3) {
        nFirst = nSecond;
        nSecond = 1;
    }
}

int32_t CSeatLayout::SeatToChair(int32_t nSeat) const
{
    const int32_t nOwn = m_host.GetMyChair();
    switch (nSeat) {
    case 3:
        return nOwn;
    case 0:
        return GetNextChair(nOwn);
    case 1:
        return GetOppositeChair(nOwn);
    case 2:
        return GetPrevChair(nOwn);
    default:
        return -1;
    }
}

int32_t CSeatLayout::GetPrevSeat(int32_t nSeat) const
{
    // With three chairs the seats run 3, 0, 2 and back to 3, so the step from 2 jumps over the
    // empty seat 1.
    if (m_nChairCount == 3 && nSeat == 2)
        return 0;
    // Adding 3 steps back by one without going negative: seat 0 gives 3.
    return static_cast<int32_t>((int64_t{nSeat} + 3) % 4);
}

int32_t CSeatLayout::GetNextSeat(int32_t nSeat) const
{
    if (m_nChairCount == 3 && nSeat == 0)
        return 2;
    return static_cast<int32_t>((int64_t{nSeat} + 1) % 4);
}

int32_t CSeatLayout::GetOppositeSeat(int32_t nSeat) const
{
    return static_cast<int32_t>((int64_t{nSeat} + 2) % 4);
}

int32_t CSeatLayout::ChairToSeat(int32_t nChair) const
{
    // Tested in this order, so with three chairs the opposite chair (which is
    // also the previous one) is reported as seat 2.
    const int32_t nOwn = m_host.GetMyChair();
    if (nChair == nOwn)
        return kOwnSeat;
    if (nChair == GetNextChair(nOwn))
        return 0;
    if (nChair == GetPrevChair(nOwn))
        return 2;
    if (nChair == GetOppositeChair(nOwn))
        return 1;
    return -1;
}

int32_t CSeatLayout::GetPrevChair(int32_t nChair) const
{
    // Guards the modulo below against a zero divisor.
    if (m_nChairCount <= 0)
        return -1;
    // The chair count is added before the 1 is taken off, so chair 0 of 4 gives 3 and not -1.
    return static_cast<int32_t>((int64_t{nChair} + m_nChairCount - 1) % m_nChairCount);
}

int32_t CSeatLayout::GetNextChair(int32_t nChair) const
{
    if (m_nChairCount <= 0)
        return -1;
    return static_cast<int32_t>((int64_t{nChair} + 1) % m_nChairCount);
}

int32_t CSeatLayout::GetOppositeChair(int32_t nChair) const
{
    return static_cast<int32_t>((int64_t{nChair} + 2) % 4);
}

int32_t CSeatLayout::GetTableWidth() const
{
    return m_host.GetTablePaneWidth();
}

int32_t CSeatLayout::GetTableHeight() const
{
    return m_host.GetTablePaneHeight();
}

void CSeatLayout::PlaySound(int32_t nSoundId, uint32_t dwFlags)
{
    m_host.PlaySound(nSoundId, dwFlags);
}

int32_t NextWallPairPosition(int32_t nStart, int32_t, int32_t nCount, int32_t &nCounter, int32_t &bFlag)
{
    bFlag = 0;
    const int64_t nStep = nCounter;
    // Unsigned so that a counter at its maximum wraps without signed overflow. It advances even
    // when the wall is empty.
    nCounter = static_cast<int32_t>(static_cast<uint32_t>(nCounter) + 1u);
    if (nCount <= 0)
        return -1;
    // Start and counter come from the server: one added count is not enough
    // to bring a far-off position back into the wall.
    const int64_t nPosition = int64_t{nStart} - 2 + nStep % 2 - 2 * (nStep / 2);
    // The remainder keeps the sign of nPosition, hence the added nCount and second modulo. Start
    // 10 in a wall of 144 gives 8, 9, 6, 7 for counters 0 to 3; start 1 gives -1 at first, which
    // becomes 143.
    return static_cast<int32_t>(((nPosition % nCount) + nCount) % nCount);
}
