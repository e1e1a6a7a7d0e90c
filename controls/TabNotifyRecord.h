#pragma once
// What the tab control reports to its parent: one 84-byte record per
// notification, laid out as the system's WM_NOTIFY block (a 32-bit NMHDR
// first), zeroed before it is filled.
#include <cstddef>
#include <cstdint>

struct TabRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    bool IsEmpty() const { return right <= left || bottom <= top; }
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    void Offset(int32_t dx, int32_t dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
};

struct TabNotifyHeader {
    uint32_t hwndFrom;
    uint32_t idFrom;
    int32_t code;
};

// The label field holds the 30 bytes the in-place edit allows, and a NUL.
constexpr size_t kTabNotifyLabelBytes = 32;

struct TabNotifyRecord {
    TabNotifyHeader hdr;
    int32_t nItem;  // item index, or a hit code for the mouse reports
    char szLabel[kTabNotifyLabelBytes];  // GBK; empty for a negative index
    uint32_t dwData;
    TabRect rcText;
    int32_t x;  // of the click in client coordinates; 0 where none applies
    int32_t y;
    int32_t fSelected;
    int32_t fHighlighted;
};

static_assert(sizeof(TabRect) == 16);
static_assert(sizeof(TabNotifyRecord) == 84);
static_assert(offsetof(TabNotifyRecord, nItem) == 12);
static_assert(offsetof(TabNotifyRecord, szLabel) == 16);
static_assert(offsetof(TabNotifyRecord, dwData) == 48);
static_assert(offsetof(TabNotifyRecord, rcText) == 52);
static_assert(offsetof(TabNotifyRecord, x) == 68);
static_assert(offsetof(TabNotifyRecord, fSelected) == 76);
static_assert(offsetof(TabNotifyRecord, fHighlighted) == 80);
