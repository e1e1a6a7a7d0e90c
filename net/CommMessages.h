#pragma once
// The messages of the relay thread and what rides on them. A received
// network message travels whole (header and body) as one payload, so it is
// freed on every path: by its final receiver, or by the message layer when
// no one takes it.
#include <string>

#include "net/channel/ZelNetMessage.h"
#include "platform/qt/MessageLayer.h"

// To the relay thread (CGameCommThread::PostThreadMessage).
inline constexpr platform::UINT WM_COMM_SETTARGET = platform::WM_USER + 33101;  // wParam: the target's handle
inline constexpr platform::UINT WM_COMM_QUIT = platform::WM_USER + 33102;
// lParam: seconds until the text hides itself (0: it stays); payload: the
// GBK text, none to hide the waiting dialog. The relay hands it on to the
// dialog unchanged.
inline constexpr platform::UINT WM_COMM_WAITTEXT = platform::WM_USER + 33104;

// From the channel through the relay to the registered window; payload a
// NetMessagePayload.
inline constexpr platform::UINT WM_NETMESSAGE = platform::WM_USER + 1001;

using NetMessagePayload = platform::ValuePayload<ZelNetMessage>;
using TextPayload = platform::ValuePayload<std::string>;
