/*
 * Builds byte vectors for tests from hex text, from 32-bit words in wire order, and from smaller
 * pieces joined together.
 */
#pragma once
// Small helpers for hand-made byte fixtures.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Characters that are not hex digits are skipped, even between the two digits of a byte, and a
// last odd digit is dropped. "03 1" gives the single byte 0x03.
inline std::vector<uint8_t> FromHex(std::string_view hex)
{
    std::vector<uint8_t> bytes;
    int nHigh = -1;
    for (char c : hex) {
        int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (v < 0)
            continue;
        if (nHigh < 0) {
            nHigh = v;
        } else {
            bytes.push_back(static_cast<uint8_t>(nHigh << 4 | v));
            nHigh = -1;
        }
    }
    return bytes;
}

// Writes each word low byte first whatever the machine's own order: 156 becomes 9C 00 00 00.
inline std::vector<uint8_t> Words(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> bytes;
    for (uint32_t w : words) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
    }
    return bytes;
}

// Joins the parts in the order given; empty parts add nothing.
inline std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const auto &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A test key, unrelated to the channel's own.
inline const uint8_t kTestKey[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                                     0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};
