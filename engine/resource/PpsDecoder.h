#pragma once
// The engine's ".pps" sprite format: a 32-byte header, an own palette or the
// name of a registry palette, frames of a 20-byte header and one or two
// planes (run-length code or zlib), and an optional hotspot. Files are
// untrusted: every count, length and size is checked against the bytes
// present and against the pixel block, and a broken file fails as a whole.
#include "engine/resource/ImageRecord.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace engine {

constexpr size_t kPpsHeaderBytes = 32;
constexpr size_t kPpsFrameHeaderBytes = 20;
constexpr size_t kPpsPaletteNameBytes = 32;
constexpr size_t kPpsHotspotBytes = 4;

enum PpsFrameFlags : uint32_t {
    kPpsIndexFrame = 1,
    kPpsAlphaPlane = 4,
    kPpsZlibFirstPlane = 32,  // codec 6 only
};

struct PpsHeader {
    uint8_t nCodec = 0;
    uint32_t dwFlags = 0;
    uint16_t wFrameCount = 0;
    uint16_t wWidth = 0;
    uint16_t wHeight = 0;
    uint32_t dwColorKey = 0;
    uint32_t dwPixelBytes = 0;
    uint16_t wPaletteCount = 0;
};

struct PpsFrameHeader {
    uint32_t dwFrameFlags = 0;  // only the low byte counts
    uint32_t dwDelay = 0;
    uint32_t dwLengthA = 0;
    uint32_t dwLengthB = 0;
    uint32_t dwDecodedSize = 0;
};

enum class PpsStatus {
    Ok,
    BadMagic,
    Truncated,        // a header, palette, plane or hotspot runs past the file
    TooLarge,         // the pixel block would pass kMaxImagePixelBytes
    BadPalette,       // more than 256 colours
    FrameOverflow,    // a frame would write past the pixel block
    CorruptPlane,     // a run-length record runs past its plane or buffer
};

// Decodes file into image (whose resource id is kept) and answers the
// header's pixel bytes, or 0 on failure, leaving image as it was. With
// kImageNamedPalette the palette's name comes back in paletteName and the
// image has no palette yet (the registry resolves it).
uint32_t DecodePps(std::span<const uint8_t> file, ImageRecord &image, std::string &paletteName,
                   PpsStatus *pStatus = nullptr);

// One frame: frameData holds its A then B plane bytes; output starts at the
// frame's place in the pixel block and runs to the block's end.
PpsStatus DecodePpsFrame(std::span<const uint8_t> frameData, std::span<uint8_t> output, const PpsHeader &header,
                         const PpsFrameHeader &frame, uint8_t nCodec);

// The run-length code of 2-bit opcodes over units of nUnitBytes (1 or 3).
// Writes from the start of buffer; fails on a record cut by the plane's end
// or one that would pass the buffer.
PpsStatus DecodeRunLength(std::span<const uint8_t> plane, std::span<uint8_t> buffer, size_t nUnitBytes);

// A codec-6 first plane: zlib with kPpsZlibFirstPlane, else run-length code.
// A zlib stream that does not inflate leaves the buffer zeroed.
PpsStatus DecodePpsPlane(std::span<const uint8_t> plane, std::span<uint8_t> buffer, uint32_t dwFrameFlags,
                         size_t nUnitBytes);

enum class PpsMergeMode { Color32 = 32, IndexAlpha8 = 8 };
// Interleaves a first plane (3 colour bytes or 1 index byte per pixel) with
// its alpha plane; pixels that do not fit in every span are left out.
void MergePpsPlanes(std::span<const uint8_t> first, std::span<const uint8_t> alpha, std::span<uint8_t> output,
                    uint64_t nPixels, PpsMergeMode eMode);

}  // namespace engine
