#pragma once
// The locked table of live message targets. BlockingWait holds the lock while
// it re-posts held messages, so that no other thread's post can slip in
// between them.
#include "platform/qt/MessageEvent.h"

#include <mutex>

namespace platform {

std::unique_lock<std::mutex> LockMessageTable();
// Only under LockMessageTable.
MessagePort *FindMessagePortLocked(HWND hWnd);
// Only under LockMessageTable; false (payload freed) for an unknown handle.
bool PostHeldMessageLocked(HeldMessage msg);

}  // namespace platform
