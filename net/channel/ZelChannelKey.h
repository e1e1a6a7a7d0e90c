#pragma once
// The AES-128 key of the game channel, shared by the client and the stand-in
// server. Defined here and nowhere else.
#include <array>
#include <cstdint>

inline constexpr std::array<uint8_t, 16> kZelChannelKey = {
    0x6e, 0xf9, 0x10, 0x86, 0x70, 0x11, 0xda, 0xee, 0x56, 0x5e, 0x69, 0x6e, 0x20, 0xde, 0xbd, 0x86,
};
inline constexpr uint32_t kZelChannelKeyBits = 128;
