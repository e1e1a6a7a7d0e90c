/*
 * Lets libtiff read and write a PixFile through client callbacks. TIFFOpenCxFile passes the
 * TiffCxSource as libtiff's opaque handle, and the read, write, seek and size procedures cast it
 * back to reach the file. Seek and size convert between libtiff's offsets and the file's own
 * positions, while reads and writes continue wherever the file stands.
 */
#include "image/TiffCxFile.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "image/PixTypes.h"
#include "image/TiffLibrary.h"

namespace {

constexpr toff_t kSeekFailed = static_cast<toff_t>(-1);

TiffCxSource *SourceOf(thandle_t hFile)
{
    return static_cast<TiffCxSource *>(hFile);
}

PixFile *FileOf(thandle_t hFile)
{
    return SourceOf(hFile)->pFile;
}

int TiffCloseProc(thandle_t)
{
    return 0;
}

// Returning 0 says the file cannot be mapped, so libtiff uses the read and seek procedures
// instead.
int TiffMapProc(thandle_t, void **, toff_t *)
{
    return 0;
}

void TiffUnmapProc(thandle_t, void *, toff_t) {}

// A nonzero return tells libtiff the message is handled, so its global handlers are not called as
// well.
int DropMessage(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

}  // namespace

tmsize_t TiffReadProc(thandle_t hFile, void *pBuffer, tmsize_t nSize)
{
    // tmsize_t is signed: a negative size cast to size_t would become a huge count.
    if (nSize <= 0)
        return 0;
    return static_cast<tmsize_t>(FileOf(hFile)->Read(pBuffer, 1, static_cast<size_t>(nSize)));
}

tmsize_t TiffWriteProc(thandle_t hFile, void *pBuffer, tmsize_t nSize)
{
    if (nSize <= 0)
        return 0;
    return static_cast<tmsize_t>(FileOf(hFile)->Write(pBuffer, 1, static_cast<size_t>(nSize)));
}

toff_t TiffSeekProc(thandle_t hFile, toff_t nOffset, int nOrigin)
{
    // libtiff passes negative relative offsets as their two's complement in
    // the unsigned toff_t: read it back as signed, then ask whether the
    // result fits PixFile's 32-bit positions.
    const TiffCxSource *pSource = SourceOf(hFile);
    int64_t nSigned = static_cast<int64_t>(nOffset);
    if (nOffset == kSeekFailed)
        return kSeekFailed;
    if (nOrigin == SEEK_SET) {
        if (nSigned < 0)
            return kSeekFailed;
        // With nBase 100, offset 8 seeks to file position 108, yet the caller gets 8 back.
        nSigned += pSource->nBase;
    }
    if (nSigned < INT32_MIN || nSigned > INT32_MAX)
        return kSeekFailed;
    if (!pSource->pFile->Seek(static_cast<int32_t>(nSigned), nOrigin))
        return kSeekFailed;
    if (nOrigin == SEEK_SET)
        return nOffset;
    const int32_t nPosition = pSource->pFile->Tell();
    // A relative seek can land before the TIFF's start, which no offset can express: with nBase
    // 100, position 130 returns 30 and position 90 fails.
    return nPosition < pSource->nBase ? kSeekFailed : static_cast<toff_t>(nPosition - pSource->nBase);
}

toff_t TiffSizeProc(thandle_t hFile)
{
    const TiffCxSource *pSource = SourceOf(hFile);
    const int32_t nSize = pSource->pFile->Size();
    // Without this check a file that ends before the base would wrap to a huge unsigned size.
    return nSize < pSource->nBase ? 0 : static_cast<toff_t>(nSize - pSource->nBase);
}

TIFF *TIFFOpenCxFile(TiffCxSource *pSource, const char *szName, const char *szMode, TiffMessages eMessages)
{
    const TiffLibrary *pLibrary = TiffLibrary::Load();
    if (pSource == nullptr || pSource->pFile == nullptr || pLibrary == nullptr)
        return nullptr;
    const TiffLibrary &tiff = *pLibrary;
    TIFFOpenOptions *pOptions = tiff.TIFFOpenOptionsAlloc();
    if (pOptions == nullptr)
        return nullptr;
    // No single block libtiff allocates for a page may exceed a page of the
    // pixel budget at its widest samples (four of 32 bits); a forged strip
    // size fails early.
    constexpr uint64_t kMostBlockBytes = kMaxDecodedPixels * 4 * 4;
    tiff.TIFFOpenOptionsSetMaxSingleMemAlloc(pOptions, static_cast<tmsize_t>(kMostBlockBytes));
    if (eMessages == TiffMessages::Silent) {
        tiff.TIFFOpenOptionsSetErrorHandlerExtR(pOptions, DropMessage, nullptr);
        tiff.TIFFOpenOptionsSetWarningHandlerExtR(pOptions, DropMessage, nullptr);
    }
    TIFF *pTiff = tiff.TIFFClientOpenExt(szName, szMode, static_cast<thandle_t>(pSource), TiffReadProc,
                                         TiffWriteProc, TiffSeekProc, TiffCloseProc, TiffSizeProc, TiffMapProc,
                                         TiffUnmapProc, pOptions);
    // The handle does not need the options after the open call, so they are freed whether it
    // succeeded or not.
    tiff.TIFFOpenOptionsFree(pOptions);
    return pTiff;
}

TIFF *TIFFOpenCxFileNamed(TiffCxSource *pSource, const char *szMode, TiffMessages eMessages)
{
    return TIFFOpenCxFile(pSource, "TIFF IMAGE", szMode, eMessages);
}
