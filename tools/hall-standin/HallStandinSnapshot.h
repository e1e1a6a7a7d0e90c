#pragma once
// The table snapshot the hall stand-in hands its client: the table both
// stand-ins read, less the chairs the scenario leaves free, in the practice
// room with the level titles of the stand-ins' players. The room's advert
// root is the one given (cut to its field), empty when none is.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/hall-standin/HallClientLauncher.h"
#include "tools/server-standin/StandinScenario.h"
#include "tools/server-standin/StandinTableDesc.h"

std::vector<uint8_t> BuildStandinSnapshot(const HallCommandFields &fields, const StandinTableDesc &table,
                                          const StandinScenario &scenario,
                                          const std::string &strAdvertRoot = std::string());
