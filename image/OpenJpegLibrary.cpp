#include "image/OpenJpegLibrary.h"

#include <cassert>

#include "image/LazyLibrary.h"

namespace {

LazyLibrary g_openJpegLibrary(kOpenJpegLibraryName);
OpenJpegLibrary g_openJpegTable;

}  // namespace

bool OpenJpegLibrary::Resolve(void *hLibrary)
{
    bool bComplete = true;
#define MJ_OPENJPEG_RESOLVE(name) bComplete = ResolveLibraryFunction(hLibrary, #name, name) && bComplete;
    MJ_OPENJPEG_FUNCTIONS(MJ_OPENJPEG_RESOLVE)
#undef MJ_OPENJPEG_RESOLVE
    return bComplete;
}

const OpenJpegLibrary *OpenJpegLibrary::Load()
{
    const bool bLoaded = g_openJpegLibrary.Load([](void *hLibrary) { return g_openJpegTable.Resolve(hLibrary); });
    return bLoaded ? &g_openJpegTable : nullptr;
}

const OpenJpegLibrary &OpenJpegLibrary::Get()
{
    assert(Load() != nullptr);
    return g_openJpegTable;
}

void OpenJpegLibrary::UseLibraryName(const char *pszName)
{
    g_openJpegLibrary.UseName(pszName);
}
