#pragma once
// The seat panel's hooks for pushes. UI thread only.
#include <cstdint>

class IMainSeatPanel {
public:
    virtual ~IMainSeatPanel() = default;

    // nChair is 0 to 3.
    virtual void MarkReady(int32_t nChair) = 0;
    virtual void OnHandStart() = 0;
};
