#pragma once
// Pushes a hostile or broken server might send, for the robustness scenario:
// bodies cut short of the words the handlers read, faces outside the tile
// set (152-255), counts of 99, dice of 9 and times of 150 s, chairs outside
// the table. Each is one push as a client would receive it.
#include <cstdint>
#include <string>
#include <vector>

struct StandinMalformedPush {
    uint32_t dwCode = 0;
    std::vector<uint8_t> body;
    std::string strWhat;
};

std::vector<StandinMalformedPush> MakeMalformedPushes();
