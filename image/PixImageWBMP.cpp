#include "image/PixImageWBMP.h"

#include <algorithm>

namespace {

// No dimension of a picture the layer can hold is larger; a bigger value
// is kept at this size and refused by Create.
constexpr uint64_t kMaxFieldValue = 0x7FFFFFFF;

bool WbmpAtEnd(PixFile *pFile)
{
    if (pFile->Eof())
        return true;
    const int32_t nSize = pFile->Size();
    return nSize >= 0 && pFile->Tell() >= nSize;
}

}  // namespace

bool PixImageWBMP::ReadMultiByte(PixFile *pFile, uint64_t &value)
{
    value = 0;
    for (;;) {
        const int nByte = pFile->GetC();
        if (nByte < 0)
            return false;
        value = std::min(kMaxFieldValue, (value << 7) | static_cast<uint64_t>(nByte & 0x7F));
        if ((nByte & 0x80) == 0)
            return true;
    }
}

bool PixImageWBMP::Decode(PixFile *pFile)
{
    if (pFile == nullptr)
        return false;
    uint64_t fields[4] = {};  // type, fixed header, width, height
    for (uint64_t &field : fields) {
        if (!ReadMultiByte(pFile, field))
            break;
    }
    if (WbmpAtEnd(pFile)) {
        SetLastError("Not a WBMP", PixErrorKind::Truncated);
        return false;
    }
    if (fields[0] != 0) {
        SetLastError("Unsupported WBMP type", PixErrorKind::Unsupported);
        return false;
    }
    const uint64_t nWidth = fields[2];
    const uint64_t nHeight = fields[3];
    if (nWidth == 0 || nHeight == 0) {
        SetLastError("Corrupted WBMP", PixErrorKind::Corrupt);
        return false;
    }
    if (!CheckPixelBudget(nWidth, nHeight))
        return false;
    const uint64_t nLineBytes = (nWidth + 7) / 8;
    const bool bCreatable = IsCreatable(static_cast<uint32_t>(nWidth), static_cast<uint32_t>(nHeight), 1);
    if (bCreatable && !IsPictureBacked(nLineBytes * nHeight, pFile->GetBytesLeft())) {
        SetLastError("Corrupted WBMP", PixErrorKind::Truncated);
        return false;
    }
    if (Create(static_cast<uint32_t>(nWidth), static_cast<uint32_t>(nHeight), 1, PixType::Wbmp) == nullptr) {
        SetLastError("WBMP Create failed");  // the kind Create gave stays
        return false;
    }
    SetGrayPalette();
    // Rows stop with the file's bytes: a header of a few bytes may declare
    // tens of millions of rows.
    for (uint32_t y = 0; y < GetHeight(); ++y) {
        const size_t nRead = pFile->Read(GetBits(GetHeight() - 1 - y), 1, static_cast<size_t>(nLineBytes));
        m_info.dwDecodedRows += nRead > 0 ? 1 : 0;
        if (nRead < nLineBytes)
            break;
    }
    return true;
}
