#pragma once
// The table's seat geometry. Chairs 0-3 are the server's numbering; relative
// seats are the screen's: 3 the own seat at the bottom, 0 the next chair,
// 1 the opposite chair, 2 the previous chair. With three chairs seat 1 stays
// empty. The host supplies the own chair, the table pane's size and sounds;
// it must outlive the layout.
#include <cstdint>

#include "mahjong/rules/IRuleHost.h"

class CSeatLayout {
public:
    explicit CSeatLayout(IRuleHost &host) : m_host(host) {}
    virtual ~CSeatLayout() = default;

    virtual void GetSideSeats(int32_t nSeat, int32_t &nFirst, int32_t &nSecond) const;
    // Seats 3 and out-of-range seats leave both outputs as the caller set them.
    virtual void GetOtherSeats(int32_t nSeat, int32_t &nFirst, int32_t &nSecond) const;
    virtual int32_t SeatToChair(int32_t nSeat) const;
    virtual int32_t GetPrevSeat(int32_t nSeat) const;
    virtual int32_t GetNextSeat(int32_t nSeat) const;
    virtual int32_t GetOppositeSeat(int32_t nSeat) const;
    virtual int32_t ChairToSeat(int32_t nChair) const;
    virtual int32_t GetPrevChair(int32_t nChair) const;
    virtual int32_t GetNextChair(int32_t nChair) const;
    // (c + 2) mod 4 whatever the chair count.
    virtual int32_t GetOppositeChair(int32_t nChair) const;
    virtual int32_t GetTableWidth() const;
    virtual int32_t GetTableHeight() const;
    virtual void PlaySound(int32_t nSoundId, uint32_t dwFlags);

    int32_t GetChairCount() const { return m_nChairCount; }
    void SetChairCount(int32_t nChairCount) { m_nChairCount = nChairCount; }
    int32_t GetSeatCount2() const { return m_nSeatCount2; }
    void SetSeatCount2(int32_t nSeatCount2) { m_nSeatCount2 = nSeatCount2; }
    int32_t GetSeatFlag() const { return m_nSeatFlag; }
    void SetSeatFlag(int32_t nSeatFlag) { m_nSeatFlag = nSeatFlag; }
    int32_t GetViewMode() const { return m_nViewMode; }
    void SetViewMode(int32_t nViewMode) { m_nViewMode = nViewMode; }

protected:
    IRuleHost &GetHost() const { return m_host; }

private:
    IRuleHost &m_host;
    int32_t m_nChairCount = 4;
    int32_t m_nSeatCount2 = 4;
    int32_t m_nSeatFlag = 1;
    // 1 the classic drawn table, 2 the engine table; set during start-up.
    int32_t m_nViewMode = 0;
};

// Walks the wall from its end in pairs: start-2, start-1, start-4, start-3, ...
// The result always lies in 0..nCount-1 (nCount <= 0 gives -1), whatever the
// server's start and counter hold. Increments nCounter and clears bFlag; the
// second argument has no effect.
int32_t NextWallPairPosition(int32_t nStart, int32_t nUnused, int32_t nCount, int32_t &nCounter, int32_t &bFlag);
