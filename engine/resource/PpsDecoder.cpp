#include "engine/resource/PpsDecoder.h"

#include "platform/SpanReader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

constexpr uint8_t kPpsMagic[3] = {'p', 'p', 's'};
constexpr size_t kColorUnitBytes = 3;
constexpr size_t kIndexUnitBytes = 1;
// No sprite of the game comes near 4 MiB; a cut copy of a larger one that
// holds a sixteenth of its planes still loads.
constexpr uint64_t kMaxUnbackedBlockBytes = 4u << 20;
constexpr uint64_t kMinBackedShare = 16;

struct RunRecord {
    bool bRepeat = false;
    size_t nCount = 0;
};

PpsStatus ReadPpsHeader(platform::SpanReader &reader, PpsHeader &header)
{
    std::span<const uint8_t> magic = reader.ReadBytes(sizeof kPpsMagic);
    if (magic.empty() || std::memcmp(magic.data(), kPpsMagic, sizeof kPpsMagic) != 0)
        return PpsStatus::BadMagic;
    header.nCodec = reader.ReadU8();
    header.dwFlags = reader.ReadU32();
    header.wFrameCount = reader.ReadU16();
    header.wWidth = reader.ReadU16();
    header.wHeight = reader.ReadU16();
    reader.ReadU16();
    header.dwColorKey = reader.ReadU32();
    header.dwPixelBytes = reader.ReadU32();
    reader.ReadU32();
    header.wPaletteCount = reader.ReadU16();
    reader.ReadU16();
    return reader.IsValid() ? PpsStatus::Ok : PpsStatus::Truncated;
}

// Flags 2 and 4 together are read as a named palette the image does not own.
PpsStatus ReadPpsPalette(platform::SpanReader &reader, const PpsHeader &header, ImageRecord &image,
                         std::string &paletteName)
{
    if (header.wPaletteCount > 256 && (header.dwFlags & (kImageNamedPalette | kImageOwnPalette)) != 0)
        return PpsStatus::BadPalette;
    if ((header.dwFlags & kImageNamedPalette) != 0) {
        std::span<const uint8_t> name = reader.ReadBytes(kPpsPaletteNameBytes);
        if (!reader.IsValid())
            return PpsStatus::Truncated;
        // The name field need not hold a terminator; byte 31 becomes one.
        const char *pszName = reinterpret_cast<const char *>(name.data());
        paletteName.assign(pszName, strnlen(pszName, kPpsPaletteNameBytes - 1));
        image.m_dwFlags &= ~uint32_t {kImageOwnPalette};
        return PpsStatus::Ok;
    }
    if ((header.dwFlags & kImageOwnPalette) != 0) {
        std::span<const uint8_t> colors = reader.ReadBytes(uint64_t {header.wPaletteCount} * 3);
        if (!reader.IsValid())
            return PpsStatus::Truncated;
        // Pixels may hold any index, so the palette always has 256 entries.
        image.m_ownPalette.assign(256 * 3, 0);
        std::copy(colors.begin(), colors.end(), image.m_ownPalette.begin());
        image.m_pPalette = image.m_ownPalette.data();
    }
    return PpsStatus::Ok;
}

// The most pixel-block bytes one byte of a frame's planes can become: a
// stored frame is its bytes; a run-length record of two bytes and one
// 3-byte unit repeats it up to 16383 times, 16383 pixels of 4 bytes; a
// deflate stream grows at most 1032-fold, 3 plane bytes to 4 block bytes.
// Codec 2 and unknown codecs decode nothing.
uint64_t GetMostBytesPerPlaneByte(uint8_t nCodec)
{
    switch (nCodec) {
    case 1: return 1;
    case 3:
    case 4:
    case 6: return 16383 * 4 / (2 + kColorUnitBytes);
    case 5: return 1032 * 4 / kColorUnitBytes;
    default: return 0;
    }
}

