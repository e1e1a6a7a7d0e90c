/*
 * Looks up the listed OpenJPEG functions in an opened library.
 */
#include "image/OpenJpegLibrary.h"

bool OpenJpegLibrary::Resolve(void *hLibrary)
{
    bool bComplete = true;
    MJ_OPENJPEG_FUNCTIONS(MJ_RESOLVE_LIBRARY_FUNCTION)
    return bComplete;
}
