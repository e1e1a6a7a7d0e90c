#pragma once
// Where every player at the stand-ins' table starts: the hall stand-in's
// records and the server stand-in's seats and hand results give the same
// silver and level, so nothing jumps when the first hand's result comes.
#include <cstdint>
#include <string_view>

namespace StandinPlayerStart {

constexpr int32_t kSilver = 10000;
// The hall's list of level titles, level 0 first, and the start level in it.
constexpr std::u8string_view kLevelTitles = u8"新手|入门|熟练|高手";
constexpr int32_t kLevelId = 0;
constexpr std::u8string_view kLevelTitle = u8"新手";
static_assert(kLevelTitles.starts_with(kLevelTitle), "the start level is the list's first");

}  // namespace StandinPlayerStart
