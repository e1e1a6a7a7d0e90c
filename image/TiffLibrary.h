#pragma once
// libtiff's functions as the TIFF decoder calls them, from the library
// opened at the first TIFF decode (LazyLibrary). Only libtiff's header is
// taken at build time.
#include <tiffio.h>

#include "image/LazyLibrary.h"

// The runtime name of the library the development package links to.
inline constexpr const char *kTiffLibraryName = "libtiff.so.6";

#define MJ_TIFF_FUNCTIONS(X)                \
    X(TIFFOpenOptionsAlloc)                 \
    X(TIFFOpenOptionsFree)                  \
    X(TIFFOpenOptionsSetMaxSingleMemAlloc)  \
    X(TIFFOpenOptionsSetErrorHandlerExtR)   \
    X(TIFFOpenOptionsSetWarningHandlerExtR) \
    X(TIFFClientOpenExt)                    \
    X(TIFFClose)                            \
    X(TIFFNumberOfDirectories)              \
    X(TIFFSetDirectory)                     \
    X(TIFFGetField)                         \
    X(TIFFGetFieldDefaulted)                \
    X(TIFFSetField)                         \
    X(TIFFIsTiled)                          \
    X(TIFFTileSize)                         \
    X(TIFFTileRowSize)                      \
    X(TIFFComputeStrip)                     \
    X(TIFFReadEncodedStrip)                 \
    X(TIFFReadScanline)                     \
    X(TIFFReadTile)                         \
    X(TIFFReadEncodedTile)                  \
    X(TIFFComputeTile)                      \
    X(TIFFGetStrileOffset)                  \
    X(TIFFGetStrileByteCount)               \
    X(TIFFRGBAImageOK)                      \
    X(TIFFRGBAImageBegin)                   \
    X(TIFFRGBAImageGet)                     \
    X(TIFFRGBAImageEnd)

class TiffLibrary : public LazyFunctionTable<TiffLibrary> {
public:
    static constexpr const char *kLibraryName = kTiffLibraryName;
    MJ_TIFF_FUNCTIONS(MJ_LIBRARY_FUNCTION_MEMBER)

private:
    friend class LazyFunctionTable<TiffLibrary>;
    bool Resolve(void *hLibrary);
};

inline const TiffLibrary &GetTiffLibrary()
{
    return TiffLibrary::Get();
}
