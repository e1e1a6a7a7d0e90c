#pragma once
// One message a test double was handed, with its exact bytes.
#include <cstdint>
#include <vector>

struct RecordedMessage {
    uint32_t dwCode = 0;
    std::vector<uint8_t> body;
};
