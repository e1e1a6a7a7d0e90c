#pragma once
// The engine's script interpreter: keeps the scripts loaded from script
// resources, runs instances of them statement by statement, resolves the
// calls they make (built-in libraries, a derived host's own functions, then
// other loaded scripts), suspends and resumes instances that wait, and shows
// every failure as a popup text. Engine thread only.
//
// Messages that resume or start an instance carry its run id, never a
// pointer: a run id is never reused, so a message for an instance that has
// ended or failed in the meantime finds nothing and is dropped.
//
// The built-in libraries act on the engine the host is given (SetEngine);
// without one, those that need it fail with code 10.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/CoreObject.h"
#include "engine/resource/ScriptLoader.h"
#include "engine/script/ScriptCompiler.h"
#include "engine/script/ScriptRecord.h"
#include "engine/script/ScriptValue.h"

namespace engine {

class GameBase;
class GameEntity;

// What the host needs of the engine around it.
class ScriptHostLink {
public:
    virtual ~ScriptHostLink() = default;
    // Shows a text in the engine's markup as a popup on the game screen.
    virtual void ShowPopupText(const std::string &text) = 0;
    // Queues a message for the host's own control; it comes back through
    // ScriptHost::HandleMessage from the engine's message pump.
    virtual void QueueHostMessage(uint32_t nCommand, uint32_t nRunId) = 0;
    // The same message once nDelayMs have passed on the engine clock; false
    // when nothing can deliver it later.
    virtual bool QueueHostMessageAfter(uint32_t /*nDelayMs*/, uint32_t /*nCommand*/, uint32_t /*nRunId*/)
    {
        return false;
    }
};

class ScriptHost : public IScriptHost {
public:
    // Engine messages addressed to the host's control.
    static constexpr uint32_t kMessageResume = 131;
    static constexpr uint32_t kMessageStartParallel = 132;
    // Library bits; the base library is always on.
    static constexpr uint8_t kLibraryCreation = 1;
    static constexpr uint8_t kLibraryEntity = 2;
    static constexpr uint8_t kLibraryResource = 4;
    // Runs nested through calls between scripts (and a script starting
    // itself without a wait) stop here instead of exhausting the stack.
    static constexpr uint32_t kMaxRunDepth = 64;
    // Statements one run may carry out, calls and resumed callers included,
    // before it stops: a loop without a wait would otherwise hold the engine
    // thread for good. Scripts that mean to go on wait between their rounds.
    static constexpr uint32_t kDefaultStepLimit = 1000000;
    // A statement also costs one step per this many text bytes it copies, so
    // that a loop growing a text pays for its copies and no run holds the
    // engine thread for more than about a second, whatever it does.
    static constexpr uint32_t kCopiedBytesPerStep = 256;
    // Instances started and not ended, waiting ones included: scripts that
    // start two of themselves each would otherwise grow without bound.
    static constexpr size_t kMaxRunningScripts = 1024;
    // Positions in compiled text are 32-bit; no real script comes near this.
    static constexpr size_t kMaxCompiledBytes = 16u << 20;

    // Failure codes of a built-in call (ReportCallFailure).
    static constexpr uint32_t kCallMissingArgument = 1;
    static constexpr uint32_t kCallFailed = 10;
    static constexpr uint32_t kCallBadArgument = 20;
    static constexpr uint32_t kCallInterrupted = 30;
    static constexpr uint32_t kAnyEntityType = 0xFFFFFFFF;

    explicit ScriptHost(ScriptHostLink &link) : m_link(link) {}
    // The host owns this link.
    explicit ScriptHost(std::unique_ptr<ScriptHostLink> pLink) : m_link(*pLink), m_pOwnedLink(std::move(pLink)) {}
    ~ScriptHost() override = default;
    ScriptHost(const ScriptHost &) = delete;
    ScriptHost &operator=(const ScriptHost &) = delete;

    // Leaves the registry that loads scripts into this host.
    void Uninit() override;

    // Number of blocks read (duplicates included), or -1 when a block fails
    // to compile or has no valid header; blocks read before stay loaded.
    int LoadScripts(std::string_view text) override;
    CompileResult CompileScript(std::string_view block);

    uint32_t StartScript(const std::string &name, std::string_view arguments) override;
    virtual uint32_t RunScript(ScriptRecord *pRecord);
    virtual uint32_t CallFunction(ScriptRecord *pCaller);
    // The base library, then each enabled library; 15000 when none knows
    // the called name.
    virtual uint32_t CallBuiltin(ScriptRecord *pCaller);
    uint32_t CallBaseLibrary(ScriptRecord *pCaller);
    uint32_t CallCreationLibrary(ScriptRecord *pCaller);
    uint32_t CallResourceLibrary(ScriptRecord *pCaller);
    uint32_t CallEntityLibrary(ScriptRecord *pCaller);
    virtual uint32_t CallOwnFunction(ScriptRecord *pCaller);
    virtual void ReportError(const std::string &text);
    virtual uint32_t ReportCallFailure(ScriptRecord *pCaller, uint32_t nCode);

