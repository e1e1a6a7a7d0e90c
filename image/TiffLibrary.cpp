#include "image/TiffLibrary.h"

#include <cassert>

#include "image/LazyLibrary.h"

namespace {

LazyLibrary g_tiffLibrary(kTiffLibraryName);
TiffLibrary g_tiffTable;

}  // namespace

bool TiffLibrary::Resolve(void *hLibrary)
{
    bool bComplete = true;
#define MJ_TIFF_RESOLVE(name) bComplete = ResolveLibraryFunction(hLibrary, #name, name) && bComplete;
    MJ_TIFF_FUNCTIONS(MJ_TIFF_RESOLVE)
#undef MJ_TIFF_RESOLVE
    return bComplete;
}

const TiffLibrary *TiffLibrary::Load()
{
    const bool bLoaded = g_tiffLibrary.Load([](void *hLibrary) { return g_tiffTable.Resolve(hLibrary); });
    return bLoaded ? &g_tiffTable : nullptr;
}

const TiffLibrary &TiffLibrary::Get()
{
    assert(Load() != nullptr);
    return g_tiffTable;
}

void TiffLibrary::UseLibraryName(const char *pszName)
{
    g_tiffLibrary.UseName(pszName);
}
