#pragma once
// GIF files built by the tests: a small LZW encoder (clear code first,
// codes growing to 12 bits, a clear code whenever the table is full) and a
// writer for screens, tables, graphic control extensions and frames.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "image/testing/ImageFixtures.h"

namespace fixtures {

inline Bytes EncodeLzw(const std::vector<uint8_t> &indices, int nMinCodeSize)
{
    const int nClear = 1 << nMinCodeSize;
    const int nEnd = nClear + 1;
    int nCodeSize = nMinCodeSize + 1;
    int nNext = nEnd + 1;
    std::map<std::pair<int, uint8_t>, int> dictionary;
    Bytes data;
    uint32_t nBits = 0;
    int nBitCount = 0;
    auto emit = [&](int nCode) {
        nBits |= static_cast<uint32_t>(nCode) << nBitCount;
        nBitCount += nCodeSize;
        while (nBitCount >= 8) {
            data.push_back(static_cast<uint8_t>(nBits));
            nBits >>= 8;
            nBitCount -= 8;
        }
    };
    emit(nClear);
    int nPrefix = -1;
    for (uint8_t c : indices) {
        if (nPrefix < 0) {
            nPrefix = c;
            continue;
        }
        auto it = dictionary.find({nPrefix, c});
        if (it != dictionary.end()) {
            nPrefix = it->second;
            continue;
        }
        emit(nPrefix);
        if (nNext < 4096) {
            dictionary[{nPrefix, c}] = nNext++;
            if (nNext > (1 << nCodeSize) && nCodeSize < 12)
                ++nCodeSize;
        } else {
            emit(nClear);
            dictionary.clear();
            nNext = nEnd + 1;
            nCodeSize = nMinCodeSize + 1;
        }
        nPrefix = c;
    }
    if (nPrefix >= 0) {
        emit(nPrefix);
        // The decoder adds an entry for this code before it reads the end.
        if (nNext >= (1 << nCodeSize) && nCodeSize < 12)
            ++nCodeSize;
    }
    emit(nEnd);
    if (nBitCount > 0)
        data.push_back(static_cast<uint8_t>(nBits));
    return data;
}

// Data cut into sub-blocks of at most 255 bytes, then the terminator.
inline Bytes MakeSubBlocks(const Bytes &data, bool bTerminate = true)
{
    Bytes out;
    for (size_t i = 0; i < data.size(); i += 255) {
        size_t n = std::min<size_t>(255, data.size() - i);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + n));
    }
    if (bTerminate)
        out.push_back(0);
    return out;
}

struct GifFrame {
    uint16_t nLeft = 0, nTop = 0, nWidth = 0, nHeight = 0;
    std::vector<uint8_t> indices;  // top row first
    Bytes localTable;              // red, green, blue triples; size 2^(n+1)
    bool bInterlaced = false;
    bool bControl = false;         // write a graphic control extension first
    uint8_t nDisposal = 0;
    bool bTransparent = false;
    uint8_t nTransIndex = 0;
    uint16_t nDelay = 0;
    int nMinCodeSize = 0;          // 0: from the table size
    Bytes before;                  // raw bytes placed before the frame
};

inline uint8_t TableSizeBits(size_t nTableBytes)
{
    uint8_t n = 0;
    while ((2u << n) * 3 < nTableBytes)
        ++n;
    return n;
}

// Colour table of n entries: entry i is (i, 255 - i, i * 7 mod 256).
inline Bytes MakeGifTable(uint32_t nEntries)
{
    Bytes out;
    for (uint32_t i = 0; i < nEntries; ++i) {
        out.push_back(static_cast<uint8_t>(i));
        out.push_back(static_cast<uint8_t>(255 - i));
        out.push_back(static_cast<uint8_t>(i * 7));
    }
    return out;
}

inline std::vector<uint8_t> InterlaceOrder(const std::vector<uint8_t> &indices, uint32_t nWidth, uint32_t nHeight)
{
    std::vector<uint8_t> out;
    const int starts[4] = {0, 4, 2, 1};
    const int steps[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (uint32_t y = static_cast<uint32_t>(starts[pass]); y < nHeight; y += static_cast<uint32_t>(steps[pass]))
            out.insert(out.end(), indices.begin() + static_cast<long>(y * nWidth),
                       indices.begin() + static_cast<long>((y + 1) * nWidth));
    }
    return out;
}

inline Bytes MakeGif(uint16_t nScreenWidth, uint16_t nScreenHeight, const Bytes &globalTable,
                     const std::vector<GifFrame> &frames, bool bTrailer = true)
{
    ByteWriter w;
    w.Raw({'G', 'I', 'F', '8', '9', 'a'});
    w.U16(nScreenWidth).U16(nScreenHeight);
    w.U8(globalTable.empty() ? 0 : 0x80 | TableSizeBits(globalTable.size()));  // flags
    w.U8(0).U8(0);                                                             // background, aspect
    w.Raw(globalTable);
    for (const GifFrame &f : frames) {
        w.Raw(f.before);
        if (f.bControl) {
            w.U8('!').U8(0xF9).U8(4);  // graphic control, size 4
            w.U8(static_cast<uint32_t>(f.nDisposal << 2) | (f.bTransparent ? 1 : 0));
            w.U16(f.nDelay).U8(f.nTransIndex).U8(0);
        }
        w.U8(',').U16(f.nLeft).U16(f.nTop).U16(f.nWidth).U16(f.nHeight);
        uint8_t nFlags = f.bInterlaced ? 0x40 : 0;
        if (!f.localTable.empty())
            nFlags = static_cast<uint8_t>(nFlags | 0x80 | TableSizeBits(f.localTable.size()));
        w.U8(nFlags);
        w.Raw(f.localTable);
        const Bytes &table = f.localTable.empty() ? globalTable : f.localTable;
        int nCodeSize = f.nMinCodeSize;
        if (nCodeSize == 0)
            nCodeSize = std::max<int>(2, TableSizeBits(table.size()) + 1);
        w.U8(static_cast<uint32_t>(nCodeSize));
        std::vector<uint8_t> order = f.bInterlaced ? InterlaceOrder(f.indices, f.nWidth, f.nHeight) : f.indices;
        w.Raw(MakeSubBlocks(EncodeLzw(order, nCodeSize)));
    }
    if (bTrailer)
        w.U8(';');
    return w.bytes;
}

// Indices of an image read top row first.
inline std::vector<uint8_t> TopDownIndices(const PixImage &image)
{
    std::vector<uint8_t> out;
    for (int32_t y = static_cast<int32_t>(image.GetHeight()) - 1; y >= 0; --y)
        for (int32_t x = 0; x < static_cast<int32_t>(image.GetWidth()); ++x)
            out.push_back(image.GetPixelIndex(x, y));
    return out;
}

}  // namespace fixtures