// Walks the frame headers, their planes and the hotspot on a copy of the
// reader before the pixel block is made: a header may declare a block of
// tens of megabytes that a file cut short could never fill, and a file
// that ends early fails as Truncated whatever its frames would say. A
// block over kMaxUnbackedBlockBytes is made only when the planes could fill
// at least one byte in kMinBackedShare of it; a file as written decodes
// to all of it.
PpsStatus CheckFramesPresent(platform::SpanReader reader, const PpsHeader &header, uint64_t nBlockBytes)
{
    uint64_t nPlaneBytes = 0;
    for (uint32_t f = 0; f < header.wFrameCount && reader.IsValid(); ++f) {
        reader.ReadU32();  // flags
        reader.ReadU32();  // delay
        const uint64_t nLengthA = reader.ReadU32();
        const uint64_t nLengthB = reader.ReadU32();
        reader.ReadU32();  // decoded size
        reader.ReadBytes(nLengthA + nLengthB);
        nPlaneBytes += nLengthA + nLengthB;
    }
    if ((header.dwFlags & kImageHotspot) != 0)
        reader.ReadBytes(kPpsHotspotBytes);
    if (!reader.IsValid())
        return PpsStatus::Truncated;
    const uint64_t nMostFilled = nPlaneBytes * GetMostBytesPerPlaneByte(header.nCodec);
    if (nBlockBytes > kMaxUnbackedBlockBytes && nMostFilled < nBlockBytes / kMinBackedShare)
        return PpsStatus::Truncated;
    return PpsStatus::Ok;
}

uint64_t GetBlockBytes(const PpsHeader &header, const ImageRecord &image)
{
    return std::max<uint64_t>(header.dwPixelBytes, GetImageWalkBytes(image));
}

PpsStatus AllocatePixelBlock(const PpsHeader &header, ImageRecord &image)
{
    const uint64_t nBlockBytes = GetBlockBytes(header, image);
    if (nBlockBytes > kMaxImagePixelBytes)
        return PpsStatus::TooLarge;
    image.m_pixels.assign(static_cast<size_t>(nBlockBytes), 0);
    return PpsStatus::Ok;
}

PpsStatus DecodeFrames(platform::SpanReader &reader, const PpsHeader &header, ImageRecord &image)
{
    uint64_t nPosition = 0;
    for (uint32_t f = 0; f < header.wFrameCount; ++f) {
        PpsFrameHeader frame;
        frame.dwFrameFlags = reader.ReadU32() & 0xFF;
        frame.dwDelay = reader.ReadU32();
        frame.dwLengthA = reader.ReadU32();
        frame.dwLengthB = reader.ReadU32();
        frame.dwDecodedSize = reader.ReadU32();
        std::span<const uint8_t> data = reader.ReadBytes(uint64_t {frame.dwLengthA} + frame.dwLengthB);
        if (!reader.IsValid())
            return PpsStatus::Truncated;
        if (frame.dwDecodedSize > image.m_pixels.size() - nPosition)
            return PpsStatus::FrameOverflow;
        std::span<uint8_t> output = std::span<uint8_t>(image.m_pixels).subspan(static_cast<size_t>(nPosition));
        PpsStatus eStatus = DecodePpsFrame(data, output, header, frame, header.nCodec);
        if (eStatus != PpsStatus::Ok)
            return eStatus;
        nPosition += frame.dwDecodedSize;
        if (image.HasFrameDelays())
            image.m_frameDelays[f] = frame.dwDelay;
    }
    return PpsStatus::Ok;
}

PpsStatus DecodeAll(std::span<const uint8_t> file, ImageRecord &image, std::string &paletteName)
{
    platform::SpanReader reader(file);
    PpsHeader header;
    PpsStatus eStatus = ReadPpsHeader(reader, header);
    if (eStatus != PpsStatus::Ok)
        return eStatus;
    image.m_wWidth = header.wWidth;
    image.m_wHeight = header.wHeight;
    image.m_dwPixelBytes = header.dwPixelBytes;
    image.m_dwColorKey = header.dwColorKey;
    image.m_wFrameCount = header.wFrameCount;
    image.m_dwFlags = header.dwFlags;
    image.m_wPaletteCount = header.wPaletteCount;
    if ((header.dwFlags & kImageFrameDelays) != 0)
        image.m_frameDelays.assign(header.wFrameCount, 0);
    eStatus = ReadPpsPalette(reader, header, image, paletteName);
    if (eStatus != PpsStatus::Ok)
        return eStatus;
    if ((header.dwFlags & kImageNamedPalette) != 0 && (header.dwFlags & kImageKeyed) == 0)
        image.m_dwColorKey = kSharedPaletteNoKey;
    const uint64_t nBlockBytes = GetBlockBytes(header, image);
    if (nBlockBytes > kMaxImagePixelBytes)
        return PpsStatus::TooLarge;
    if ((eStatus = CheckFramesPresent(reader, header, nBlockBytes)) != PpsStatus::Ok)
        return eStatus;
    if ((eStatus = AllocatePixelBlock(header, image)) != PpsStatus::Ok)
        return eStatus;
    if ((eStatus = DecodeFrames(reader, header, image)) != PpsStatus::Ok)
        return eStatus;
    if ((header.dwFlags & kImageHotspot) != 0) {
        uint32_t dwHotspot = reader.ReadU32();
        if (!reader.IsValid())
            return PpsStatus::Truncated;
        image.m_wHotspotX = static_cast<uint16_t>(dwHotspot >> 16);
        image.m_wHotspotY = static_cast<uint16_t>(dwHotspot & 0xFFFF);
    }
    return PpsStatus::Ok;
}

