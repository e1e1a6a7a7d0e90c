#pragma once
// The table script of the stand-in server: what a client needs to connect
// and sit at the table. The version check answers the client's pair, the
// enter request is granted without table data, and the keep-alive, the
// "is a hand running" question (no) and the leave get the plain success.
// Whole hands come with the game.
#include <cstdint>

class CServerStandin;

inline constexpr uint32_t kStandinVersionHigh = 17;
inline constexpr uint32_t kStandinVersionLow = 0;
inline constexpr uint32_t kStandinEnteredStatus = 200500;

void ApplyTableScript(CServerStandin &server, uint32_t dwVersionHigh = kStandinVersionHigh,
                      uint32_t dwVersionLow = kStandinVersionLow);
