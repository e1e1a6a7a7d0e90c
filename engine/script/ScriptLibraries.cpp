// The base library (always on), the creation library and the resource
// library. Arguments are the caller's value stack; a step that returns
// results replaces the stack with them.
#include "engine/script/ScriptHost.h"

#include "engine/core/EngineClock.h"
#include "engine/core/EntityFactory.h"
#include "engine/core/GameBase.h"
#include "engine/core/PlaneEntity.h"
#include "engine/resource/EngineLog.h"
#include "engine/resource/ResourceManager.h"
#include "engine/script/ScriptLibraryTable.h"

namespace engine {

namespace {

// Scripts park new entities here until they place them.
constexpr int32_t kParkedPosition = -100000;
// The layer used when a script names none: the fourth value of 创建平面 and the third of 创建图片 replace
// it.
constexpr int32_t kDefaultScriptLayer = 4;

// Keeps the bits of the signed value, so a script's -1 arrives as 0xFFFFFFFF. The steps here check
// the value count before they ask for an index.
uint32_t ArgumentInt(const ScriptRecord &caller, size_t nIndex)
{
    return static_cast<uint32_t>(caller.ValueAt(nIndex).ToInt());
}

}  // namespace

// Several names may share one step. A name missing from the table comes back as
// kScriptNoSuchFunction without touching the caller, so the search can go on elsewhere.
uint32_t ScriptHost::CallBaseLibrary(ScriptRecord *pCaller)
{
    // Static, so the names are converted on the first call and the same table serves each later
    // one.
    static const ScriptLibrary library = MakeScriptLibrary({
        {u8"等待", &ScriptHost::CallWait},
        {u8"WAIT", &ScriptHost::CallWait},
        {u8"红黄绿", &ScriptHost::CallColor},
        {u8"颜色", &ScriptHost::CallColor},
        {u8"RGB", &ScriptHost::CallColor},
        {u8"触发脚本", &ScriptHost::CallRunScript},
        {u8"RUNSCRIPT", &ScriptHost::CallRunScript},
        {u8"获取当前屏幕大小", &ScriptHost::CallScreenSize},
        {u8"时间戳", &ScriptHost::CallTimeStamp},
        {u8"播放音效", &ScriptHost::CallPlayEffect},
    });
    return CallLibrary(*this, library, pCaller);
}

uint32_t ScriptHost::CallCreationLibrary(ScriptRecord *pCaller)
{
    // A new step needs a line here and a ScriptHost member taking the caller's record and
    // returning a status.
    static const ScriptLibrary library = MakeScriptLibrary({
        {u8"创建平面", &ScriptHost::CallCreatePlane},
        {u8"创建图片", &ScriptHost::CallCreateImage},
    });
    return CallLibrary(*this, library, pCaller);
}

uint32_t ScriptHost::CallResourceLibrary(ScriptRecord *pCaller)
{
    // Both steps act on the engine and push no result, so the caller's values stay as they were.
    static const ScriptLibrary library = MakeScriptLibrary({
        {u8"设置资源目录", &ScriptHost::CallSetResourceDirectory},
        {u8"动态加载", &ScriptHost::CallLoadImages},
    });
    return CallLibrary(*this, library, pCaller);
}

// The instance stops after this call; the resume message runs it on with the
// statement after the call.
uint32_t ScriptHost::CallWait(ScriptRecord *pCaller)
{
    if (pCaller->GetValueCount() < 1)
        return ReportCallFailure(pCaller, kCallMissingArgument);
    // A negative delay counts as none: -5 is queued as 0, where the bare cast would turn it into a
    // wait of weeks.
    int32_t nDelay = std::max(pCaller->ValueAt(0).ToInt(), 0);
    // The message must be queued before the instance is reported as waiting. If nothing can
    // deliver it, the call fails at once, since an instance left waiting would not be resumed by
    // it.
    if (!m_link.QueueHostMessageAfter(static_cast<uint32_t>(nDelay), kMessageResume, pCaller->GetRunId()))
        return ReportCallFailure(pCaller, kCallFailed);
    return kScriptWaiting;
}

// Packs three values into one number, the first in the lowest byte. 255, 128, 0 gives 255 + 128 *
// 256 = 33023, or 0x0080FF. Only the low 8 bits of each value count, so 300 acts as 44.
uint32_t ScriptHost::CallColor(ScriptRecord *pCaller)
{
    if (pCaller->GetValueCount() < 3)
        return ReportCallFailure(pCaller, kCallMissingArgument);
    uint32_t dwColor = (ArgumentInt(*pCaller, 0) & 0xFF) | (ArgumentInt(*pCaller, 1) & 0xFF) << 8 |
                       (ArgumentInt(*pCaller, 2) & 0xFF) << 16;
    // The arguments go first, so that the colour is the only value left for the script to bind.
    pCaller->ClearValues();
    pCaller->PushValue(ScriptValue::FromUnsigned(dwColor));
    return kScriptContinue;
}

// The started instance runs on its own; whether it even exists is only
// shown to the user.
uint32_t ScriptHost::CallRunScript(ScriptRecord *pCaller)
{
    if (pCaller->GetValueCount() < 1)
        return ReportCallFailure(pCaller, kCallMissingArgument);
    // The name and the argument text are copies, so the started script does not depend on the
    // caller's stack.
    std::string name = pCaller->ValueAt(0).Text();
    std::string arguments;
    // The values after the name are joined into one comma-separated list: the values a, 1, 2 start
    // script a with "1,2", and a name alone passes an empty list.
    for (size_t i = 1; i < pCaller->GetValueCount(); ++i) {
        if (i > 1)
            arguments += ',';
        arguments += pCaller->ValueAt(i).Text();
    }
    StartScript(name, arguments);
    return kScriptContinue;
}

// Takes no arguments and leaves two results, the width at index 0 and the height at index 1.
// Whatever the caller had on its stack is dropped, but only once an engine is known to be there.
uint32_t ScriptHost::CallScreenSize(ScriptRecord *pCaller)
{
    if (m_pEngine == nullptr)
        return ReportCallFailure(pCaller, kCallFailed);
    pCaller->ClearValues();
    pCaller->PushValue(ScriptValue::FromInt(m_pEngine->GetScreenWidth()));
    pCaller->PushValue(ScriptValue::FromInt(m_pEngine->GetScreenHeight()));
    return kScriptContinue;
}

// Writes one log text made of the engine time, a colon and the first value. It needs no engine,
// and the caller's values stay in place.
uint32_t ScriptHost::CallTimeStamp(ScriptRecord *pCaller)
{
    if (pCaller->GetValueCount() < 1)
        return ReportCallFailure(pCaller, kCallMissingArgument);
    // The script's text is written as it stands, never read as a format.
    WriteGameLogText(FormatScriptInt(static_cast<int32_t>(GetLastEngineTime())) + ":" +
                     pCaller->ValueAt(0).Text());
    return kScriptContinue;
}

// The first value names the effect file. The missing argument is tested before the missing engine,
// so a call lacking both fails with code 1.
uint32_t ScriptHost::CallPlayEffect(ScriptRecord *pCaller)
{
    if (pCaller->GetValueCount() < 1)
        return ReportCallFailure(pCaller, kCallMissingArgument);
    if (m_pEngine == nullptr)
        return ReportCallFailure(pCaller, kCallFailed);
    m_pEngine->GetGameCore().GetSoundPlayer().PlayEffectFile(pCaller->ValueAt(0).Text());
    return kScriptContinue;
}

// Sizes the canvas refuses (below 1, or more bytes than any picture the
// engine draws) have no meaning; a script's bogus size must not reach the
// allocation.
uint32_t ScriptHost::CallCreatePlane(ScriptRecord *pCaller)
{
    size_t nCount = pCaller->GetValueCount();
    if (nCount < 2)
        return ReportCallFailure(pCaller, kCallMissingArgument);
    if (m_pEngine == nullptr)
        return ReportCallFailure(pCaller, kCallFailed);
    // The third and fourth values are optional: a call with only width and height gets no back
    // colour and the default layer.
    uint32_t dwKey = nCount >= 3 ? ArgumentInt(*pCaller, 2) : kNoBackColor;
    int32_t nLayer = nCount >= 4 ? pCaller->ValueAt(3).ToInt() : kDefaultScriptLayer;
    GameEntity *pEntity = m_pEngine->CreatePlaneEntityUnnamed(nLayer, kParkedPosition, kParkedPosition,
                                                              pCaller->ValueAt(0).ToInt(), pCaller->ValueAt(1).ToInt(),
                                                              dwKey);
    if (pEntity == nullptr)
        return ReportCallFailure(pCaller, kCallFailed);
    // The canvas is tested before the layer, so a plane with both a refused size and a missing
    // layer reports the bad argument, code 20. The entity exists by now, which is why both
    // failures go through DropCreatedEntity.
    if (!PlaneEntity(*pEntity).HasCanvas())
        return DropCreatedEntity(pCaller, *pEntity, kCallBadArgument);
    if (!pEntity->IsAttached())
        return DropCreatedEntity(pCaller, *pEntity, kCallFailed);
    // The script gets the id, not a pointer. Later calls look the entity up by it.
    pCaller->ClearValues();
    pCaller->PushValue(ScriptValue::FromUnsigned(pEntity->GetId()));
    return kScriptContinue;
}

// A layer the renderer does not have would leave an entity nothing draws or
// finds: it is deleted again and the call fails.
uint32_t ScriptHost::DropCreatedEntity(ScriptRecord *pCaller, GameEntity &entity, uint32_t nCode)
{
    // The reference must not be used once the entity is deleted, here or in the calling step.
    m_pEngine->GetGameCore().DeleteEntity(entity.GetId());
    return ReportCallFailure(pCaller, nCode);
}

// Values are the image name, then optionally the frame (0 by default) and the layer. The result is
// the new entity's id, as with a plane.
uint32_t ScriptHost::CallCreateImage(ScriptRecord *pCaller)
{
    size_t nCount = pCaller->GetValueCount();
    if (nCount < 1)
        return ReportCallFailure(pCaller, kCallMissingArgument);
    if (m_pEngine == nullptr)
        return ReportCallFailure(pCaller, kCallFailed);
    uint32_t dwFrame = nCount >= 2 ? ArgumentInt(*pCaller, 1) : 0;
    int32_t nLayer = nCount >= 3 ? pCaller->ValueAt(2).ToInt() : kDefaultScriptLayer;
    // The frame lookup supplies both the resource id and the source rectangle, so the entity shows
    // just that frame of the picture.
    ImageRef ref = m_pEngine->GetFrameRefByName(pCaller->ValueAt(0).Text(), dwFrame);
    GameEntity *pEntity = CreateImageEntityEx(m_pEngine->GetGameCore(), nLayer, kParkedPosition, kParkedPosition,
                                              ref.dwResourceId, ref.nSourceX, ref.nSourceY, ref.nWidth, ref.nHeight,
                                              0, "", kNoBackColor);
    if (pEntity == nullptr)
        return ReportCallFailure(pCaller, kCallFailed);
    // Not attached means that the layer did not take the entity. It is removed before the failure
    // is reported, so no id reaches the script.
    if (!pEntity->IsAttached())
        return DropCreatedEntity(pCaller, *pEntity, kCallFailed);
    pCaller->ClearValues();
    pCaller->PushValue(ScriptValue::FromUnsigned(pEntity->GetId()));
    return kScriptContinue;
}

uint32_t ScriptHost::CallSetResourceDirectory(ScriptRecord *pCaller)
{
    if (pCaller->GetValueCount() < 1)
        return ReportCallFailure(pCaller, kCallMissingArgument);
    if (m_pEngine == nullptr)
        return ReportCallFailure(pCaller, kCallFailed);
    // The directory is kept by the engine and not by the calling script, so it is not undone when
    // this instance ends.
    m_pEngine->SetResourceSubdir(pCaller->ValueAt(0).Text());
    return kScriptContinue;
}

uint32_t ScriptHost::CallLoadImages(ScriptRecord *pCaller)
{
    if (pCaller->GetValueCount() < 1)
        return ReportCallFailure(pCaller, kCallMissingArgument);
    if (m_pEngine == nullptr)
        return ReportCallFailure(pCaller, kCallFailed);
    // Each value is an image name of its own, so a call with three values registers three images,
    // in the order given.
    for (size_t i = 0; i < pCaller->GetValueCount(); ++i)
        m_pEngine->RegisterImage(pCaller->ValueAt(i).Text(), std::nullopt, 0, kRegisterInResourceDirectory);
    return kScriptContinue;
}

}  // namespace engine