// Reads one record's control byte and, for the long forms, its high byte.
bool ReadRunRecord(platform::SpanReader &reader, RunRecord &record)
{
    uint8_t nControl = reader.ReadU8();
    size_t nCount = nControl >> 2;
    uint8_t nOp = nControl & 3;
    if (nOp >= 2)
        nCount += size_t {reader.ReadU8()} * 64;
    record.bRepeat = nOp == 0 || nOp == 2;
    record.nCount = nCount;
    return reader.IsValid();
}

void InflatePlane(std::span<const uint8_t> plane, std::span<uint8_t> buffer)
{
    uLongf nOutBytes = buffer.size();
    int nResult = uncompress(buffer.data(), &nOutBytes, plane.data(), plane.size());
    // A stream that does not inflate leaves a blank plane, not a part of one.
    if (nResult != Z_OK)
        std::fill(buffer.begin(), buffer.end(), uint8_t {0});
}

PpsStatus DecodeFirstPlane(uint8_t nCodec, std::span<const uint8_t> plane, std::span<uint8_t> buffer,
                           uint32_t dwFrameFlags, size_t nUnitBytes)
{
    if (nCodec == 5) {
        InflatePlane(plane, buffer);
        return PpsStatus::Ok;
    }
    if (nCodec == 6)
        return DecodePpsPlane(plane, buffer, dwFrameFlags, nUnitBytes);
    return DecodeRunLength(plane, buffer, nUnitBytes);
}

PpsStatus DecodeAlphaPlane(uint8_t nCodec, std::span<const uint8_t> plane, std::span<uint8_t> buffer)
{
    if (nCodec == 3)
        return DecodeRunLength(plane, buffer, 1);
    InflatePlane(plane, buffer);
    return PpsStatus::Ok;
}

// Codecs 3 to 6. Plane buffers hold at least width x height units, zeroed,
// as the merge walks that many pixels whatever the decoded size says.
PpsStatus DecodePlaneFrame(std::span<const uint8_t> frameData, std::span<uint8_t> output, const PpsHeader &header,
                           const PpsFrameHeader &frame, uint8_t nCodec)
{
    std::span<const uint8_t> first = frameData.first(frame.dwLengthA);
    std::span<const uint8_t> alpha = frameData.subspan(frame.dwLengthA, frame.dwLengthB);
    bool bIndex = (frame.dwFrameFlags & kPpsIndexFrame) != 0;
    bool bAlpha = (frame.dwFrameFlags & kPpsAlphaPlane) != 0;
    uint64_t nDecoded = frame.dwDecodedSize;
    if (bIndex && !bAlpha)
        return DecodeFirstPlane(nCodec, first, output.first(frame.dwDecodedSize), frame.dwFrameFlags, kIndexUnitBytes);

    uint64_t nPixels = uint64_t {header.wWidth} * header.wHeight;
    size_t nUnitBytes = bIndex ? kIndexUnitBytes : kColorUnitBytes;
    uint64_t nOutBytes = nPixels * (bIndex ? 2 : 4);
    if (nOutBytes > output.size())
        return PpsStatus::FrameOverflow;
    // Both are bounded by the pixel block, which is capped.
    uint64_t nFirstBytes = std::max(bIndex ? nDecoded / 2 : nDecoded / 4 * 3, nPixels * nUnitBytes);
    uint64_t nAlphaBytes = std::max(bIndex ? nDecoded / 2 : nDecoded / 4, nPixels);
    std::vector<uint8_t> firstPlane(static_cast<size_t>(nFirstBytes), 0);
    std::vector<uint8_t> alphaPlane(static_cast<size_t>(nAlphaBytes), bAlpha ? 0 : 255);
    PpsStatus eStatus = DecodeFirstPlane(nCodec, first, firstPlane, frame.dwFrameFlags, nUnitBytes);
    if (eStatus == PpsStatus::Ok && bAlpha)
        eStatus = DecodeAlphaPlane(nCodec, alpha, alphaPlane);
    if (eStatus != PpsStatus::Ok)
        return eStatus;
    MergePpsPlanes(firstPlane, alphaPlane, output, nPixels, bIndex ? PpsMergeMode::IndexAlpha8 : PpsMergeMode::Color32);
    return PpsStatus::Ok;
}

}  // namespace

