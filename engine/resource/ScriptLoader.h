#pragma once
// The part of the script host the registry loads ".script" resources into.
#include <string_view>

namespace engine {

class IScriptLoader {
public:
    virtual ~IScriptLoader() = default;
    // Compiles the scripts of a GBK text; answers how many were loaded, or
    // -1 when the text could not be loaded.
    virtual int LoadScripts(std::string_view gbkText) = 0;
};

}  // namespace engine
