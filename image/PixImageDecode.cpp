// The decode dispatch: one table of decoders, tried by type id or, for id
// 0, in table order.
#include <climits>

#include "image/PixDecoderTable.h"
#include "image/PixImageBMP.h"
#include "image/PixImageGIF.h"
#include "image/PixImageICO.h"
#include "image/PixImageJAS.h"
#include "image/PixImageJPG.h"
#include "image/PixImagePNG.h"
#include "image/PixImageTGA.h"
#include "image/PixImageTIF.h"
#include "image/PixImageWBMP.h"
#include "image/PixMemFile.h"

namespace {

constexpr const char *kUnknownFormat = "Decode: Unknown or wrong format";

// In detection order: BMP, JPEG, ICO, GIF, PNG, TIFF, TGA, WBMP, JPEG 2000
// (JP2 is tried once, with id 0; JPC is never tried separately).
constexpr PixDecoderEntry kDecoders[] = {
    {PixType::Bmp, &RunDecoder<PixImageBMP>, PixFailure::Text, true},
    {PixType::Jpeg, &RunDecoder<PixImageJPG>, PixFailure::Text, true},
    {PixType::Ico, &RunDecoder<PixImageICO>, PixFailure::TextAndFrameCount, true},
    {PixType::Gif, &RunDecoder<PixImageGIF>, PixFailure::TextAndFrameCount, true},
    {PixType::Png, &RunDecoder<PixImagePNG>, PixFailure::Text, true},
    {PixType::Tiff, &RunDecoder<PixImageTIF>, PixFailure::TextAndFrameCount, true},
    {PixType::Tga, &RunDecoder<PixImageTGA>, PixFailure::Text, true},
    {PixType::Wbmp, &RunDecoder<PixImageWBMP>, PixFailure::Text, true},
    {PixType::Jp2, &RunDecoder<PixImageJAS>, PixFailure::Text, true},
    {PixType::Jpc, &RunDecoder<PixImageJAS>, PixFailure::Text, false},
};

const PixDecoderEntry *FindDecoder(uint32_t dwType)
{
    for (const PixDecoderEntry &entry : kDecoders) {
        if (entry.dwType == dwType)
            return &entry;
    }
    return nullptr;
}

PixReport ReportFor(PixFailure eFailure)
{
    return eFailure == PixFailure::TextAndFrameCount ? PixReport::TextAndFrameCount : PixReport::Text;
}

}  // namespace

bool FinishDecode(PixImage &target, PixImage &decoder, bool bDecoded, PixReport eReport)
{
    // Each decoder checks the budget before it makes its picture; a picture
    // past it here is a decoder that forgot, and never reaches the caller.
    if (bDecoded && decoder.IsValid() && !decoder.CheckPixelBudget(decoder.GetWidth(), decoder.GetHeight()))
        bDecoded = false;
    if (bDecoded && decoder.IsValid() && target.Transfer(decoder, true)) {
        target.SetLastErrorKind(PixErrorKind::None);
        return true;
    }
    if (eReport == PixReport::Discard)
        return false;
    PixErrorKind eKind = decoder.GetLastErrorKind();
    if (eKind == PixErrorKind::None)
        eKind = PixErrorKind::Corrupt;  // success claimed without a picture
    target.SetLastError(decoder.GetLastError(), eKind);
    if (eReport == PixReport::TextAndFrameCount)
        target.SetNumFrames(decoder.GetNumFrames());
    return false;
}

int PixImage::GetTypeIndex(uint32_t dwType)
{
    switch (dwType) {
    case PixType::Bmp:
    case PixType::Gif:
    case PixType::Jpeg:
    case PixType::Png:
    case PixType::Ico:
    case PixType::Tiff:
    case PixType::Tga:
        return static_cast<int>(dwType);
    case PixType::Wbmp: return 8;
    case PixType::Jp2: return 9;
    case PixType::Jpc: return 10;
    default: return 0;
    }
}

bool PixImage::Decode(PixFile *pFile, uint32_t dwType)
{
    // The kind and the rows decoded describe this decode only; every
    // failure below sets a kind, and each decoder counts its own rows from
    // the info it copies from here.
    SetLastErrorKind(PixErrorKind::None);
    m_info.dwDecodedRows = 0;
    m_info.nDroppedFrames = 0;
    if (pFile == nullptr) {
        // Nothing to read at all.
        SetLastError("null file handler", PixErrorKind::Truncated);
        return false;
    }
    if (dwType != PixType::Unknown) {
        const PixDecoderEntry *pEntry = FindDecoder(dwType);
        if (pEntry != nullptr)
            return pEntry->pfnRun(*this, pFile, dwType, ReportFor(pEntry->eFailure));
        SetLastError(kUnknownFormat, PixErrorKind::Unsupported);
        return false;
    }
    const int32_t nStart = pFile->Tell();
    for (const PixDecoderEntry &entry : kDecoders) {
        if (!entry.bDetect)
            continue;
        pFile->Seek(nStart, PixFile::SeekSet);
        if (entry.pfnRun(*this, pFile, PixType::Unknown, PixReport::Discard))
            return true;
    }
    pFile->Seek(nStart, PixFile::SeekSet);
    SetLastError(kUnknownFormat, PixErrorKind::Unsupported);
    return false;
}

bool PixImage::Decode(const uint8_t *pBuffer, size_t nSize, uint32_t dwType)
{
    // Positions are 32-bit: a larger buffer cannot be addressed.
    if (nSize > INT32_MAX) {
        SetLastError(kUnknownFormat, PixErrorKind::TooLarge);
        return false;
    }
    PixMemFile file(pBuffer, static_cast<uint32_t>(nSize));
    return Decode(&file, dwType);
}
