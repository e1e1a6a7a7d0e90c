/*
 * Loads scripts as templates and runs copies of them as instances, which m_mapRunning owns and
 * finds by run id. RunScript steps an instance until it ends, fails or blocks, and CallFunction
 * answers the calls it makes, running a called script as a nested child whose values EndInstance
 * hands back to the parent. A blocked instance stays in the map until HandleMessage or the end of
 * its child runs it again. Nested runs draw on one step budget, set by the outermost RunScript.
 */
#include "engine/script/ScriptHost.h"

#include <algorithm>

#include "engine/core/GameCore.h"
#include "engine/resource/EngineLog.h"
#include "engine/resource/ResourceManager.h"
#include "engine/script/ScriptReading.h"
#include "engine/script/ScriptWords.h"

namespace engine {

// Returns the number of blocks read, or -1 at the first one that fails; templates stored before
// that stay loaded.
int ScriptHost::LoadScripts(std::string_view text)
{
    int32_t nCount = 0;
    size_t nOffset = 0;
    std::string block;
    while (ExtractBlock(text, nOffset, block)) {
        ++nCount;
        CompileResult compiled = CompileScript(StripComments(block));
        if (!compiled.bOk || compiled.strText.size() > kMaxCompiledBytes)
            return -1;
        ScriptRecord templ;
        templ.SetSource(std::move(compiled.strText), &m_mapGlobals);
        if (!templ.ParseHeader()) {
            ReportError(templ.GetErrorText());
            return -1;
        }
        // Copied out first, because templ itself is moved in the next call.
        std::string name = templ.GetName();
        // The first script of a name wins; a later one with the same name is counted but not
        // stored.
        m_mapLoaded.try_emplace(std::move(name), std::move(templ));
    }
    return nCount;
}

CompileResult ScriptHost::CompileScript(std::string_view block)
{
    CompileResult result = m_compiler.CompileScript(block);
    for (const std::string &report : result.vecReports)
        ReportError(report);
    return result;
}

uint32_t ScriptHost::StartScript(const std::string &name, std::string_view arguments)
{
    auto it = m_mapLoaded.find(name);
    if (it == m_mapLoaded.end()) {
        ReportError(FormatScriptText(GetScriptWords().msgScriptMissing, {name}));
        return kScriptFailed;
    }
    ScriptRecord *pRecord = CreateInstance(it->second);
    if (pRecord == nullptr)
        return kScriptFailed;
    // With no arguments the instance keeps the values it copied from the template; otherwise they
    // are replaced, not added to.
    if (!arguments.empty()) {
        pRecord->ClearValues();
        pRecord->PushList(arguments);
    }
    return RunScript(pRecord);
}

uint32_t ScriptHost::RunScript(ScriptRecord *pRecord)
{
    if (pRecord == nullptr)
        return kScriptFailed;
    // Kept as a number because pRecord may be destroyed while the script runs.
    uint32_t nRunId = pRecord->GetRunId();
    // Calls to scripts and parents resumed by EndInstance both recurse through here, so this
    // bounds the native stack as well.
    if (m_nRunDepth >= kMaxRunDepth) {
        pRecord->SetErrorText(FormatScriptText(GetScriptWords().msgNestingTooDeep, {pRecord->GetName()}));
        return FailInstance(nRunId);
    }
    // Only the outermost run refills the budget, so a script can't gain steps by calling others.
    // The two results are discarded so that earlier copying and cutting is not put down to this
    // run.
    if (m_nRunDepth == 0) {
        m_nStepsLeft = m_nStepLimit;
        TakeScriptCopiedBytes();
        TakeScriptTextCut();
    }
    // Saved now because the instance may be gone when the log line is written; nested runs never
    // log and leave it empty.
    std::string name = m_nRunDepth == 0 ? pRecord->GetName() : std::string();
    ++m_nRunDepth;
    uint32_t nStatus = StepUntilBlocked(nRunId);
    --m_nRunDepth;
    // The depth is tested first, so a nested run leaves the cut flag for the outermost one to
    // take.
    if (m_nRunDepth == 0 && TakeScriptTextCut())
        WriteGameLog("script %s: a text was cut at %zu bytes", name.c_str(), ScriptValue::kMaxTextBytes);
    return nStatus;
}

void ScriptHost::ChargeCopiedBytes()
{
    // Whole steps only: a remainder below kCopiedBytesPerStep is not charged.
    uint64_t nSteps = TakeScriptCopiedBytes() / kCopiedBytesPerStep;
    // Capped at what is left, since the unsigned counter would otherwise wrap to a huge budget: a
    // charge of 500 with 30 left takes 30.
    m_nStepsLeft -= static_cast<uint32_t>(std::min<uint64_t>(nSteps, m_nStepsLeft));
}

// The record is looked up again after every call: what a call runs may end
// instances, and only the run id is sure to stay valid.
uint32_t ScriptHost::StepUntilBlocked(uint32_t nRunId)
{
    for (;;) {
        ScriptRecord *pRecord = FindRunningScript(nRunId);
        if (pRecord == nullptr)
            return kScriptFailed;
        if (m_nStepsLeft == 0) {
            pRecord->SetErrorText(FormatScriptText(GetScriptWords().msgRunTooLong, {pRecord->GetName()}));
            return FailInstance(nRunId);
        }
        --m_nStepsLeft;
        uint32_t nStatus = pRecord->Step();
        // This may bring the budget to 0, yet the status of this step is still handled; the run
        // fails only if another step is needed.
        ChargeCopiedBytes();
        switch (nStatus) {
        case kScriptFailed:
            return FailInstance(nRunId);
        case kScriptEnded:
            return EndInstance(nRunId);
        case kScriptWaiting:
        case kScriptSuspend:
            return nStatus;
        case kScriptCallRequested: {
            // pRecord must not be used after this call. Results other than waiting, suspend and
            // failed go round the loop again.
            uint32_t nCall = CallFunction(pRecord);
            ChargeCopiedBytes();
            if (nCall == kScriptWaiting || nCall == kScriptSuspend)
                return nCall;
            if (nCall == kScriptFailed)
                return FailInstance(nRunId);
            break;
        }
        default:
            break;
        }
    }
}

// A failed instance leaves the running list: nothing would ever run it again.
uint32_t ScriptHost::FailInstance(uint32_t nRunId)
{
    if (ScriptRecord *pRecord = FindRunningScript(nRunId)) {
        // The text is empty when the failure was already reported elsewhere, as for an unsupported
        // function, so no second popup appears.
        if (!pRecord->GetErrorText().empty())
            ReportError(pRecord->GetErrorText());
        RemoveInstance(nRunId);
    }
    return kScriptFailed;
}

uint32_t ScriptHost::EndInstance(uint32_t nRunId)
{
    ScriptRecord *pRecord = FindRunningScript(nRunId);
    if (pRecord == nullptr)
        return kScriptEnded;
    // Parent id 0 means no parent, as for scripts started directly or in parallel; their values
    // are dropped with them.
    ScriptRecord *pParent = pRecord->GetParentId() != 0 ? FindRunningScript(pRecord->GetParentId()) : nullptr;
    // Joined and split again: a returned value holding a comma arrives as two.
    if (pParent != nullptr)
        pParent->PushList(pRecord->JoinValues());
    // Destroys pRecord, so its values have to be handed over before this.
    RemoveInstance(nRunId);
    // True only if the child had blocked. Say 7 called 8 and 8 waited: when 8 ends later, 7 is run
    // from here. A child that ends at once finds 0, because its parent's own loop is still active
    // and goes on by itself.
    if (pParent != nullptr && pParent->GetAwaitedChild() == nRunId) {
        // Cleared before the run, as HandleMessage ignores resumes while this is set.
        pParent->SetAwaitedChild(0);
        RunScript(pParent);
    }
    return kScriptEnded;
}

// Built-in functions come first, then CallOwnFunction, then loaded scripts, so a script that
// shares a built-in's name is not reached by a call.
uint32_t ScriptHost::CallFunction(ScriptRecord *pCaller)
{
    uint32_t nStatus = CallBuiltin(pCaller);
    if (nStatus != kScriptNoSuchFunction)
        return nStatus;
    nStatus = CallOwnFunction(pCaller);
    if (nStatus != kScriptNoSuchFunction)
        return nStatus;
    auto it = m_mapLoaded.find(pCaller->GetCalledName());
    if (it == m_mapLoaded.end()) {
        ReportError(FormatScriptText(GetScriptWords().msgUnsupportedFunction,
                                     {pCaller->GetName(), pCaller->GetCalledName()}));
        return kScriptFailed;
    }
    ScriptRecord *pChild = CreateInstance(it->second);
    if (pChild == nullptr)
        return kScriptFailed;
    pChild->ClearValues();
    pChild->PushList(pCaller->JoinValues());
    // The arguments are used up; what the child returns is then pushed onto an empty list.
    pCaller->ClearValues();
    uint32_t nChildId = pChild->GetRunId();
    // A parallel child is only queued here and starts when its message arrives. It gets no parent,
    // so the caller goes on at once and receives no values from it.
    if (pCaller->GetParallelCount() > 0) {
        pCaller->SetParallelCount(pCaller->GetParallelCount() - 1);
        m_link.QueueHostMessage(kMessageStartParallel, nChildId);
        return kScriptContinue;
    }
    // Taken before the run, after which neither pointer can be relied on.
    uint32_t nCallerId = pCaller->GetRunId();
    pChild->SetParentId(nCallerId);
    uint32_t nChildStatus = RunScript(pChild);
    // A failure in the child also fails the caller, and so on up the chain of calls.
    if (nChildStatus == kScriptFailed)
        return kScriptFailed;
    if (nChildStatus == kScriptWaiting || nChildStatus == kScriptSuspend) {
        // The caller is looked up again by id and marked, so that EndInstance can tell which child
        // it waits for.
        if (ScriptRecord *pWaiting = FindRunningScript(nCallerId)) {
            pWaiting->SetAwaitedChild(nChildId);
            pWaiting->SetStatus(kScriptWaiting);
        }
        return kScriptWaiting;
    }
    return kScriptContinue;
}

// The base library is always asked; the others only if their bit is set in m_nLibraryMask. The
// first one that knows the function decides the status.
uint32_t ScriptHost::CallBuiltin(ScriptRecord *pCaller)
{
    uint32_t nStatus = CallBaseLibrary(pCaller);
    if (nStatus == kScriptNoSuchFunction && (m_nLibraryMask & kLibraryCreation) != 0)
        nStatus = CallCreationLibrary(pCaller);
    if (nStatus == kScriptNoSuchFunction && (m_nLibraryMask & kLibraryEntity) != 0)
        nStatus = CallEntityLibrary(pCaller);
    if (nStatus == kScriptNoSuchFunction && (m_nLibraryMask & kLibraryResource) != 0)
        nStatus = CallResourceLibrary(pCaller);
    return nStatus;
}

// Knows no function, which sends CallFunction on to the loaded scripts.
uint32_t ScriptHost::CallOwnFunction(ScriptRecord *) { return kScriptNoSuchFunction; }

void ScriptHost::ReportError(const std::string &text) { m_link.ShowPopupText(text); }

// Returns kScriptFailed for every code, so a caller can report and return in one statement.
uint32_t ScriptHost::ReportCallFailure(ScriptRecord *pCaller, uint32_t nCode)
{
    const ScriptWords &w = GetScriptWords();
    const std::string &name = pCaller->GetName();
    const std::string &called = pCaller->GetCalledName();
    std::string text;
    if (nCode == kCallMissingArgument)
        text = FormatScriptText(w.msgCallTooFewArguments, {name, called});
    else if (nCode == kCallFailed)
        text = FormatScriptText(w.msgCallFailed, {name, called});
    else if (nCode == kCallBadArgument)
        text = FormatScriptText(w.msgCallBadArgument, {name, called});
    else if (nCode == kCallInterrupted)
        text = FormatScriptText(w.msgCallInterrupted, {name});
    ReportError(text);
    return kScriptFailed;
}

// A resume for an instance that waits on a called script is not its own
// wait ending, and is dropped like one for an instance that is gone.
int ScriptHost::HandleMessage(uint32_t nCommand, uint32_t nRunId)
{
    // Here 1 means the command belongs to someone else and 0 that it was taken, even if no
    // instance was run.
    if (nCommand != kMessageResume && nCommand != kMessageStartParallel)
        return 1;
    ScriptRecord *pRecord = FindRunningScript(nRunId);
    if (pRecord != nullptr && pRecord->GetAwaitedChild() == 0)
        RunScript(pRecord);
    return 0;
}

// Run ids are 32-bit: a wider param is no run id, and cut short it could
// name another instance.
uint32_t ScriptHost::HandleMessage(const EngineMessage &message)
{
    if (message.param > UINT32_MAX)
        return message.dwCommand == kMessageResume || message.dwCommand == kMessageStartParallel ? 1 : 0;
    // The result is turned round: this overload gives 1 for a message it took and 0 for one it did
    // not.
    return HandleMessage(message.dwCommand, static_cast<uint32_t>(message.param)) == 0 ? 1 : 0;
}

void ScriptHost::Uninit()
{
    if (GameCore *pCore = GetCore()) {
        ResourceManager &resources = pCore->GetResources();
        // Unregisters only itself; if another host has been set since, that one stays.
        if (resources.GetScriptHost() == this)
            resources.SetScriptHost(nullptr);
    }
}

const ScriptRecord *ScriptHost::FindLoadedScript(const std::string &name) const
{
    auto it = m_mapLoaded.find(name);
    return it == m_mapLoaded.end() ? nullptr : &it->second;
}

std::vector<std::string> ScriptHost::GetLoadedScriptNames() const
{
    std::vector<std::string> names;
    for (const auto &[name, templ] : m_mapLoaded)
        names.push_back(name);
    return names;
}

// The map holds pointers to the records, so a result stays valid while other instances come and
// go, until its own is removed.
ScriptRecord *ScriptHost::FindRunningScript(uint32_t nRunId)
{
    auto it = m_mapRunning.find(nRunId);
    return it == m_mapRunning.end() ? nullptr : it->second.get();
}

ScriptRecord *ScriptHost::CreateInstance(const ScriptRecord &templ)
{
    if (m_mapRunning.size() >= kMaxRunningScripts) {
        ReportError(FormatScriptText(GetScriptWords().msgTooManyRunning, {templ.GetName()}));
        return nullptr;
    }
    auto pRecord = std::make_unique<ScriptRecord>(templ);
    // The call bookkeeping starts fresh instead of being copied from the template.
    pRecord->SetParallelCount(0);
    pRecord->SetParentId(0);
    pRecord->SetAwaitedChild(0);
    // The id must be unused, or emplace would destroy the new record and leave pResult dangling,
    // and not 0, which stands for no parent and no awaited child.
    pRecord->SetRunId(NextRunId());
    ScriptRecord *pResult = pRecord.get();
    m_mapRunning.emplace(pResult->GetRunId(), std::move(pRecord));
    return pResult;
}

void ScriptHost::RemoveInstance(uint32_t nRunId) { m_mapRunning.erase(nRunId); }

}  // namespace engine
