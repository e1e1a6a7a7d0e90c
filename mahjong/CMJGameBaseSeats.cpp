// Seat geometry of the game object. The rule object's seat layout holds the
// same mapping; the game keeps its own layout (its own chair count) and
// forwards to it, so that both follow one implementation.
#include "mahjong/CMJGameBase.h"

int32_t CMJGameBase::ChairToSeat(int32_t nChair) const
{
    return m_seatLayout.ChairToSeat(nChair);
}

int32_t CMJGameBase::SeatToChair(int32_t nSeat) const
{
    return m_seatLayout.SeatToChair(nSeat);
}

int32_t CMJGameBase::GetNextChair(int32_t nChair) const
{
    return m_seatLayout.GetNextChair(nChair);
}

int32_t CMJGameBase::GetPrevChair(int32_t nChair) const
{
    return m_seatLayout.GetPrevChair(nChair);
}

int32_t CMJGameBase::GetOppositeChair(int32_t nChair) const
{
    return m_seatLayout.GetOppositeChair(nChair);
}

int32_t CMJGameBase::GetOppositeSeat(int32_t nSeat) const
{
    return m_seatLayout.GetOppositeSeat(nSeat);
}

int32_t CMJGameBase::GetNextSeat(int32_t nSeat) const
{
    return m_seatLayout.GetNextSeat(nSeat);
}

int32_t CMJGameBase::GetPrevSeat(int32_t nSeat) const
{
    return m_seatLayout.GetPrevSeat(nSeat);
}

void CMJGameBase::GetNeighbourSeats(int32_t nSeat, int32_t &nFirst, int32_t &nSecond) const
{
    m_seatLayout.GetSideSeats(nSeat, nFirst, nSecond);
}

void CMJGameBase::GetOtherSeats(int32_t nSeat, int32_t &nFirst, int32_t &nSecond) const
{
    m_seatLayout.GetOtherSeats(nSeat, nFirst, nSecond);
}

int32_t CMJGameBase::GetTableWidth() const
{
    return m_seatLayout.GetTableWidth();
}

int32_t CMJGameBase::GetTableHeight() const
{
    return m_seatLayout.GetTableHeight();
}

engine::Rect CMJGameBase::GetSeatRect(int32_t) const
{
    return {};
}
