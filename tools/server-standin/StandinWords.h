#pragma once
// Little-endian 32-bit words in request and push bodies. Reads are checked
// against the bytes present; a body too short for a word gives the default.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace StandinWords {

inline bool Has(std::span<const uint8_t> body, size_t nWords)
{
    return body.size() >= nWords * 4;
}

inline int32_t Get(std::span<const uint8_t> body, size_t nWord, int32_t nDefault = -1)
{
    if (!Has(body, nWord + 1))
        return nDefault;
    const uint8_t *p = body.data() + nWord * 4;
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// Grows the body to hold the word.
inline void Set(std::vector<uint8_t> &body, size_t nWord, int32_t nValue)
{
    if (body.size() < (nWord + 1) * 4)
        body.resize((nWord + 1) * 4, 0);
    for (int i = 0; i < 4; ++i)
        body[nWord * 4 + size_t(i)] = uint8_t(uint32_t(nValue) >> (8 * i));
}

inline std::vector<uint8_t> Make(size_t nWords, std::initializer_list<int32_t> first = {})
{
    std::vector<uint8_t> body(nWords * 4, 0);
    size_t n = 0;
    for (int32_t nValue : first)
        Set(body, n++, nValue);
    return body;
}

// Writes the faces from nWord on and -1 in the rest of nSlots.
inline void SetList(std::vector<uint8_t> &body, size_t nWord, size_t nSlots, std::span<const int32_t> faces)
{
    for (size_t n = 0; n < nSlots; ++n)
        Set(body, nWord + n, n < faces.size() ? faces[n] : -1);
}

}  // namespace StandinWords
