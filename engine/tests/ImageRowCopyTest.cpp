// Indexed pictures from the codec layer reach the engine's record a row at
// a time; the rows must hold what pixel-by-pixel reading gave: top row
// first, every depth unpacked.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/resource/ImageDecoding.h"

namespace engine {
namespace {

void PutU16(std::vector<uint8_t> &out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t> &out, uint32_t v)
{
    PutU16(out, v);
    PutU16(out, v >> 16);
}

// A bottom-up BMP of the given depth, a grey palette of 2^bits entries and
// the packed rows as given (bottom row first, each padded to 4 bytes).
std::vector<uint8_t> MakeIndexedBmp(uint32_t nWidth, uint32_t nHeight, uint16_t nBits, const std::vector<uint8_t> &rows)
{
    const uint32_t nEntries = 1u << nBits;
    const uint32_t nOffset = 14 + 40 + 4 * nEntries;
    std::vector<uint8_t> out = {'B', 'M'};
    PutU32(out, nOffset + static_cast<uint32_t>(rows.size()));
    PutU32(out, 0);
    PutU32(out, nOffset);
    for (uint32_t v : {40u, nWidth, nHeight})
        PutU32(out, v);
    PutU16(out, 1);
    PutU16(out, nBits);
    for (uint32_t v : {0u, 0u, 0u, 0u, nEntries, 0u})
        PutU32(out, v);
    for (uint32_t i = 0; i < nEntries; ++i) {
        const uint8_t grey = static_cast<uint8_t>(i * 255 / (nEntries - 1));
        out.insert(out.end(), {grey, grey, grey, 0});
    }
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

TEST(ImageRowCopyTest, IndexedRowsArriveTopRowFirstAtEveryDepth)
{
    SetImageDecoder({});
    const struct {
        const char *name;
        std::vector<uint8_t> file;
        std::vector<uint8_t> indices;  // top row first
    } rows[] = {
        {"1 bit", MakeIndexedBmp(10, 2, 1, {0x80, 0x40, 0, 0, 0x00, 0x80, 0, 0}),
         {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"4 bits", MakeIndexedBmp(3, 2, 4, {0x12, 0x30, 0, 0, 0xF0, 0xE0, 0, 0}), {15, 0, 14, 1, 2, 3}},
        {"8 bits", MakeIndexedBmp(3, 2, 8, {1, 2, 3, 0, 200, 100, 50, 0}), {200, 100, 50, 1, 2, 3}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ImageRecord image;
        ASSERT_TRUE(DecodeImageMemory(row.file, ".bmp", image));
        ASSERT_TRUE(image.IsPaletteImage());
        ASSERT_GE(image.m_pixels.size(), row.indices.size());
        EXPECT_EQ(std::vector<uint8_t>(image.m_pixels.begin(), image.m_pixels.begin() + row.indices.size()),
                  row.indices);
    }
}

}  // namespace
}  // namespace engine