uint32_t DecodePps(std::span<const uint8_t> file, ImageRecord &image, std::string &paletteName, PpsStatus *pStatus)
{
    ImageRecord decoded;
    decoded.m_dwResourceId = image.m_dwResourceId;
    std::string name;
    PpsStatus eStatus = DecodeAll(file, decoded, name);
    if (pStatus != nullptr)
        *pStatus = eStatus;
    if (eStatus != PpsStatus::Ok)
        return 0;
    image = std::move(decoded);
    paletteName = std::move(name);
    return image.m_dwPixelBytes;
}

PpsStatus DecodePpsFrame(std::span<const uint8_t> frameData, std::span<uint8_t> output, const PpsHeader &header,
                         const PpsFrameHeader &frame, uint8_t nCodec)
{
    if (uint64_t {frame.dwLengthA} + frame.dwLengthB > frameData.size())
        return PpsStatus::Truncated;
    if (frame.dwDecodedSize > output.size())
        return PpsStatus::FrameOverflow;
    switch (nCodec) {
    case 1:
        // The frame is stored as it decodes.
        if (frame.dwDecodedSize > frame.dwLengthA)
            return PpsStatus::Truncated;
        std::copy_n(frameData.begin(), frame.dwDecodedSize, output.begin());
        return PpsStatus::Ok;
    case 3:
    case 4:
    case 5:
    case 6:
        return DecodePlaneFrame(frameData, output, header, frame, nCodec);
    default:
        // Codec 2 and unknown codecs leave the frame blank.
        return PpsStatus::Ok;
    }
}

PpsStatus DecodeRunLength(std::span<const uint8_t> plane, std::span<uint8_t> buffer, size_t nUnitBytes)
{
    platform::SpanReader reader(plane);
    size_t nOut = 0;
    while (reader.GetRemaining() > 0) {
        RunRecord record;
        if (!ReadRunRecord(reader, record))
            return PpsStatus::CorruptPlane;
        std::span<const uint8_t> units = reader.ReadBytes(record.bRepeat ? nUnitBytes : record.nCount * nUnitBytes);
        uint64_t nBytes = uint64_t {record.nCount} * nUnitBytes;
        if (!reader.IsValid() || nBytes > buffer.size() - nOut)
            return PpsStatus::CorruptPlane;
        if (!record.bRepeat) {
            std::copy(units.begin(), units.end(), buffer.begin() + static_cast<ptrdiff_t>(nOut));
        } else {
            for (size_t i = 0; i < record.nCount; ++i)
                std::copy(units.begin(), units.end(), buffer.begin() + static_cast<ptrdiff_t>(nOut + i * nUnitBytes));
        }
        nOut += static_cast<size_t>(nBytes);
    }
    return PpsStatus::Ok;
}

PpsStatus DecodePpsPlane(std::span<const uint8_t> plane, std::span<uint8_t> buffer, uint32_t dwFrameFlags,
                         size_t nUnitBytes)
{
    if ((dwFrameFlags & kPpsZlibFirstPlane) != 0) {
        InflatePlane(plane, buffer);
        return PpsStatus::Ok;
    }
    return DecodeRunLength(plane, buffer, nUnitBytes);
}

void MergePpsPlanes(std::span<const uint8_t> first, std::span<const uint8_t> alpha, std::span<uint8_t> output,
                    uint64_t nPixels, PpsMergeMode eMode)
{
    size_t nUnitBytes = eMode == PpsMergeMode::Color32 ? kColorUnitBytes : kIndexUnitBytes;
    size_t nOutBytes = nUnitBytes + 1;
    nPixels = std::min({nPixels, uint64_t {first.size() / nUnitBytes}, uint64_t {alpha.size()},
                        uint64_t {output.size() / nOutBytes}});
    for (size_t i = 0; i < nPixels; ++i) {
        uint8_t *pOut = output.data() + i * nOutBytes;
        std::copy_n(first.data() + i * nUnitBytes, nUnitBytes, pOut);
        pOut[nUnitBytes] = alpha[i];
    }
}

}  // namespace engine
