#pragma once
// libtiff reading from (or writing to) a PixFile: the client procedures of a
// TIFFClientOpen handle. The TIFF starts where the file stood when the
// source was made, and its offsets count from there. The source and its
// file stay the caller's and must outlive the handle; closing the handle
// leaves the file open. Positions beyond PixFile's 32-bit range cannot be
// reached and are reported to libtiff as failed seeks. Opening loads
// libtiff (TiffLibrary) and fails when it is missing.
#include <tiffio.h>

#include <algorithm>

#include "image/PixFile.h"

// How libtiff's own error and warning texts are handled for one handle.
enum class TiffMessages {
    Default,  // libtiff's default handlers (stderr)
    Silent,   // dropped: trying formats in turn makes every other file "Not a TIFF file"
};

struct TiffCxSource {
    explicit TiffCxSource(PixFile *pSourceFile)
        : pFile(pSourceFile), nBase(pSourceFile != nullptr ? std::max(pSourceFile->Tell(), 0) : 0)
    {
    }
    PixFile *pFile;
    int32_t nBase;
};

TIFF *TIFFOpenCxFile(TiffCxSource *pSource, const char *szName, const char *szMode,
                     TiffMessages eMessages = TiffMessages::Default);
TIFF *TIFFOpenCxFileNamed(TiffCxSource *pSource, const char *szMode, TiffMessages eMessages = TiffMessages::Default);

tmsize_t TiffReadProc(thandle_t hFile, void *pBuffer, tmsize_t nSize);
tmsize_t TiffWriteProc(thandle_t hFile, void *pBuffer, tmsize_t nSize);
// The handle is a TiffCxSource. Returns the new position, or (toff_t)-1
// when the seek fails. Origin 0 (SEEK_SET) returns the offset asked for,
// the others the position PixFile::Tell gives, both counted from the base.
toff_t TiffSeekProc(thandle_t hFile, toff_t nOffset, int nOrigin);
toff_t TiffSizeProc(thandle_t hFile);
