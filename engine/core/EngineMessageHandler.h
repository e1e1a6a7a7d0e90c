#pragma once
// What the core's message drain hands to the facade: the game's target-0
// messages, the system commands that need the host (67 reset button frame,
// 82 pointer info, 83 drag to pointer, 84 refresh hover, 85 cursor image,
// 86 edge scroll, 88 popup, 91 and 92 hooks) and the facade's own log line.
// Results follow the param rule: nonzero has the param freed.
#include "engine/core/EngineMessage.h"

#include <cstdint>
#include <string>

namespace engine {

class IEngineMessageHandler {
public:
    virtual ~IEngineMessageHandler() = default;
    virtual uint32_t OnMessage(const EngineMessage &) { return 1; }
    virtual uint32_t OnHostSystemCommand(const EngineMessage &message) = 0;
    // The facade's log (written only while its log switch is on); GBK.
    virtual void WriteFacadeLog(const std::string &gbkText) = 0;
};

}  // namespace engine
