#pragma once
// libtiff's functions as the TIFF decoder calls them, from the library
// opened at the first TIFF decode (LazyLibrary). Only libtiff's header is
// taken at build time.
#include <tiffio.h>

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
    X(TIFFRGBAImageOK)                      \
    X(TIFFRGBAImageBegin)                   \
    X(TIFFRGBAImageGet)                     \
    X(TIFFRGBAImageEnd)

class TiffLibrary {
public:
#define MJ_TIFF_MEMBER(name) decltype(&::name) name = nullptr;
    MJ_TIFF_FUNCTIONS(MJ_TIFF_MEMBER)
#undef MJ_TIFF_MEMBER

    // The table, loading the library on the first call (thread-safe); null
    // when the library or one of its functions is missing.
    static const TiffLibrary *Load();
    // The loaded table; only after a Load that answered a table.
    static const TiffLibrary &Get();
    // Another file name for the library, before the first Load.
    static void UseLibraryName(const char *pszName);

private:
    bool Resolve(void *hLibrary);
};

inline const TiffLibrary &GetTiffLibrary()
{
    return TiffLibrary::Get();
}
