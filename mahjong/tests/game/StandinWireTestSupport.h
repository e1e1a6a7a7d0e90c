#pragma once
// A real connection to a stand-in server in the same process: what arrives
// on the connection goes to a recording notify thread, and the server keeps
// every request for the test to read back.
#include "net/CMJGameConnection.h"
#include "net/testing/StandinConnect.h"
#include "net/testing/RecordingSink.h"
#include "tools/server-standin/CServerStandin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

// A little-endian word of a body the server read; 0 past the body's end.
inline int32_t WordAt(const std::vector<uint8_t> &bytes, size_t nWord)
{
    int32_t nValue = 0;
    if (bytes.size() >= 4 * (nWord + 1))
        std::memcpy(&nValue, &bytes[4 * nWord], 4);
    return nValue;
}
