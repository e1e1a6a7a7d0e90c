#pragma once
// Builders of the hall's payloads in the hall's own layouts, and the hall's
// encryption of them.
#include "shell/HallLayouts.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Zero-padded to whole 16-byte blocks and encrypted with the hall payload
// key, as the hall sends it.
std::vector<uint8_t> EncryptForProgram(std::span<const uint8_t> plain);

// A player with the silver and level every player at the stand-ins' table
// starts with.
UserRecord MakeHallUser(int32_t nUserId, const std::string &strGbkName, int32_t nChair, int32_t nLookOn = 0);
// A room of the practice area.
RoomInfo MakeHallRoom(const std::string &strGbkRoomName);

// RoomInfo, TableInfo (with the two counts set from the lists), the seated
// and onlooker records, and the title list when room.nHasLevelTitles is set
// (titles are cut or zero-padded to the list's 360 bytes).
std::vector<uint8_t> BuildTableSnapshot(const RoomInfo &room, int32_t nTableNo,
                                        const std::vector<UserRecord> &seated,
                                        const std::vector<UserRecord> &lookers,
                                        const std::string &strTitles = std::string());

template <class T>
std::vector<uint8_t> RecordBytes(const T &record)
{
    const auto *p = reinterpret_cast<const uint8_t *>(&record);
    return std::vector<uint8_t>(p, p + sizeof(T));
}
