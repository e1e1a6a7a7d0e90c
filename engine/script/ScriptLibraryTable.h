#pragma once
// The name tables of the built-in libraries: each name, converted to GBK once,
// with the host step that carries it out. Scripts compare names byte for byte.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/script/ScriptRecord.h"
#include "platform/GbkText.h"

namespace engine {

class ScriptHost;
class ScriptRecord;

using ScriptLibraryCall = uint32_t (ScriptHost::*)(ScriptRecord *);

struct ScriptLibraryEntry {
    std::string strName;
    ScriptLibraryCall pfnCall = nullptr;
};

using ScriptLibrary = std::vector<ScriptLibraryEntry>;

inline ScriptLibrary MakeScriptLibrary(std::initializer_list<std::pair<std::u8string_view, ScriptLibraryCall>> entries)
{
    ScriptLibrary library;
    for (const auto &[name, pfnCall] : entries)
        library.push_back({platform::Gbk(name), pfnCall});
    return library;
}

// The step of the caller's called name; 15000 when the library lacks it.
inline uint32_t CallLibrary(ScriptHost &host, const ScriptLibrary &library, ScriptRecord *pCaller)
{
    for (const ScriptLibraryEntry &entry : library) {
        if (entry.strName == pCaller->GetCalledName())
            return (host.*entry.pfnCall)(pCaller);
    }
    return kScriptNoSuchFunction;
}

// A word of a sub-command list with the number it stands for.
struct ScriptWordValue {
    std::string strWord;
    uint32_t nValue = 0;
};

inline std::vector<ScriptWordValue> MakeWordValues(std::initializer_list<std::pair<std::u8string_view, uint32_t>> words)
{
    std::vector<ScriptWordValue> table;
    for (const auto &[word, nValue] : words)
        table.push_back({platform::Gbk(word), nValue});
    return table;
}

inline const ScriptWordValue *FindWordValue(const std::vector<ScriptWordValue> &table, std::string_view word)
{
    for (const ScriptWordValue &entry : table) {
        if (entry.strWord == word)
            return &entry;
    }
    return nullptr;
}

}  // namespace engine
