#pragma once
// Whether a shared library is already in this process, without loading it:
// the tests of libraries opened at their first use look before and after.
#include <dlfcn.h>

inline bool IsLibraryInProcess(const char *pszName)
{
    void *hLibrary = dlopen(pszName, RTLD_NOW | RTLD_NOLOAD);
    if (hLibrary == nullptr)
        return false;
    dlclose(hLibrary);
    return true;
}