    // 0: consumed; 1: not a message of the host.
    int HandleMessage(uint32_t nCommand, uint32_t nRunId);
    // From the host's control: nonzero when consumed.
    uint32_t HandleMessage(const EngineMessage &message) override;

    // The engine the libraries act on (not owned); null for none.
    void SetEngine(GameBase *pEngine) override { m_pEngine = pEngine; }
    GameBase *GetEngine() const { return m_pEngine; }

    void EnableCreationLibrary() override { m_nLibraryMask |= kLibraryCreation; }
    void EnableEntityLibrary() override { m_nLibraryMask |= kLibraryEntity; }
    void EnableResourceLibrary() override { m_nLibraryMask |= kLibraryResource; }
    uint8_t GetLibraryMask() const { return m_nLibraryMask; }

    uint32_t GetLoadedScriptCount() const override { return static_cast<uint32_t>(m_mapLoaded.size()); }
    uint32_t GetRunningScriptCount() const override { return static_cast<uint32_t>(m_mapRunning.size()); }
    const ScriptRecord *FindLoadedScript(const std::string &name) const;
    std::vector<std::string> GetLoadedScriptNames() const;
    ScriptRecord *FindRunningScript(uint32_t nRunId);
    ScriptVariables &GetGlobals() { return m_mapGlobals; }
    uint32_t NextRunId() { return ++m_nRunIdCounter; }
    void SetStepLimit(uint32_t nLimit) { m_nStepLimit = nLimit; }
    // Steps the last outermost run left unused.
    uint32_t GetStepsLeft() const { return m_nStepsLeft; }

private:
    // Null, with the failure shown, when kMaxRunningScripts are running.
    ScriptRecord *CreateInstance(const ScriptRecord &templ);
    void RemoveInstance(uint32_t nRunId);
    uint32_t FailInstance(uint32_t nRunId);
    uint32_t EndInstance(uint32_t nRunId);
    uint32_t StepUntilBlocked(uint32_t nRunId);
    void ChargeCopiedBytes();

    // Library steps (ScriptLibraries.cpp, ScriptEntityLibrary.cpp).
    uint32_t CallWait(ScriptRecord *pCaller);
    uint32_t CallColor(ScriptRecord *pCaller);
    uint32_t CallRunScript(ScriptRecord *pCaller);
    uint32_t CallScreenSize(ScriptRecord *pCaller);
    uint32_t CallTimeStamp(ScriptRecord *pCaller);
    uint32_t CallPlayEffect(ScriptRecord *pCaller);
    uint32_t CallCreatePlane(ScriptRecord *pCaller);
    uint32_t CallCreateImage(ScriptRecord *pCaller);
    uint32_t DropCreatedEntity(ScriptRecord *pCaller, GameEntity &entity, uint32_t nCode);
    uint32_t CallSetResourceDirectory(ScriptRecord *pCaller);
    uint32_t CallLoadImages(ScriptRecord *pCaller);
    uint32_t CallOperateEntity(ScriptRecord *pCaller);
    uint32_t CallReadEntity(ScriptRecord *pCaller);
    uint32_t CallLinkEntity(ScriptRecord *pCaller);
    uint32_t CallUnlinkEntity(ScriptRecord *pCaller);
    uint32_t CallDrawOnPlane(ScriptRecord *pCaller);
    uint32_t CallOperateImage(ScriptRecord *pCaller);
    uint32_t CallOperatePlane(ScriptRecord *pCaller);
    void PlayImageFrames(const ScriptRecord &caller, GameEntity &entity);
    // The entity whose id is the caller's value at nIndex; null without one
    // or without an engine.
    GameEntity *FindEntityValue(const ScriptRecord &caller, size_t nIndex) const;
    // The entity named by the first of at least two arguments, of the given
    // type unless kAnyEntityType; null when the failure is reported, its
    // status then in nStatus.
    GameEntity *FindTargetEntity(ScriptRecord *pCaller, uint32_t dwType, uint32_t &nStatus);

    ScriptHostLink &m_link;
    std::unique_ptr<ScriptHostLink> m_pOwnedLink;
    GameBase *m_pEngine = nullptr;
    uint8_t m_nLibraryMask = 0;
    uint32_t m_nRunIdCounter = 0;
    uint32_t m_nRunDepth = 0;
    uint32_t m_nStepLimit = kDefaultStepLimit;
    uint32_t m_nStepsLeft = 0;  // of the outermost run in progress
    std::map<std::string, ScriptRecord> m_mapLoaded;
    std::map<uint32_t, std::unique_ptr<ScriptRecord>> m_mapRunning;  // by run id, so in start order
    ScriptVariables m_mapGlobals;
    ScriptCompiler m_compiler;
};

}  // namespace engine
