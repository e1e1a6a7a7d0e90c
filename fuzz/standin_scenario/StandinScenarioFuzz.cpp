// The stand-ins' scenario file: any text is read or refused, never trusted.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/server-standin/StandinScenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StandinScenario scenario;
    std::string strError;
    ParseScenario(std::string_view(reinterpret_cast<const char *>(data), size), scenario, strError);
    return 0;
}
