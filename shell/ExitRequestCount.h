#pragma once
// How many exit requests this client sent for each chair, for the whole
// run; two are allowed. The chair comes from the hall's command line: one
// outside the table counts as having used them all, so no request goes out
// for it and nothing is written out of bounds.
#include <array>
#include <cstdint>

class ExitRequestCount {
public:
    static constexpr int kAllowed = 2;
    static constexpr size_t kChairs = 8;

    int Get(int nChair) const
    {
        return IsChair(nChair) ? m_counts[size_t(nChair)] : kAllowed;
    }
    void Add(int nChair)
    {
        if (IsChair(nChair))
            ++m_counts[size_t(nChair)];
    }
    // 2 - count, never below 0.
    int GetLeft(int nChair) const
    {
        int nLeft = kAllowed - Get(nChair);
        return nLeft > 0 ? nLeft : 0;
    }

private:
    static bool IsChair(int nChair) { return nChair >= 0 && size_t(nChair) < kChairs; }

    std::array<int, kChairs> m_counts {};
};
