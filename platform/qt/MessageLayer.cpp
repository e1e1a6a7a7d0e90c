#include "platform/qt/MessageLayer.h"

#include "platform/qt/HandOver.h"
#include "platform/qt/MessageEvent.h"
#include "platform/qt/MessagePort.h"
#include "platform/qt/MessageTable.h"

#include <QCoreApplication>
#include <QThread>
#include <unordered_map>

namespace platform {

namespace {

struct TargetTable {
    std::mutex mutex;
    std::unordered_map<HWND, MessageTarget *> targets;
    // Handles only grow, so a message meant for a target that has gone does
    // not reach a newer one; on wrap-around the handles still in use are
    // skipped.
    HWND hLast = 0;
};

TargetTable &GetTable()
{
    // Never destroyed: a worker that outlives main (a launcher returning
    // while the program ends) still posts by handle after the statics are
    // gone, and must find nobody rather than a destroyed lock.
    static TargetTable *const pTable = new TargetTable;
    return *pTable;
}

HWND RegisterTarget(MessageTarget *pTarget)
{
    TargetTable &table = GetTable();
    std::lock_guard lock(table.mutex);
    do {
        ++table.hLast;
    } while (table.hLast == 0 || table.targets.count(table.hLast) != 0);
    table.targets.emplace(table.hLast, pTarget);
    return table.hLast;
}

void UnregisterTarget(HWND hWnd)
{
    TargetTable &table = GetTable();
    std::lock_guard lock(table.mutex);
    table.targets.erase(hWnd);
}

}  // namespace

std::unique_lock<std::mutex> LockMessageTable()
{
    return std::unique_lock<std::mutex>(GetTable().mutex);
}

MessagePort *FindMessagePortLocked(HWND hWnd)
{
    const auto &targets = GetTable().targets;
    auto it = targets.find(hWnd);
    return it == targets.end() ? nullptr : it->second->GetPort();
}

bool PostHeldMessageLocked(HeldMessage msg)
{
    MessagePort *pPort = FindMessagePortLocked(msg.hWnd);
    if (pPort == nullptr)
        return false;
    // The target cannot be destroyed while we hold the lock: its destructor
    // takes the lock first, and Qt drops (and frees) what is still queued for
    // the port after that.
    auto *pEvent = new MessageEvent(std::move(msg));
    AnnounceHandOver(pEvent);
    QCoreApplication::postEvent(pPort, pEvent);
    return true;
}

MessageTarget::MessageTarget(QObject *pOwner)
    : m_pPort(std::make_unique<MessagePort>(*this)), m_pOwner(pOwner), m_hWnd(RegisterTarget(this))
{
}

MessageTarget::~MessageTarget()
{
    UnregisterTarget(m_hWnd);
    m_pPort.reset();
}

LRESULT MessageTarget::OnMessage(UINT, WPARAM, LPARAM, std::unique_ptr<MessagePayload>)
{
    return 0;
}

void MessageTarget::OnTimer(uint32_t)
{
}

bool PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                 std::unique_ptr<MessagePayload> payload)
{
    auto lock = LockMessageTable();
    return PostHeldMessageLocked(HeldMessage{hWnd, message, wParam, lParam, std::move(payload)});
}

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                    std::unique_ptr<MessagePayload> payload)
{
    MessagePort *pPort = nullptr;
    {
        auto lock = LockMessageTable();
        pPort = FindMessagePortLocked(hWnd);
    }
    // Only the target's own thread may destroy it, so it stays valid for the
    // call once we know we run on that thread.
    if (pPort == nullptr || pPort->thread() != QThread::currentThread())
        return 0;
    return pPort->GetTarget().OnMessage(message, wParam, lParam, std::move(payload));
}

bool IsWindow(HWND hWnd)
{
    auto lock = LockMessageTable();
    return hWnd != 0 && FindMessagePortLocked(hWnd) != nullptr;
}

}  // namespace platform
