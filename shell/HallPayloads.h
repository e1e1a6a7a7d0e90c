#pragma once
// Decryption and checked parsing of what the hall and the table push bring:
// every payload is untrusted, so each parser checks the bytes present
// against the layout before it copies a record, and a payload shorter than
// its own counts claim is refused whole.
#include "shell/HallLayouts.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

// The hall's encrypted payload as plain bytes: the data is copied into a
// zero-padded buffer of whole blocks first, so the cipher never reads past
// what arrived, and the first cbData plain bytes are returned. Empty when the
// cipher refuses.
std::vector<uint8_t> DecryptHallMessage(std::span<const uint8_t> cipher);

// Level titles by level id, from the hall's '|'-separated list.
using LevelTitleMap = std::map<int, std::string>;

struct TableSnapshot {
    RoomInfo room {};
    TableInfo table {};
    std::vector<UserRecord> seated;   // only those whose chair is 0 to 7
    std::vector<UserRecord> lookers;  // at most 64
    LevelTitleMap titles;
};

enum class HallParseResult {
    Ok,
    Short,        // fewer bytes than the layout, or than the counts claim
    BadCount,     // a negative count
};

HallParseResult ParseTableSnapshot(std::span<const uint8_t> plain, TableSnapshot &snapshot);
// The list may fill its 360 bytes without a terminator; parts after the
// first empty one are not titles.
LevelTitleMap ParseLevelTitles(std::span<const uint8_t> list);

// One record (types 4 and 7), the player-left words (type 6), the
// signature answer (type 14).
HallParseResult ParseHallUserRecord(std::span<const uint8_t> plain, UserRecord &record);
HallParseResult ParsePlayerLeft(std::span<const uint8_t> plain, HallPlayerLeft &left);
HallParseResult ParseSignAnswer(std::span<const uint8_t> plain, HallSignAnswer &answer);

// The table's players as the server pushes them: word 1 the table, word 2
// the count, words 3 to 15 the user ids in seat order, from word 16 one wire
// record per player.
struct TablePlayers {
    int32_t nTableNo = 0;
    int32_t nCount = 0;                 // as the server sent it
    std::vector<int32_t> userIds;       // at most 13
    std::vector<WireUserRecord> records;  // at most 8, and only whole ones
};
constexpr size_t kTablePlayersHeadBytes = 64;
constexpr size_t kTablePlayersMaxIds = 13;

HallParseResult ParseTablePlayers(std::span<const uint8_t> body, TablePlayers &players);
