#pragma once
// The order in which panes took the start message: each pane keeps the
// sequence number its last start message drew, so the frame's fan-out order
// can be seen from outside. UI thread only.
#include <cstdint>

inline uint64_t NextPaneStartSequence()
{
    static uint64_t s_nSequence = 0;
    return ++s_nSequence;
}
