#pragma once
// A shared library the image layer opens with dlopen at its first use
// instead of being linked: the TIFF and JPEG 2000 decoders' libraries, with
// the codecs they pull in, add a dozen libraries to the program's start-up
// for pictures the table does not show then. Load opens the library and
// resolves its functions once, whichever thread asks first; every later
// call answers that first outcome, so a machine without the library tries
// once. The library is never closed: the tables that point into it are
// read for the rest of the process.
#include <dlfcn.h>

#include <mutex>

class LazyLibrary {
public:
    explicit LazyLibrary(const char *pszName) : m_pszName(pszName) {}
    LazyLibrary(const LazyLibrary &) = delete;
    LazyLibrary &operator=(const LazyLibrary &) = delete;

    // resolve(handle) fills the caller's function table and says whether
    // every function was found.
    template <class Resolve>
    bool Load(Resolve &&resolve)
    {
        std::call_once(m_once, [&] { m_bLoaded = Open(resolve); });
        return m_bLoaded;
    }
    // Another file name, before the first Load; tests name a missing file
    // to see the decoders fail without the library.
    void UseName(const char *pszName) { m_pszName = pszName; }

private:
    template <class Resolve>
    bool Open(Resolve &resolve)
    {
        void *hLibrary = dlopen(m_pszName, RTLD_NOW | RTLD_LOCAL);
        if (hLibrary == nullptr)
            return false;
        if (resolve(hLibrary))
            return true;
        dlclose(hLibrary);
        return false;
    }

    std::once_flag m_once;
    const char *m_pszName;
    bool m_bLoaded = false;
};

// One entry of a function table: false when the library lacks the name.
template <class Function>
bool ResolveLibraryFunction(void *hLibrary, const char *pszName, Function &pFunction)
{
    pFunction = reinterpret_cast<Function>(dlsym(hLibrary, pszName));
    return pFunction != nullptr;
}
