#pragma once
// What the facade asks of its script host: the libraries to enable, the
// engine they act on, starting a script by name and the figures the system
// statistics show. The host in engine/script implements it; the facade makes
// one through NewGameScriptHost unless a game makes its own. It is a core
// object (registered with the core, owner of a control) and the loader the
// registry compiles ".script" resources into. UI thread only.
#include "engine/core/CoreObject.h"
#include "engine/resource/ScriptLoader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class GameBase;

// Status codes of a script step, a run and every function call.
enum ScriptStatus : uint32_t {
    kScriptEnded = 10000,
    kScriptContinue = 10500,
    kScriptWaiting = 11000,
    kScriptCallRequested = 12000,
    kScriptFailed = 13000,
    kScriptSuspend = 14000,
    kScriptNoSuchFunction = 15000,
};

class IScriptHost : public CoreObject, public IScriptLoader {
public:
    // The engine the libraries act on (not owned); null for none.
    virtual void SetEngine(GameBase *pEngine) = 0;
    virtual void EnableCreationLibrary() = 0;
    virtual void EnableEntityLibrary() = 0;
    virtual void EnableResourceLibrary() = 0;

    // A ScriptStatus, or the run id of a script that waits.
    virtual uint32_t StartScript(const std::string &name, std::string_view arguments) = 0;

    virtual uint32_t GetLoadedScriptCount() const = 0;
    virtual uint32_t GetRunningScriptCount() const = 0;
};

// The game's script host over the facade; defined beside the host.
std::unique_ptr<IScriptHost> NewGameScriptHost(GameBase &game);

}  // namespace engine
