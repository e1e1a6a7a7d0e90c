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

#include <cassert>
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

// One table member per function of a table's list: the function's own type.
#define MJ_LIBRARY_FUNCTION_MEMBER(name) decltype(&::name) name = nullptr;
// One lookup per function of the list, inside Table::Resolve(void *hLibrary)
// after "bool bComplete = true;".
#define MJ_RESOLVE_LIBRARY_FUNCTION(name) bComplete = ResolveLibraryFunction(hLibrary, #name, name) && bComplete;

// The process's one table of a library's functions, filled at the first
// Load. Table derives from LazyFunctionTable<Table>, names the library's
// file in kLibraryName and fills its members in Resolve(void *hLibrary),
// answering whether every function was found.
template <class Table>
class LazyFunctionTable {
public:
    // The table, loading the library on the first call (thread-safe); null
    // when the library or one of its functions is missing.
    static const Table *Load()
    {
        State &state = GetState();
        const bool bLoaded = state.library.Load([&state](void *hLibrary) { return state.table.Resolve(hLibrary); });
        return bLoaded ? &state.table : nullptr;
    }
    // The loaded table; only after a Load that answered a table.
    static const Table &Get()
    {
        assert(Load() != nullptr);
        return GetState().table;
    }
    // Another file name for the library, before the first Load.
    static void UseLibraryName(const char *pszName) { GetState().library.UseName(pszName); }

private:
    struct State {
        LazyLibrary library{Table::kLibraryName};
        Table table;
    };
    static State &GetState()
    {
        static State s_state;
        return s_state;
    }
};
