// The entity library: moves, shows, rotates, reads, links and deletes the
// engine's entities and switches the frames of image entities. Entities are
// named by id and looked up for every call. Sub-commands run in order; one
// that fails leaves the earlier ones in effect and skips the refresh.
#include "engine/script/ScriptHost.h"

#include "engine/core/GameBase.h"
#include "engine/core/ImageEntity.h"
#include "engine/core/PlaneEntity.h"
#include "engine/script/ScriptLibraryTable.h"

namespace engine {

namespace {

// These values travel as plain numbers: EntitySteps pairs them with script words,
// CountStepParameters sizes their parameters, and CallOperateEntity casts them back for
// ApplyEntityStep. A new step needs an entry in all three places.
enum EntityStep : uint32_t {
    kStepMoveTo, kStepMoveBy, kStepShow, kStepHide, kStepAlpha, kStepDepth, kStepChangeDepth, kStepAngle,
    kStepRotate, kStepRotateAbout, kStepSize, kStepResize, kStepDelete,
};

// Built on the first call and kept for the rest of the run, as are the other word tables here.
const std::vector<ScriptWordValue> &EntitySteps()
{
    static const std::vector<ScriptWordValue> table = MakeWordValues({
        {u8"坐标", kStepMoveTo},
        {u8"位移", kStepMoveBy},
        {u8"显示", kStepShow},
        {u8"隐藏", kStepHide},
        {u8"半透明", kStepAlpha},
        {u8"图层", kStepDepth},
        {u8"图层升降", kStepChangeDepth},
        {u8"角度", kStepAngle},
        {u8"旋转", kStepRotate},
        {u8"绕点旋转", kStepRotateAbout},
        {u8"宽高", kStepSize},
        {u8"放缩", kStepResize},
        {u8"删除", kStepDelete},
    });
    return table;
}

// The counts must cover the indexes ApplyEntityStep reads, since the walk checks only against this
// answer. The default of 2 serves the two moves and the two size steps; a step added to the enum
// but not here would also count as 2.
size_t CountStepParameters(uint32_t nStep)
{
    switch (nStep) {
    case kStepShow:
    case kStepHide:
    case kStepDelete:
        return 0;
    case kStepAlpha:
    case kStepDepth:
    case kStepChangeDepth:
    case kStepAngle:
    case kStepRotate:
        return 1;
    case kStepRotateAbout:
        return 3;
    default:
        return 2;
    }
}

// Parameters start at nFirst of the caller's values.
void ApplyEntityStep(GameEntity &entity, EntityStep eStep, const ScriptRecord &caller, size_t nFirst)
{
    // No bounds check is needed: WalkSubCommands has made sure that the step's parameters are
    // present before it calls the step.
    auto intAt = [&](size_t i) { return caller.ValueAt(nFirst + i).ToInt(); };
    auto doubleAt = [&](size_t i) { return caller.ValueAt(nFirst + i).ToDouble(); };
    switch (eStep) {
    case kStepMoveTo: entity.MoveTo(intAt(0), intAt(1)); break;
    case kStepMoveBy: entity.MoveBy(intAt(0), intAt(1)); break;
    case kStepShow: entity.Show(); break;
    case kStepHide: entity.Hide(); break;
    case kStepAlpha: entity.SetAlpha(doubleAt(0)); break;
    case kStepDepth: entity.SetDepth(intAt(0)); break;
    case kStepChangeDepth: entity.ChangeDepth(intAt(0)); break;
    case kStepAngle: entity.SetAngle(doubleAt(0)); break;
    case kStepRotate: entity.RotateBy(doubleAt(0)); break;
    case kStepRotateAbout: entity.RotateAbout(intAt(0), intAt(1), doubleAt(2)); break;
    case kStepSize: entity.SetSize(intAt(0), intAt(1)); break;
    case kStepResize: entity.ResizeBy(intAt(0), intAt(1)); break;
    // CallOperateEntity deals with deletion itself, because the walk has to stop once the entity
    // is gone.
    case kStepDelete: break;
    }
}

// Moves, depth, rotation, visibility, opacity and refresh follow the parent.
constexpr uint32_t kStandardLinkFlags = 0x1802E;

// One word may stand for several flags: the position word sets move, depth and rotate together.
// CallLinkEntity ORs the words it is given, so their order does not matter and a repeated word
// changes nothing.
const std::vector<ScriptWordValue> &LinkFlagWords()
{
    static const std::vector<ScriptWordValue> table = MakeWordValues({
        {u8"位置", kLinkMove | kLinkDepth | kLinkRotate},
        {u8"半透明", kLinkAlpha},
        {u8"显示", kLinkShow},
        {u8"放缩", kLinkSize},
        {u8"刷新", kLinkRefresh},
        {u8"删除", kLinkOwned},
        {u8"全部", 0x1C06F},
        {u8"标准", kStandardLinkFlags},
        {u8"记忆显示", kLinkHideRemembered},
    });
    return table;
}

// What a sub-command tells the walk besides a failure code.
constexpr uint32_t kWalkGoOn = 0;
constexpr uint32_t kWalkEnd = 0xFFFFFFFF;  // stop here; the call succeeded

// Walks the sub-commands from argument 1: a word of the table, then as many
// parameters as countParameters gives for it. step(value, index of its first
// parameter) answers kWalkGoOn, kWalkEnd or a failure code. The walk answers
// kWalkGoOn after the last word, kWalkEnd, or the failure code (a word not in
// the table 20, parameters missing 1).
template <class CountParameters, class Step>
uint32_t WalkSubCommands(const ScriptRecord &caller, const std::vector<ScriptWordValue> &table,
                         CountParameters countParameters, Step step)
{
    size_t nCount = caller.GetValueCount();
    // Value 0 is the entity's id, so the words start at 1. With the values id, move-to word, 10,
    // 20, show word, the first pass has i = 1 and hands the step index 2; i then becomes 1 + 1 + 2
    // = 4, the show word takes no parameters, and i = 5 ends the loop.
    for (size_t i = 1; i < nCount;) {
        const ScriptWordValue *pWord = FindWordValue(table, caller.ValueAt(i).Text());
        if (pWord == nullptr)
            return ScriptHost::kCallBadArgument;
        size_t nParameters = countParameters(pWord->nValue);
        // The subtraction cannot wrap, as i is below nCount. The check comes before the step, so a
        // sub-command that lacks parameters has no partial effect.
        if (nCount - (i + 1) < nParameters)
            return ScriptHost::kCallMissingArgument;
        uint32_t nResult = step(pWord->nValue, i + 1);
        if (nResult != kWalkGoOn)
            return nResult;
        // Skips the word and its parameters, so a parameter is not looked up as a word.
        i += 1 + nParameters;
    }
    return kWalkGoOn;
}

// Numbers for the plane's sub-commands, used by PlaneSteps, CountPlaneParameters and
// ApplyPlaneStep in the same way as the entity steps.
enum PlaneStep : uint32_t { kPlaneSize, kPlaneBackground, kPlaneMatte, kPlaneBorder, kPlaneText, kPlaneImage };

const std::vector<ScriptWordValue> &PlaneSteps()
{
    static const std::vector<ScriptWordValue> table = MakeWordValues({
        {u8"宽高", kPlaneSize},
        {u8"底色", kPlaneBackground},
        {u8"背景色", kPlaneMatte},
        {u8"边界色", kPlaneBorder},
        {u8"文字", kPlaneText},
        {u8"贴图", kPlaneImage},
    });
    return table;
}

// Size takes width and height; text takes x, y and the text; image takes x, y, the image's name
// and a frame number. The default of 1 serves the three colours.
size_t CountPlaneParameters(uint32_t nStep)
{
    switch (nStep) {
    case kPlaneSize: return 2;
    case kPlaneText: return 3;
    case kPlaneImage: return 4;
    default: return 1;
    }
}

// A canvas size the plane refuses has no meaning, like a word that is not a
// sub-command.
uint32_t ApplyPlaneStep(GameBase &engine, PlaneEntity &plane, uint32_t nStep, const ScriptRecord &caller,
                        size_t nFirst)
{
    auto intAt = [&](size_t k) { return caller.ValueAt(nFirst + k).ToInt(); };
    switch (nStep) {
    case kPlaneSize:
        if (!plane.ResizeCanvas(intAt(0), intAt(1)))
            return ScriptHost::kCallBadArgument;
        break;
    // Colours are read as signed integers and cast, so a script value of -1 arrives as 0xFFFFFFFF.
    case kPlaneBackground: plane.SetBackground(static_cast<uint32_t>(intAt(0))); break;
    case kPlaneMatte: plane.SetMatteColor(static_cast<uint32_t>(intAt(0))); break;
    case kPlaneBorder: plane.DrawBorder(static_cast<uint32_t>(intAt(0))); break;
    case kPlaneText: plane.DrawText(intAt(0), intAt(1), caller.ValueAt(nFirst + 2).Text()); break;
    // Stands for kPlaneImage, the one value of PlaneSteps without a case of its own. The name is
    // the third parameter and the frame the fourth, after the position.
    default: {
        ImageRef ref = engine.GetFrameRefByName(caller.ValueAt(nFirst + 2).Text(), static_cast<uint32_t>(intAt(3)));
        plane.DrawImage(intAt(0), intAt(1), ref, 0, 0, 0.0, 1.0, kNoBackColor);
        break;
    }
    }
    return kWalkGoOn;
}

// The child key is the only one that takes a parameter, the child's index. It is therefore read in
// CallReadEntity and not in ReadEntityKey.
enum EntityKey : uint32_t {
    kKeyCenter, kKeyLeft, kKeyRight, kKeyTop, kKeyBottom, kKeyWidth, kKeyHeight, kKeyShown, kKeyAlpha, kKeyDepth,
    kKeyAngle, kKeyParent, kKeyType, kKeyChild,
};

const std::vector<ScriptWordValue> &EntityKeys()
{
    static const std::vector<ScriptWordValue> table = MakeWordValues({
        {u8"坐标", kKeyCenter},
        {u8"左边", kKeyLeft},
        {u8"右边", kKeyRight},
        {u8"上边", kKeyTop},
        {u8"下边", kKeyBottom},
        {u8"宽度", kKeyWidth},
        {u8"高度", kKeyHeight},
        {u8"显示", kKeyShown},
        {u8"半透明", kKeyAlpha},
        {u8"图层", kKeyDepth},
        {u8"角度", kKeyAngle},
        {u8"老爸", kKeyParent},
        {u8"类型", kKeyType},
        {u8"儿子", kKeyChild},
    });
    return table;
}

// The values of every key but the child's, joined by ",".
std::string ReadEntityKey(const GameEntity &entity, EntityKey eKey)
{
    switch (eKey) {
    // One key gives two values here: an entity at x 120, y 80 reads as "120,80".
    case kKeyCenter: return FormatScriptInt(entity.GetX()) + "," + FormatScriptInt(entity.GetY());
    case kKeyLeft: return FormatScriptInt(entity.GetLeft());
    case kKeyRight: return FormatScriptInt(entity.GetRight());
    case kKeyTop: return FormatScriptInt(entity.GetTop());
    case kKeyBottom: return FormatScriptInt(entity.GetBottom());
    case kKeyWidth: return FormatScriptInt(entity.GetWidth());
    case kKeyHeight: return FormatScriptInt(entity.GetHeight());
    case kKeyShown: return entity.IsShown() != 0 ? "TRUE" : "FALSE";
    case kKeyAlpha: return FormatScriptDouble(entity.GetAlpha());
    case kKeyDepth: return FormatScriptInt(entity.GetDepth());
    case kKeyAngle: return FormatScriptDouble(entity.GetGeometry().dAngle);
    case kKeyParent: return FormatScriptInt(entity.GetParentId());
    case kKeyType: return FormatScriptInt(entity.GetType());
    // Falls through to the empty text; CallReadEntity answers this key before it would call here.
    case kKeyChild: break;
    }
    return std::string();
}

}  // namespace

// Maps the function names to their handlers and leaves the choice to CallLibrary. The handlers
// share one layout of the caller's values: value 0 is the id of the entity worked on (the parent
// when linking or unlinking), and the words and parameters follow it.
uint32_t ScriptHost::CallEntityLibrary(ScriptRecord *pCaller)
{
    static const ScriptLibrary library = MakeScriptLibrary({
        {u8"操作实体", &ScriptHost::CallOperateEntity},
        {u8"读取实体", &ScriptHost::CallReadEntity},
        {u8"绑定实体", &ScriptHost::CallLinkEntity},
        {u8"解除绑定", &ScriptHost::CallUnlinkEntity},
        {u8"贴图", &ScriptHost::CallDrawOnPlane},
        {u8"操作图片", &ScriptHost::CallOperateImage},
        {u8"操作平面", &ScriptHost::CallOperatePlane},
    });
    return CallLibrary(*this, library, pCaller);
}

// Answers none without an engine, so a handler that got an entity from here may use m_pEngine
// without testing it again.
GameEntity *ScriptHost::FindEntityValue(const ScriptRecord &caller, size_t nIndex) const
{
    if (m_pEngine == nullptr)
        return nullptr;
    return m_pEngine->GetEntity(static_cast<uint32_t>(caller.ValueAt(nIndex).ToInt()));
}

// Runs the sub-commands against one entity and refreshes it once after the last, so a call that
// moves, rotates and shows an entity costs a single refresh from here.
uint32_t ScriptHost::CallOperateEntity(ScriptRecord *pCaller)
{
    uint32_t nStatus = kScriptContinue;
    GameEntity *pEntity = FindTargetEntity(pCaller, kAnyEntityType, nStatus);
    if (pEntity == nullptr)
        return nStatus;
    auto step = [&](uint32_t nStep, size_t nFirst) {
        // pEntity must not be used once the entity is deleted. Ending the walk here leaves later
        // words unread and also keeps the call away from the refresh below.
        if (nStep == kStepDelete) {
            m_pEngine->GetGameCore().DeleteEntity(pEntity->GetId());
            return kWalkEnd;
        }
        ApplyEntityStep(*pEntity, static_cast<EntityStep>(nStep), *pCaller, nFirst);
        return kWalkGoOn;
    };
    uint32_t nResult = WalkSubCommands(*pCaller, EntitySteps(), CountStepParameters, step);
    // Must be tested before the failure check: kWalkEnd also differs from kWalkGoOn and would be
    // reported as a failure.
    if (nResult == kWalkEnd)
        return kScriptContinue;
    if (nResult != kWalkGoOn)
        return ReportCallFailure(pCaller, nResult);
    pEntity->Refresh();
    return kScriptContinue;
}

// Gathers the answers in a local text and replaces the caller's values with them only at the end.
// A key that fails therefore returns no partial list.
uint32_t ScriptHost::CallReadEntity(ScriptRecord *pCaller)
{
    uint32_t nStatus = kScriptContinue;
    GameEntity *pEntity = FindTargetEntity(pCaller, kAnyEntityType, nStatus);
    if (pEntity == nullptr)
        return nStatus;
    auto countParameters = [](uint32_t nKey) -> size_t { return nKey == kKeyChild ? 1 : 0; };
    std::string text;
    auto read = [&](uint32_t nKey, size_t nFirst) {
        std::string values;
        if (nKey == kKeyChild) {
            // A negative index reads as one far out of range.
            GameEntity *pChild = pEntity->GetChild(static_cast<uint32_t>(pCaller->ValueAt(nFirst).ToInt()));
            if (pChild == nullptr)
                return kCallFailed;
            values = FormatScriptInt(pChild->GetId());
        } else {
            values = ReadEntityKey(*pEntity, static_cast<EntityKey>(nKey));
        }
        // The comma goes in only between answers. Reading the centre and then the visibility of a
        // shown entity at 120, 80 gives "120,80,TRUE".
        if (!text.empty())
            text += ',';
        text += values;
        return kWalkGoOn;
    };
    uint32_t nResult = WalkSubCommands(*pCaller, EntityKeys(), countParameters, read);
    // The read step answers only kWalkGoOn or kCallFailed, so there is no kWalkEnd to tell apart
    // here.
    if (nResult != kWalkGoOn)
        return ReportCallFailure(pCaller, nResult);
    // The keys are read from these same values during the walk, so they can be cleared only after
    // it has finished.
    pCaller->ClearValues();
    pCaller->PushList(text);
    return kScriptContinue;
}

// A link the entities refuse (an entity to itself or to one of its
// ancestors, which would make every change recurse) fails the call.
uint32_t ScriptHost::CallLinkEntity(ScriptRecord *pCaller)
{
    size_t nCount = pCaller->GetValueCount();
    if (nCount < 2)
        return ReportCallFailure(pCaller, kCallMissingArgument);
    GameEntity *pParent = FindEntityValue(*pCaller, 0);
    GameEntity *pChild = FindEntityValue(*pCaller, 1);
    if (pParent == nullptr || pChild == nullptr)
        return ReportCallFailure(pCaller, kCallFailed);
    // The standard set applies only when no flag word is given. With words, the flags start from 0
    // and hold just what was named: the opacity word alone links opacity and not movement.
    uint32_t dwFlags = nCount == 2 ? kStandardLinkFlags : 0;
    // The words are all resolved before AddChild is called, so an unknown word fails the call
    // without making a link.
    for (size_t i = 2; i < nCount; ++i) {
        const ScriptWordValue *pWord = FindWordValue(LinkFlagWords(), pCaller->ValueAt(i).Text());
        if (pWord == nullptr)
            return ReportCallFailure(pCaller, kCallBadArgument);
        dwFlags |= pWord->nValue;
    }
    if (pParent->AddChild(pChild, dwFlags) == 0)
        return ReportCallFailure(pCaller, kCallFailed);
    return kScriptContinue;
}

// Takes a parent and one or more children. The ids go to the game core unresolved and what
// RemoveChild does with them is not looked at, so the call goes on to the last id and then
// succeeds.
uint32_t ScriptHost::CallUnlinkEntity(ScriptRecord *pCaller)
{
    size_t nCount = pCaller->GetValueCount();
    if (nCount < 2)
        return ReportCallFailure(pCaller, kCallMissingArgument);
    auto dwParentId = static_cast<uint32_t>(pCaller->ValueAt(0).ToInt());
    // The engine is tested here because this handler does not go through FindEntityValue.
    if (dwParentId == 0 || m_pEngine == nullptr)
        return ReportCallFailure(pCaller, kCallFailed);
    for (size_t i = 1; i < nCount; ++i)
        m_pEngine->GetGameCore().RemoveChild(dwParentId, static_cast<uint32_t>(pCaller->ValueAt(i).ToInt()));
    return kScriptContinue;
}

// The common opening of the handlers that work on one entity. It asks for the id and at least one
// more value, then for an entity of the wanted type; kAnyEntityType accepts them all. When it
// answers none, the failure is already reported and the caller must return nStatus; otherwise
// nStatus is left untouched.
GameEntity *ScriptHost::FindTargetEntity(ScriptRecord *pCaller, uint32_t dwType, uint32_t &nStatus)
{
    if (pCaller->GetValueCount() < 2) {
        nStatus = ReportCallFailure(pCaller, kCallMissingArgument);
        return nullptr;
    }
    GameEntity *pEntity = FindEntityValue(*pCaller, 0);
    if (pEntity == nullptr || (dwType != kAnyEntityType && pEntity->GetType() != dwType)) {
        nStatus = ReportCallFailure(pCaller, kCallFailed);
        return nullptr;
    }
    return pEntity;
}

uint32_t ScriptHost::CallDrawOnPlane(ScriptRecord *pCaller)
{
    size_t nCount = pCaller->GetValueCount();
    uint32_t nStatus = kScriptContinue;
    GameEntity *pEntity = FindTargetEntity(pCaller, kEntityPlane, nStatus);
    if (pEntity == nullptr)
        return nStatus;
    // nNeeded is the number of values the whole call must have, so coordinates count only as
    // complete pairs. With id, name, frame and x there are 4 values; x needs 5 and is taken as 0,
    // like y.
    auto intAt = [&](size_t i, size_t nNeeded) { return nCount >= nNeeded ? pCaller->ValueAt(i).ToInt() : 0; };
    ImageRef ref = m_pEngine->GetFrameRefByName(pCaller->ValueAt(1).Text(), static_cast<uint32_t>(intAt(2, 3)));
    // The PlaneEntity is a short-lived wrapper around the entity that was found.
    PlaneEntity(*pEntity).DrawImage(intAt(3, 5), intAt(4, 5), ref, intAt(5, 7), intAt(6, 7), 0.0, 1.0,
                                    kNoBackColor);
    return kScriptContinue;
}

// The sub-commands share one PlaneEntity over the found entity and take effect in order, so a
// resize applies before the drawing words that follow it.
uint32_t ScriptHost::CallOperatePlane(ScriptRecord *pCaller)
{
    uint32_t nStatus = kScriptContinue;
    GameEntity *pEntity = FindTargetEntity(pCaller, kEntityPlane, nStatus);
    if (pEntity == nullptr)
        return nStatus;
    PlaneEntity plane(*pEntity);
    auto step = [&](uint32_t nStep, size_t nFirst) {
        return ApplyPlaneStep(*m_pEngine, plane, nStep, *pCaller, nFirst);
    };
    uint32_t nResult = WalkSubCommands(*pCaller, PlaneSteps(), CountPlaneParameters, step);
    // ApplyPlaneStep does not answer kWalkEnd, so a result other than kWalkGoOn is a failure code.
    return nResult == kWalkGoOn ? kScriptContinue : ReportCallFailure(pCaller, nResult);
}

// Unlike the entity and plane handlers, this one takes a single sub-command per call: value 1 is
// the word and the values after it are its parameters, some of them optional.
uint32_t ScriptHost::CallOperateImage(ScriptRecord *pCaller)
{
    // The numbers are the cases of the switch below; 4, the play word, is handled by its default.
    static const std::vector<ScriptWordValue> steps = MakeWordValues({
        {u8"切帧", 0}, {u8"跳帧", 1}, {u8"载入", 2}, {u8"背景色", 3}, {u8"播放", 4},
    });
    size_t nCount = pCaller->GetValueCount();
    uint32_t nStatus = kScriptContinue;
    GameEntity *pEntity = FindTargetEntity(pCaller, kEntityImage, nStatus);
    if (pEntity == nullptr)
        return nStatus;
    const ScriptWordValue *pWord = FindWordValue(steps, pCaller->ValueAt(1).Text());
    // Not a word of this function: the host goes on to the other libraries
    // and the scripts, as for a name nobody knows.
    if (pWord == nullptr)
        return kScriptNoSuchFunction;
    ImageEntity image(*pEntity);
    // Parameters are optional here, so a missing one takes the given default. Handlers that cannot
    // do without a value test nCount first.
    auto intAt = [&](size_t i, uint32_t dwDefault) {
        return i < nCount ? static_cast<uint32_t>(pCaller->ValueAt(i).ToInt()) : dwDefault;
    };
    switch (pWord->nValue) {
    case 0:
        // Steps on from the current frame, by one when no count is given. A negative count is
        // carried as its unsigned bits and wraps in the 32-bit sum: frame 5 with -1 gives 4.
        image.SetFrame(image.GetFrame() + intAt(2, 1));
        break;
    case 1:
        // An absolute frame number; without one the image goes to frame 1.
        image.SetFrame(intAt(2, 1));
        break;
    case 2: {
        // The name has no default, while the frame number after it falls back to 0.
        if (nCount < 3)
            return ReportCallFailure(pCaller, kCallMissingArgument);
        ImageRef ref = m_pEngine->GetFrameRefByName(pCaller->ValueAt(2).Text(), intAt(3, 0));
        // Makes the image anew on the same entity, from the resource and source rectangle the name
        // and frame stand for, so the entity keeps its id.
        image.Create(ref.dwResourceId, ref.nSourceX, ref.nSourceY, ref.nWidth, ref.nHeight, 0, kNoBackColor);
        pEntity->Refresh();
        break;
    }
    case 3:
        if (nCount < 3)
            return ReportCallFailure(pCaller, kCallMissingArgument);
        image.SetBackColor(intAt(2, 0));
        pEntity->Refresh();
        break;
    default:
        PlayImageFrames(*pCaller, *pEntity);
        break;
    }
    return kScriptContinue;
}

// Without both a kind and a count, or with a kind it does not know, the
// frames play for ever.
void ScriptHost::PlayImageFrames(const ScriptRecord &caller, GameEntity &entity)
{
    static const std::vector<ScriptWordValue> kinds = MakeWordValues({
        {u8"时间", 2}, {u8"帧数", 1}, {u8"轮数", 0},
    });
    // These defaults are what plays for ever: a count of -1, with mode 0.
    uint32_t dwMode = 0;
    int32_t nCount = -1;
    // The four values are the id, the play word, the kind and the count. A kind without a count is
    // therefore not looked at.
    if (caller.GetValueCount() >= 4) {
        // Mode and count are set together, so the count given with an unknown kind is dropped too.
        if (const ScriptWordValue *pKind = FindWordValue(kinds, caller.ValueAt(2).Text())) {
            dwMode = pKind->nValue;
            nCount = caller.ValueAt(3).ToInt();
        }
    }
    m_pEngine->PlayFrames(&entity, dwMode, nCount, 0, 0, EngineMessage {});
}

}  // namespace engine
