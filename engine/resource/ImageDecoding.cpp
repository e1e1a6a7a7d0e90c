#include "engine/resource/ImageDecoding.h"

#include "engine/resource/CodecLayerDecoder.h"
#include "engine/resource/EngineFiles.h"
#include "engine/resource/EngineLog.h"

#include "image/PixTypes.h"
#include "platform/GbkText.h"

#include "platform/MappedFile.h"
#include "platform/PrefaultPages.h"
#include "platform/ProgramPaths.h"

#include <algorithm>
#include <array>
#include <vector>

namespace engine {

namespace {

struct ExtensionType {
    std::string_view ext;
    uint32_t dwType;
};

// ".pcx", ".wmf" and ".mng" name types the codec layer has no decoder for,
// so such files fail to load.
constexpr std::array<ExtensionType, 11> kExtensionTypes = {{
    {".bmp", 1},
    {".gif", 2},
    {".jpg", 3},
    {".png", 4},
    {".ico", 5},
    {".tif", 6},
    {".tga", 7},
    {".pcx", 8},
    {".wbmp", 9},
    {".wmf", 10},
    {".mng", 17},
}};

// Frame 0 of an animation shows this long; later frames take the file's.
constexpr uint32_t kFirstFrameDelayMs = 100;

ImageDecodeFunction &InstalledDecoder()
{
    static ImageDecodeFunction s_decoder;
    return s_decoder;
}

std::unique_ptr<IDecodedImage> DecodeWithCodecLayer(std::span<const uint8_t> bytes, uint32_t dwType, bool bAllFrames,
                                                    int32_t nLastFrame)
{
    if (InstalledDecoder())
        return InstalledDecoder()(bytes, dwType, bAllFrames, nLastFrame);
    return DecodeWithDefaultCodec(bytes, dwType, bAllFrames, nLastFrame);
}

PixelColor ToPixelColor(uint32_t dwColorRef)
{
    return PixelColor {static_cast<uint8_t>(dwColorRef), static_cast<uint8_t>(dwColorRef >> 8),
                       static_cast<uint8_t>(dwColorRef >> 16)};
}

uint32_t ToColorRef(PixelColor color)
{
    return uint32_t {color.nRed} | uint32_t {color.nGreen} << 8 | uint32_t {color.nBlue} << 16;
}

bool AllocatePixels(ImageRecord &image, uint64_t nBytesPerPixel)
{
    uint64_t nBytes = uint64_t {image.m_wWidth} * image.m_wHeight * image.m_wFrameCount * nBytesPerPixel;
    if (nBytes > kMaxImagePixelBytes)
        return false;
    image.m_dwPixelBytes = static_cast<uint32_t>(nBytes);
    // The frames' rows are appended and fill the block whole, so it is
    // written once and never cleared first.
    image.m_pixels.clear();
    image.m_pixels.reserve(static_cast<size_t>(nBytes));
    platform::PrefaultForWrite(image.m_pixels.data(), image.m_pixels.capacity());
    return true;
}

// Colour key of a true-colour image: GIF and PNG bring their own; other
// types key the record's colour (magenta unless changed).
void SetTrueColorKey(IDecodedImage &decoded, uint32_t dwType, ImageRecord &image)
{
    if (dwType == kImageTypeGif || dwType == kImageTypePng)
        image.m_dwColorKey = ToColorRef(decoded.GetTransColor());
    else
        decoded.SetTransColor(ToPixelColor(image.m_dwColorKey));
}

void SetPaletteAndKey(IDecodedImage &decoded, uint32_t dwType, uint32_t nEntries, ImageRecord &image)
{
    image.m_dwFlags |= kImageOwnPalette;
    // Pixels may hold any index, so the palette always has 256 entries.
    image.m_ownPalette.assign(256 * 3, 0);
    for (uint32_t i = 0; i < nEntries; ++i) {
        PixelColor color = decoded.GetPaletteColor(static_cast<uint8_t>(i));
        image.m_ownPalette[i * 3] = color.nRed;
        image.m_ownPalette[i * 3 + 1] = color.nGreen;
        image.m_ownPalette[i * 3 + 2] = color.nBlue;
    }
    image.m_pPalette = image.m_ownPalette.data();
    image.m_wPaletteCount = static_cast<uint16_t>(nEntries);
    if (dwType == kImageTypeGif || dwType == kImageTypePng) {
        image.m_dwColorKey = static_cast<uint32_t>(decoded.GetTransIndex());
        return;
    }
    PixelColor key = ToPixelColor(image.m_dwColorKey);
    uint8_t nNearest = decoded.GetNearestIndex(key);
    if (decoded.GetPaletteColor(nNearest) == key) {
        decoded.SetTransIndex(nNearest);
        image.m_dwColorKey = nNearest;
    } else {
        // 0xFF00FF becomes 0xFF00FE, which no index matches.
        image.m_dwColorKey &= ~uint32_t {1};
    }
}

// One row of indices as ReadIndexRow gave them; answers how many were
// transparent by key.
uint64_t CopyIndexRow(const IDecodedImage &source, const std::vector<uint8_t> &row, int32_t nSourceY, bool bAlpha,
                      uint8_t *pOut, int32_t nTransIndex)
{
    uint64_t nKeyed = 0;
    const size_t nStep = bAlpha ? 2 : 1;
    for (size_t x = 0; x < row.size(); ++x) {
        pOut[x * nStep] = row[x];
        if (bAlpha)
            pOut[x * nStep + 1] = source.AlphaGet(static_cast<int32_t>(x), nSourceY);
        else if (row[x] == nTransIndex)
            ++nKeyed;
    }
    return nKeyed;
}

// One row of blue, green, red triples as GetColorRow gave them.
uint64_t CopyColorRow(const IDecodedImage &source, const uint8_t *pBgr, int32_t nSourceY, bool bAlpha,
                      PixelColor transColor, uint8_t *pOut, int32_t nWidth)
{
    uint64_t nKeyed = 0;
    for (int32_t x = 0; x < nWidth; ++x, pBgr += 3, pOut += 4) {
        pOut[0] = pBgr[0];
        pOut[1] = pBgr[1];
        pOut[2] = pBgr[2];
        if (bAlpha) {
            pOut[3] = source.AlphaGet(x, nSourceY);
            continue;
        }
        bool bKeyed = pBgr[2] == transColor.nRed && pBgr[1] == transColor.nGreen && pBgr[0] == transColor.nBlue;
        pOut[3] = bKeyed ? 0 : 255;
        nKeyed += bKeyed ? 1 : 0;
    }
    return nKeyed;
}

// One row read a pixel at a time, for images that hand out no rows.
uint64_t CopyPixelRow(const IDecodedImage &source, int32_t nSourceY, const ImageRecord &image, uint8_t *pOut)
{
    bool bAlpha = (image.m_dwFlags & kImageAlpha) != 0;
    bool bPalette = image.IsPaletteImage();
    uint32_t nBytesPerPixel = image.GetBytesPerPixel();
    int32_t nTransIndex = source.GetTransIndex();
    PixelColor transColor = source.GetTransColor();
    uint64_t nKeyed = 0;
    for (int32_t x = 0; x < image.m_wWidth; ++x, pOut += nBytesPerPixel) {
        if (bPalette) {
            pOut[0] = source.GetPixelIndex(x, nSourceY);
            if (bAlpha)
                pOut[1] = source.AlphaGet(x, nSourceY);
            else if (pOut[0] == nTransIndex)
                ++nKeyed;
            continue;
        }
        PixelColor color = source.GetPixelColor(x, nSourceY);
        pOut[0] = color.nBlue;
        pOut[1] = color.nGreen;
        pOut[2] = color.nRed;
        if (bAlpha) {
            pOut[3] = source.AlphaGet(x, nSourceY);
        } else {
            bool bKeyed = color == transColor;
            pOut[3] = bKeyed ? 0 : 255;
            nKeyed += bKeyed ? 1 : 0;
        }
    }
    return nKeyed;
}

// Appends one frame top-down to the block; answers how many pixels were
// transparent by key. Each row is made in a small buffer and copied once,
// so the block (a screen-sized cloth is megabytes) is written once.
uint64_t CopyFrame(const IDecodedImage &source, ImageRecord &image)
{
    bool bAlpha = (image.m_dwFlags & kImageAlpha) != 0;
    bool bPalette = image.IsPaletteImage();
    int32_t nWidth = image.m_wWidth;
    int32_t nHeight = image.m_wHeight;
    int32_t nTransIndex = source.GetTransIndex();
    PixelColor transColor = source.GetTransColor();
    uint64_t nKeyed = 0;
    std::vector<uint8_t> row(bPalette ? static_cast<size_t>(nWidth) : 0);
    std::vector<uint8_t> out(static_cast<size_t>(nWidth) * image.GetBytesPerPixel());
    for (int32_t y = 0; y < nHeight; ++y) {
        int32_t nSourceY = nHeight - 1 - y;
        const uint8_t *pBgr = bPalette ? nullptr : source.GetColorRow(nSourceY, static_cast<uint32_t>(nWidth));
        if (bPalette && source.ReadIndexRow(nSourceY, row.data(), static_cast<uint32_t>(nWidth)))
            nKeyed += CopyIndexRow(source, row, nSourceY, bAlpha, out.data(), nTransIndex);
        else if (pBgr != nullptr)
            nKeyed += CopyColorRow(source, pBgr, nSourceY, bAlpha, transColor, out.data(), nWidth);
        else
            nKeyed += CopyPixelRow(source, nSourceY, image, out.data());
        image.m_pixels.insert(image.m_pixels.end(), out.begin(), out.end());
    }
    return nKeyed;
}

bool CopyFrames(const IDecodedImage &decoded, ImageRecord &image)
{
    uint64_t nKeyed = 0;
    for (uint32_t f = 0; f < image.m_wFrameCount; ++f) {
        // A decode that keeps every frame delivers the last frame as the
        // image itself, so frame 0 comes from the frame list too; only a
        // decoder without a list entry for it falls back to the image.
        std::unique_ptr<IDecodedImage> pFrame = decoded.GetFrame(static_cast<int32_t>(f));
        if (f > 0) {
            if (pFrame == nullptr)
                return false;
            image.m_frameDelays[f] = pFrame->GetFrameDelay() * 10;
        }
        nKeyed += CopyFrame(pFrame != nullptr ? *pFrame : decoded, image);
    }
    if ((image.m_dwFlags & kImageAlpha) == 0 && nKeyed == 0)
        image.m_dwFlags &= ~uint32_t {kImageKeyed};
    return true;
}

// The frames of an animation are held together to the pixels one picture
// may have and to the codec layer's count of kept frames: the first ones
// that fit are kept (one at least), and the log says how many the file had.
int32_t KeepFramesWithinBudget(const IDecodedImage &decoded, int32_t nFrames, std::string_view name)
{
    const int32_t nKept = static_cast<int32_t>(
        GetFramesWithinBudget(decoded.GetWidth(), decoded.GetHeight(), static_cast<uint64_t>(nFrames)));
    const int64_t nInFile = int64_t {nFrames} + std::max(decoded.GetDroppedFrames(), 0);
    if (nInFile > nKept) {
        static const std::string s_format = platform::Gbk(u8"图片%s有%lld帧,超出像素预算,只保留前%d帧");
        const std::string strName(name);
        WriteGameLog(s_format.c_str(), strName.c_str(), static_cast<long long>(nInFile), nKept);
    }
    return nKept;
}

bool ConvertDecodedImage(std::span<const uint8_t> bytes, uint32_t dwType, std::unique_ptr<IDecodedImage> pDecoded,
                         ImageRecord &image, std::string_view name)
{
    uint32_t nWidth = pDecoded->GetWidth();
    uint32_t nHeight = pDecoded->GetHeight();
    int32_t nFrames = pDecoded->GetNumFrames();
    if (nWidth > kMaxImageDimension || nHeight > kMaxImageDimension || nFrames < 0 ||
        static_cast<uint32_t>(nFrames) > kMaxImageDimension)
        return false;
    nFrames = KeepFramesWithinBudget(*pDecoded, nFrames, name);
    image.m_dwFlags = kImageKeyed | (pDecoded->AlphaIsValid() ? uint32_t {kImageAlpha} : 0);
    image.m_wWidth = static_cast<uint16_t>(nWidth);
    image.m_wHeight = static_cast<uint16_t>(nHeight);
    image.m_wFrameCount = static_cast<uint16_t>(std::max(nFrames, 1));
    if (nFrames > 0)
        image.m_dwFlags |= kImageFrameDelays;

    uint32_t nEntries = pDecoded->GetPaletteSize() / 4;
    bool bPalette = nEntries > 0 && nEntries <= 256;
    if (bPalette)
        SetPaletteAndKey(*pDecoded, dwType, nEntries, image);
    else
        SetTrueColorKey(*pDecoded, dwType, image);
    if (!AllocatePixels(image, image.GetBytesPerPixel()))
        return false;

    if (image.m_wFrameCount >= 2) {
        image.m_frameDelays.assign(image.m_wFrameCount, kFirstFrameDelayMs);
        pDecoded = DecodeWithCodecLayer(bytes, dwType, true, image.m_wFrameCount - 1);
        if (pDecoded == nullptr)
            return false;
    }
    return CopyFrames(*pDecoded, image);
}

}  // namespace

void SetImageDecoder(ImageDecodeFunction decoder)
{
    InstalledDecoder() = std::move(decoder);
}

uint32_t GetImageTypeForExtension(std::string_view ext)
{
    for (const ExtensionType &entry : kExtensionTypes) {
        if (entry.ext == ext)
            return entry.dwType;
    }
    return 0;
}

bool DecodeImageFile(std::string path, std::string_view ext, ImageRecord &image)
{
    // Read through a mapping where the file maps; whatever does not (gone,
    // empty, not a plain file) takes the reading path with its log line.
    std::replace(path.begin(), path.end(), '/', '\\');
    platform::MappedFile mapped;
    if (!path.empty() && mapped.Open(platform::ResolvePath(path)))
        return DecodeImageMemory(mapped.Bytes(), ext, image, path);
    std::optional<FileBytes> bytes = LoadWholeFile(path);
    if (!bytes)
        return false;
    return DecodeImageMemory(bytes->span(), ext, image, path);
}

bool DecodeImageMemory(std::span<const uint8_t> bytes, std::string_view ext, ImageRecord &image,
                       std::string_view name)
{
    uint32_t dwType = GetImageTypeForExtension(ext);
    if (dwType == 0)
        return false;
    std::unique_ptr<IDecodedImage> pDecoded = DecodeWithCodecLayer(bytes, dwType, false, 0);
    if (pDecoded == nullptr)
        return false;
    ImageRecord converted;
    converted.m_dwResourceId = image.m_dwResourceId;
    converted.m_dwColorKey = image.m_dwColorKey;
    if (!ConvertDecodedImage(bytes, dwType, std::move(pDecoded), converted, name))
        return false;
    image = std::move(converted);
    return true;
}

}  // namespace engine
