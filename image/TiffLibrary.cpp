/*
 * Applies the resolve macro to each function in MJ_TIFF_FUNCTIONS.
 */
#include "image/TiffLibrary.h"

bool TiffLibrary::Resolve(void *hLibrary)
{
    bool bComplete = true;
    MJ_TIFF_FUNCTIONS(MJ_RESOLVE_LIBRARY_FUNCTION)
    return bComplete;
}
