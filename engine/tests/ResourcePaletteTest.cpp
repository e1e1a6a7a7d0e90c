/*
 * Checks how PaletteRecord stores, loads and searches colours. The tests pass colours as flat byte
 * lists, three bytes an entry, either straight to Set or as quad bytes that ppswriter builds and
 * Load reads back. Both ways in are held to the same limits of 256 entries and a name of 31 bytes.
 */
#include "engine/resource/PaletteRecord.h"
#include "tools/pps-writer/PpsWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

PaletteRecord MakePalette(std::vector<uint8_t> colors)
{
    PaletteRecord palette;
    palette.Set(colors, static_cast<int>(colors.size() / 3), "test");
    return palette;
}

TEST(ResourcePalette, NearestIndexTakesCubesAndTheFirstOfEqualDistances)
{
    struct Row {
        const char *name;
        std::vector<uint8_t> colors;
        COLORREF color;
        uint32_t dwExpected;
    };
    const Row rows[] = {
        {"exact match after far entries", {0, 0, 0, 128, 0, 0, 255, 0, 0}, 0x0000FF, 2},
        // Neither entry lies within 1000000, so the start value 0 stays.
        {"nothing close keeps entry 0", {255, 255, 255, 0, 0, 0}, 0x0000FF, 0},
        {"closest wins", {0, 0, 0, 110, 110, 110, 200, 200, 200, 95, 95, 95}, 0x646464, 3},
        {"equal distances keep the first", {10, 10, 10, 30, 30, 30}, 0x141414, 0},
        {"empty palette", {}, 0x123456, 0},
        // Green and blue come from bits 8-15 and 16-23.
        {"channel order", {0, 0, 0, 1, 2, 3}, 0x030201, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // COLORREF holds red in its low byte, so 0x0000FF is pure red. For 0x646464, 100 in each
        // channel, entry 1 is 10 away per channel and entry 3 only 5, hence index 3.
        EXPECT_EQ(MakePalette(row.colors).NearestIndex(row.color), row.dwExpected);
    }
}

TEST(ResourcePalette, SetCutsCountAndName)
{
    // Every byte is 9, so the zero read at the end shows that a negative count leaves no earlier
    // colour there.
    std::vector<uint8_t> colors(300 * 3, 9);
    PaletteRecord palette;
    palette.Set(colors, 300, "a-name-that-is-longer-than-thirty-one-bytes");
    EXPECT_EQ(palette.GetCount(), 256u);
    EXPECT_EQ(palette.GetName(), "a-name-that-is-longer-than-thir");
    palette.Set(colors, -4, "neg");
    EXPECT_EQ(palette.GetCount(), 0u);
    EXPECT_EQ(palette.Colors()[0], 0);
}

TEST(ResourcePalette, LoadReadsQuadBytesWithinTheirSize)
{
    std::vector<uint8_t> colors;
    for (int i = 0; i < 300; ++i)
        colors.insert(colors.end(), {static_cast<uint8_t>(i), 2, 3});
    struct Row {
        const char *name;
        std::vector<uint8_t> bytes;
        bool bLoads;
        uint32_t dwCount;
    };
    uint8_t fullName[32];
    std::fill(std::begin(fullName), std::end(fullName), uint8_t {'n'});
    std::vector<uint8_t> cut = ppswriter::WriteQuad("cut", std::span(colors).first(30));
    // The header still counts ten colours, but 48 bytes leave only 14 after the first 34: three
    // whole quads and half of a fourth, which counts too, giving 4.
    cut.resize(34 + 3 * 4 + 2);
    const Row rows[] = {
        {"declares 300", ppswriter::WriteQuad("big", colors, 300), true, 256},
        {"ten colours", ppswriter::WriteQuad("ten", std::span(colors).first(30)), true, 10},
        {"colours cut short", cut, true, 4},
        {"count without colours", ppswriter::WriteQuad("none", {}, 12), true, 0},
        {"33 bytes", std::vector<uint8_t>(33, 'x'), false, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // One entry is set beforehand so that a refused Load shows: the count must still be 1.
        PaletteRecord palette = MakePalette({1, 1, 1});
        EXPECT_EQ(palette.Load(row.bytes), row.bLoads);
        EXPECT_EQ(palette.GetCount(), row.bLoads ? row.dwCount : 1u);
        if (row.bLoads && row.dwCount > 3) {
            EXPECT_EQ(palette.Colors()[3 * 3], 3);
        }
        // Entries past the count read as zero.
        if (row.bLoads && row.dwCount < 256) {
            EXPECT_EQ(palette.Colors()[row.dwCount * 3], 0);
        }
    }
    PaletteRecord unterminated;
    // All 32 name bytes are filled without a NUL, so Load itself has to end the name at 31.
    ASSERT_TRUE(unterminated.Load(ppswriter::WriteQuadRawName(fullName, std::span(colors).first(3))));
    EXPECT_EQ(unterminated.GetName(), std::string(31, 'n'));
}

}  // namespace
}  // namespace engine
