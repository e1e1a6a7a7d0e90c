// The engine message queue, immediate delivery to control owners, the drain
// and the system commands the core handles itself.
#include "engine/core/EngineMessageHandler.h"
#include "engine/core/GameCore.h"
#include "engine/resource/ResourceManager.h"
#include "platform/GbkText.h"

#include <cstdio>
#include <cstring>

namespace engine {

uint32_t GameCore::PostMessage(uint32_t dwCommand, uintptr_t param)
{
    // Command 0 is refused because PopMessage uses it to say that the queue is empty; a queued 0
    // would end a drain early.
    if (dwCommand == 0)
        return 0;
    m_messages.push_back(EngineMessage {dwCommand, param, m_dwDefaultTarget});
    return 1;
}

uint32_t GameCore::SendMessage(uint32_t dwTarget, uint32_t dwCommand, uintptr_t param, uint32_t nMode)
{
    EngineMessage message {dwCommand, param, dwTarget};
    // A target must exist when the message is sent, so 0 tells the caller that nothing was queued
    // or delivered.
    if (dwCommand == 0 || (dwTarget != 0 && GetControl(dwTarget) == nullptr))
        return 0;
    if (dwTarget != 0 && nMode == 0)
        return DeliverMessage(message);
    // Mode 2 keeps target 0, so the message reaches the core or the handler even when a default
    // target is set.
    if (dwTarget == 0 && nMode != 2)
        message.dwTarget = m_dwDefaultTarget;
    m_messages.push_back(message);
    return 1;
}

uint32_t GameCore::PostEngineMessage(EngineMessage &message, uint32_t nMode)
{
    if (message.dwCommand == 0)
        return 0;
    if (message.dwTarget == 0) {
        // The default target is written into the caller's message, which is passed by reference.
        if (nMode != 2)
            message.dwTarget = m_dwDefaultTarget;
        m_messages.push_back(message);
        return 1;
    }
    if (GetControl(message.dwTarget) == nullptr)
        return 0;
    // For a targeted message mode 1 means queue it; other modes deliver it before the call
    // returns, so the owner's code runs inside the caller.
    if (nMode == 1) {
        m_messages.push_back(message);
        return 1;
    }
    return DeliverMessage(message);
}

uint32_t GameCore::PostBinding(const EventBinding &binding, uint32_t nMode)
{
    // A non-zero param is marked as borrowed: the binding keeps it and can be posted again, so
    // FreeMessageParam must not free it after the first delivery.
    EngineMessage message {static_cast<uint32_t>(binding.nCommand), binding.param, binding.dwTarget,
                           binding.param != 0};
    return PostEngineMessage(message, nMode);
}

EngineMessage GameCore::PopMessage()
{
    if (m_messages.empty())
        return EngineMessage {};
    EngineMessage message = m_messages.front();
    m_messages.pop_front();
    return message;
}

uint32_t GameCore::DeliverMessage(const EngineMessage &message)
{
    GameControl *pControl = GetControl(message.dwTarget);
    if (pControl == nullptr)
        return 0;
    // The owner gets a copy with target 0, while the original still names the param to free. A
    // non-zero answer releases the param, 0 leaves it to the owner. The result 1 means delivered,
    // whatever the owner answered.
    EngineMessage delivered = message;
    delivered.dwTarget = 0;
    if (pControl->SendToOwner(delivered) != 0)
        FreeMessageParam(message);
    return 1;
}

void GameCore::FreeMessageParam(const EngineMessage &message)
{
    // Params are plain values as often as blocks: only blocks the engine
    // allocator handed out are freed, anything else is left alone.
    if (message.param != 0 && !message.bBorrowedParam)
        m_resources.FreeMemRes(reinterpret_cast<void *>(message.param));
}

// The message that carries the copy owns the block. On a failed allocation the param is 0, which
// GetInputStateParam's callers must expect to read as no state.
uintptr_t GameCore::CopyInputState(const InputState &state)
{
    void *pBlock = m_resources.NewMemRes(kInputStateBytes);
    if (pBlock == nullptr)
        return 0;
    std::memcpy(pBlock, &state, kInputStateBytes);
    return reinterpret_cast<uintptr_t>(pBlock);
}

const InputState *GameCore::GetInputStateParam(uintptr_t param) const
{
    const void *pBlock = reinterpret_cast<const void *>(param);
    // A param can be a plain number, so the allocator's size for it is checked before it is read
    // as a state.
    if (m_resources.GetMemResSize(pBlock) < kInputStateBytes)
        return nullptr;
    return static_cast<const InputState *>(pBlock);
}

void GameCore::DispatchMessages()
{
    // Messages queued by the handlers run in this same drain, which ends when PopMessage returns
    // command 0.
    for (EngineMessage message = PopMessage(); message.dwCommand != 0; message = PopMessage()) {
        if (message.dwTarget != 0) {
            // The target is non-zero here, so mode 0 delivers the message now and cannot put it
            // back in the queue.
            PostEngineMessage(message, 0);
            continue;
        }
        uint32_t dwResult = 0;
        if (IsSystemCommand(message))
            dwResult = OnSystemCommand(message);
        else
            dwResult = m_pHandler != nullptr ? m_pHandler->OnMessage(message) : 1;
        if (dwResult != 0)
            FreeMessageParam(message);
    }
    m_pSoundPlayer->PollMusic();
}

uint32_t GameCore::RunLookCommand(const EngineMessage &message)
{
    const InputState *pState = GetInputStateParam(message.param);
    GameControl *pControl = pState != nullptr ? GetControl(pState->dwHoveredControl) : nullptr;
    GameEntity *pEntity = pControl != nullptr ? pControl->GetEntity() : nullptr;
    // Without a state, a hovered control or its entity there is nothing to change. Answering 1
    // lets the drain free the param.
    if (pEntity == nullptr)
        return 1;
    // The event is the command's offset from the base, so base + kEventEnter is the enter event.
    uint32_t dwEvent = message.dwCommand - kCommandLookBase;
    switch (dwEvent) {
    case kEventEnter:
    case kEventLeftUp:
        pEntity->SetAlpha(1.0);
        pEntity->Refresh();
        break;
    case kEventLeave:
        pEntity->SetAlpha(0.8);
        pEntity->Refresh();
        break;
    case kEventLeftDown:
        pEntity->SetAlpha(0.3);
        pEntity->Refresh();
        break;
    case kEventClick:
        // Mode 0 runs a targeted action at once, while the state block is still allocated; an
        // action without a target is queued.
        if (const EventBinding *pAction = pControl->GetEvent(kEventButtonAction))
            PostBinding(*pAction, 0);
        break;
    case kEventLeftDrag:
        pEntity->MoveBy(pState->nDx, pState->nDy);
        pEntity->Refresh();
        break;
    default:
        break;
    }
    // The look answers 0 (handled) and the drain would keep the state copy:
    // it is released here instead of leaking one block per event.
    FreeMessageParam(message);
    return 0;
}

uint32_t GameCore::WarnUnansweredCommand(const EngineMessage &message)
{
    if (m_pHandler != nullptr) {
        // The largest 32-bit number has ten digits, so 16 characters hold it with its terminator.
        char szNumber[16];
        std::snprintf(szNumber, sizeof szNumber, "%u", message.dwCommand);
        m_pHandler->WriteFacadeLog(platform::Gbk(u8"警告：一个未响应的系统回调命令:") + szNumber);
    }
    // Answers 1 even when nothing was logged, so the drain releases the param of a command nobody
    // took.
    return 1;
}

uint32_t GameCore::OnSystemCommand(const EngineMessage &message)
{
    uint32_t dwCommand = message.dwCommand;
    if (dwCommand >= kCommandLookBase && dwCommand <= kCommandLookLast)
        return RunLookCommand(message);
    switch (dwCommand) {
    // These commands are accepted without any action. The 0 keeps the drain from freeing their
    // param.
    case 66:
    case 68:
    case 81:
    case 87:
        return 0;
    case kCommandDestroyObject:
        // Named by registration id: an object destroyed before the drain
        // (the same deletion queued twice) is simply not found.
        if (CoreObject *pObject = FindObject(static_cast<uint32_t>(message.param)))
            pObject->Destroy();
        return 0;
    // The param is an id and not a block, so the answer is 0 and the drain does not try to free
    // it.
    case kCommandDeleteEntity:
        DeleteEntity(static_cast<uint32_t>(message.param));
        return 0;
    case kCommandDeleteControl:
        if (GetControl(static_cast<uint32_t>(message.param)) != nullptr)
            DeleteControl(static_cast<uint32_t>(message.param));
        return 0;
    case kCommandResetButtonFrame:
    case kCommandPointerInfo:
    case kCommandDragToPointer:
    case kCommandRefreshHover:
    case kCommandCursorImage:
    case kCommandEdgeScroll:
    case kCommandPopupText:
    case kCommandHook91:
    case kCommandHook92:
        // The host's answer decides whether the drain frees the param.
        if (m_pHandler != nullptr)
            return m_pHandler->OnHostSystemCommand(message);
        return WarnUnansweredCommand(message);
    default:
        return WarnUnansweredCommand(message);
    }
}

// Destruction waits for the drain, so the object is still there when this returns and the code
// that asked for it can finish.
uint32_t GameCore::QueueDestroyObject(const CoreObject &object)
{
    return PostMessage(kCommandDestroyObject, object.GetObjectId());
}

uint32_t GameCore::QueueDeleteEntity(uint32_t dwEntityId)
{
    return PostMessage(kCommandDeleteEntity, dwEntityId);
}

uint32_t GameCore::QueueDeleteControl(uint32_t dwControlId)
{
    return PostMessage(kCommandDeleteControl, dwControlId);
}

}  // namespace engine
