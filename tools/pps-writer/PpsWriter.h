#pragma once
// Writes ".pps" sprites and ".quad" palettes: every codec, every run-length
// opcode, zlib planes, and overrides of any counted field so that tests and
// fuzz seeds can make broken files on purpose. Frames are given in their
// decoded form (blue, green, red, alpha per pixel for colour frames; index,
// or index and alpha, for index frames) and encoded by the codec.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ppswriter {

struct PpsFrame {
    uint32_t dwFrameFlags = 0;  // 1 index frame, 4 alpha plane, 32 zlib first plane (codec 6)
    uint32_t dwDelay = 0;
    std::vector<uint8_t> pixels;  // decoded form
    // Overrides for broken files: planes written as given, and lengths or
    // decoded size that need not match them.
    std::optional<std::vector<uint8_t>> firstPlane;
    std::optional<std::vector<uint8_t>> alphaPlane;
    std::optional<uint32_t> lengthA;
    std::optional<uint32_t> lengthB;
    std::optional<uint32_t> decodedSize;  // default: pixels.size()
};

inline PpsFrame MakeFrame(uint32_t dwFrameFlags, uint32_t dwDelay, std::vector<uint8_t> pixels)
{
    PpsFrame frame;
    frame.dwFrameFlags = dwFrameFlags;
    frame.dwDelay = dwDelay;
    frame.pixels = std::move(pixels);
    return frame;
}

struct PpsImage {
    std::string magic = "pps";
    uint8_t nCodec = 3;
    uint32_t dwFlags = 0;  // 1 key, 2 named palette, 4 own palette, 8 alpha, 16 delays, 32 hotspot
    uint16_t wWidth = 0;
    uint16_t wHeight = 0;
    uint32_t dwColorKey = 0;
    std::vector<uint8_t> palette;   // red, green, blue entries (flag 4)
    std::string paletteName;        // flag 2; written NUL-padded to 32 bytes
    std::vector<PpsFrame> frames;
    uint16_t wHotspotX = 0;
    uint16_t wHotspotY = 0;
    // Header overrides; by default they follow from the fields above.
    std::optional<uint16_t> frameCount;
    std::optional<uint32_t> pixelBytes;   // default: the sum of decoded sizes
    std::optional<uint16_t> paletteCount; // default: palette.size() / 3
    bool bWriteHotspot = true;            // with flag 32
};

std::vector<uint8_t> WritePps(const PpsImage &image);

// Run-length code over units of nUnitBytes: runs become repeat records,
// other units literal records, with the one-byte forms up to 63 units and
// the two-byte forms up to 16383.
std::vector<uint8_t> EncodeRunLength(std::span<const uint8_t> units, size_t nUnitBytes);
// One record of the given opcode (0 to 3) and count, followed by units.
std::vector<uint8_t> MakeRunRecord(uint8_t nOp, uint32_t nCount, std::span<const uint8_t> units);
std::vector<uint8_t> CompressZlib(std::span<const uint8_t> bytes);

// A ".quad" palette. count: the stored count when it differs from the
// colours given; rawName: 32 name bytes written as they stand (no NUL
// need be among them).
std::vector<uint8_t> WriteQuad(std::string_view name, std::span<const uint8_t> colors,
                               std::optional<uint16_t> count = std::nullopt);
std::vector<uint8_t> WriteQuadRawName(std::span<const uint8_t, 32> rawName, std::span<const uint8_t> colors,
                                      std::optional<uint16_t> count = std::nullopt);

// A set of small valid and broken files covering the codecs, for seed
// corpora: {file name, bytes}.
struct NamedFile {
    std::string name;
    std::vector<uint8_t> bytes;
};
std::vector<NamedFile> MakePpsSamples();
std::vector<NamedFile> MakeQuadSamples();

}  // namespace ppswriter
