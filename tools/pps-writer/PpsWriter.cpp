/*
 * Turns decoded frames and palettes into file bytes in memory. WritePps lays down a 32-byte
 * header, an optional palette, the frames in order and an optional hotspot. Each frame passes
 * through EncodePlanes, which splits colour from alpha and packs each plane by run-length or zlib
 * as the codec asks, and then WriteFrame puts 20 bytes of fields before the planes. Overrides
 * replace the derived values at the moment of writing and are not checked against the data, so a
 * contradictory file is written as asked.
 */
#include "tools/pps-writer/PpsWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace ppswriter {

namespace {

constexpr uint32_t kMaxLongCount = 16383;  // h x 64 + n with h a byte
// A one-byte record head has six bits left for the count beside the two-bit opcode.
constexpr uint32_t kMaxShortCount = 63;

void PutU16(std::vector<uint8_t> &out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// Low half first, so the whole number is little-endian: 0x00030002 is written as 02 00 03 00.
void PutU32(std::vector<uint8_t> &out, uint32_t value)
{
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

void PutBytes(std::vector<uint8_t> &out, std::span<const uint8_t> bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

struct Planes {
    std::vector<uint8_t> first;
    std::vector<uint8_t> alpha;
};

// Splits decoded pixels into the planes the file stores.
Planes SplitPlanes(const PpsFrame &frame)
{
    bool bIndex = (frame.dwFrameFlags & 1) != 0;
    bool bAlpha = (frame.dwFrameFlags & 4) != 0;
    Planes planes;
    if (bIndex && !bAlpha) {
        planes.first = frame.pixels;
        return planes;
    }
    size_t nPixelBytes = bIndex ? 2 : 4;
    size_t nUnitBytes = nPixelBytes - 1;
    // The last byte of each pixel is its alpha and the bytes before it form one unit of the first
    // plane. The bound leaves out an incomplete pixel at the end.
    for (size_t i = 0; i + nPixelBytes <= frame.pixels.size(); i += nPixelBytes) {
        planes.first.insert(planes.first.end(), frame.pixels.begin() + static_cast<ptrdiff_t>(i),
                            frame.pixels.begin() + static_cast<ptrdiff_t>(i + nUnitBytes));
        if (bAlpha)
            planes.alpha.push_back(frame.pixels[i + nUnitBytes]);
    }
    return planes;
}

// Codec 1 keeps the pixels interleaved, alpha included, in the first plane, so its alpha plane is
// empty even with frame flag 4. Codecs 3 and 4 run-length code the first plane, 5 uses zlib, and 6
// follows frame flag 32. Alpha is run-length coded for codec 3 and zlib for 4 to 6.
Planes EncodePlanes(const PpsFrame &frame, uint8_t nCodec)
{
    if (nCodec == 1)
        return Planes {frame.pixels, {}};
    if (nCodec < 3 || nCodec > 6)
        return Planes {};
    Planes planes = SplitPlanes(frame);
    size_t nUnitBytes = (frame.dwFrameFlags & 1) != 0 ? 1 : 3;
    bool bZlibFirst = nCodec == 5 || (nCodec == 6 && (frame.dwFrameFlags & 32) != 0);
    Planes encoded;
    encoded.first = bZlibFirst ? CompressZlib(planes.first) : EncodeRunLength(planes.first, nUnitBytes);
    if ((frame.dwFrameFlags & 4) != 0)
        encoded.alpha = nCodec == 3 ? EncodeRunLength(planes.alpha, 1) : CompressZlib(planes.alpha);
    return encoded;
}

void WriteFrame(std::vector<uint8_t> &out, const PpsFrame &frame, uint8_t nCodec)
{
    Planes planes = EncodePlanes(frame, nCodec);
    // Overrides must land before the lengths are written, since lengthA and lengthB default to the
    // sizes of the replaced planes. The decoded size still comes from the pixels.
    if (frame.firstPlane)
        planes.first = *frame.firstPlane;
    if (frame.alphaPlane)
        planes.alpha = *frame.alphaPlane;
    PutU32(out, frame.dwFrameFlags);
    PutU32(out, frame.dwDelay);
    PutU32(out, frame.lengthA.value_or(static_cast<uint32_t>(planes.first.size())));
    PutU32(out, frame.lengthB.value_or(static_cast<uint32_t>(planes.alpha.size())));
    PutU32(out, frame.decodedSize.value_or(static_cast<uint32_t>(frame.pixels.size())));
    PutBytes(out, planes.first);
    PutBytes(out, planes.alpha);
}

bool SameUnit(std::span<const uint8_t> units, size_t a, size_t b, size_t nUnitBytes)
{
    return std::equal(units.begin() + static_cast<ptrdiff_t>(a * nUnitBytes),
                      units.begin() + static_cast<ptrdiff_t>((a + 1) * nUnitBytes),
                      units.begin() + static_cast<ptrdiff_t>(b * nUnitBytes));
}

}  // namespace

// The opcode sits in the low two bits and the count above it; opcodes 2 and 3 add a byte for the
// count's upper bits. Count 100 with opcode 2 gives 92 01, as 100 = 1 x 64 + 36. Higher bits of a
// count too large for its form are lost, so the caller picks the opcode.
std::vector<uint8_t> MakeRunRecord(uint8_t nOp, uint32_t nCount, std::span<const uint8_t> units)
{
    std::vector<uint8_t> out;
    if (nOp >= 2) {
        out.push_back(static_cast<uint8_t>(((nCount & 63) << 2) | nOp));
        out.push_back(static_cast<uint8_t>(nCount >> 6));
    } else {
        out.push_back(static_cast<uint8_t>((nCount << 2) | nOp));
    }
    PutBytes(out, units);
    return out;
}

// nUnitBytes must not be 0, and bytes after the last whole unit are left out. Units A A B C C
// become a run of 2, a literal of 1 and a run of 2.
std::vector<uint8_t> EncodeRunLength(std::span<const uint8_t> units, size_t nUnitBytes)
{
    std::vector<uint8_t> out;
    size_t nUnits = units.size() / nUnitBytes;
    size_t i = 0;
    while (i < nUnits) {
        size_t nRun = 1;
        while (i + nRun < nUnits && nRun < kMaxLongCount && SameUnit(units, i, i + nRun, nUnitBytes))
            ++nRun;
        if (nRun >= 2) {
            uint8_t nOp = nRun <= kMaxShortCount ? 0 : 2;
            PutBytes(out, MakeRunRecord(nOp, static_cast<uint32_t>(nRun), units.subspan(i * nUnitBytes, nUnitBytes)));
            i += nRun;
            continue;
        }
        size_t nEnd = i + 1;
        // Stops before a unit that equals its successor, so that the pair opens a run in the next
        // round.
        while (nEnd < nUnits && nEnd - i < kMaxLongCount &&
               !(nEnd + 1 < nUnits && SameUnit(units, nEnd, nEnd + 1, nUnitBytes)))
            ++nEnd;
        size_t nCount = nEnd - i;
        uint8_t nOp = nCount <= kMaxShortCount ? 1 : 3;
        PutBytes(out, MakeRunRecord(nOp, static_cast<uint32_t>(nCount),
                                    units.subspan(i * nUnitBytes, nCount * nUnitBytes)));
        i = nEnd;
    }
    return out;
}

std::vector<uint8_t> CompressZlib(std::span<const uint8_t> bytes)
{
    // Holds the room available on the way in and the bytes used on the way out, hence the second
    // resize. A failure gives an empty vector.
    uLongf nBound = compressBound(bytes.size());
    std::vector<uint8_t> out(nBound);
    if (compress2(out.data(), &nBound, bytes.data(), bytes.size(), Z_BEST_COMPRESSION) != Z_OK)
        return {};
    out.resize(nBound);
    return out;
}

std::vector<uint8_t> WritePps(const PpsImage &image)
{
    // Summed ahead of the frames because the header stores the total before them.
    uint32_t dwPixelBytes = 0;
    for (const PpsFrame &frame : image.frames)
        dwPixelBytes += frame.decodedSize.value_or(static_cast<uint32_t>(frame.pixels.size()));
    std::vector<uint8_t> out(image.magic.begin(), image.magic.end());
    out.resize(3, 0);
    out.push_back(image.nCodec);
    PutU32(out, image.dwFlags);
    PutU16(out, image.frameCount.value_or(static_cast<uint16_t>(image.frames.size())));
    PutU16(out, image.wWidth);
    PutU16(out, image.wHeight);
    PutU16(out, 0);
    PutU32(out, image.dwColorKey);
    PutU32(out, image.pixelBytes.value_or(dwPixelBytes));
    PutU32(out, 0);
    PutU16(out, image.paletteCount.value_or(static_cast<uint16_t>(image.palette.size() / 3)));
    PutU16(out, 0);
    // Flag 2 wins when flag 4 is set as well. A name of 32 bytes or more fills the field and
    // leaves no NUL.
    if ((image.dwFlags & 2) != 0) {
        std::vector<uint8_t> name(32, 0);
        std::copy_n(image.paletteName.begin(), std::min<size_t>(image.paletteName.size(), 32), name.begin());
        PutBytes(out, name);
    } else if ((image.dwFlags & 4) != 0) {
        PutBytes(out, image.palette);
    }
    for (const PpsFrame &frame : image.frames)
        WriteFrame(out, frame, image.nCodec);
    // The hotspot trails the last frame. X takes the upper half, so Y's two bytes come first in
    // the file.
    if ((image.dwFlags & 32) != 0 && image.bWriteHotspot)
        PutU32(out, uint32_t {image.wHotspotX} << 16 | image.wHotspotY);
    return out;
}

std::vector<uint8_t> WriteQuadRawName(std::span<const uint8_t, 32> rawName, std::span<const uint8_t> colors,
                                      std::optional<uint16_t> count)
{
    std::vector<uint8_t> out(rawName.begin(), rawName.end());
    // Changes only the stored number: a count of 300 over 16 colours is still followed by 48
    // bytes.
    PutU16(out, count.value_or(static_cast<uint16_t>(colors.size() / 3)));
    PutBytes(out, colors);
    return out;
}

std::vector<uint8_t> WriteQuad(std::string_view name, std::span<const uint8_t> colors, std::optional<uint16_t> count)
{
    uint8_t rawName[32] = {};
    // Stopping at 31 bytes keeps the last one zero, so the name ends in a NUL.
    std::copy_n(name.begin(), std::min<size_t>(name.size(), 31), rawName);
    return WriteQuadRawName(rawName, colors, count);
}

}  // namespace ppswriter
