#pragma once
// The AES-128 key of the advert host list ("domain.dat"). The program reads
// the list with it and hall-standin writes the list with it; defined here and
// nowhere else.
#include <array>
#include <cstdint>

inline constexpr std::array<uint8_t, 16> kAdvertHostListKey = {
    0xd7, 0xcb, 0xbd, 0xbf, 0x19, 0xe0, 0xf1, 0x14, 0xb8, 0xe3, 0xd1, 0x0a, 0x53, 0x67, 0x38, 0x77,
};
inline constexpr uint32_t kAdvertHostListKeyBits = 128;
