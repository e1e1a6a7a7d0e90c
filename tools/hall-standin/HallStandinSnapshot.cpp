/*
 * Turns the table description and scenario into the bytes of one table snapshot. It gathers a user
 * record for each occupied chair, fills in the room, and leaves the layout to BuildTableSnapshot.
 * The onlooker list is passed empty.
 */
#include "tools/hall-standin/HallStandinSnapshot.h"

#include "platform/GbkText.h"
#include "tools/hall-standin/HallPayloadBuilder.h"
#include "tools/server-standin/StandinPlayerStart.h"

#include <algorithm>
#include <cstring>

std::vector<uint8_t> BuildStandinSnapshot(const HallCommandFields &fields, const StandinTableDesc &table,
                                          const StandinScenario &scenario, const std::string &strAdvertRoot)
{
    std::vector<UserRecord> seated;
    for (int32_t nChair = 0; nChair < 4; ++nChair) {
        if (scenario.emptyChairs[size_t(nChair)])
            continue;
        // Seats are indexed by chair, and a record keeps its chair number when others are skipped:
        // with chair 1 empty the list holds chairs 0, 2 and 3.
        const StandinSeatDesc &seat = table.seats[size_t(nChair)];
        seated.push_back(MakeHallUser(seat.nUserId, seat.strName, nChair));
    }
    RoomInfo room = MakeHallRoom(platform::Gbk(u8"练习室"));
    room.nOption1 = fields.nOption1;
    room.nOption2 = fields.nOption2;
    // Without this flag BuildTableSnapshot leaves out the title list passed below.
    room.nHasLevelTitles = 1;
    // Leaves the field's last byte as MakeHallRoom set it, however long the root is.
    std::memcpy(room.szAdvertRoot, strAdvertRoot.data(), std::min(strAdvertRoot.size(), sizeof(room.szAdvertRoot) - 1));
    return BuildTableSnapshot(room, fields.nTableNo, seated, {}, platform::Gbk(StandinPlayerStart::kLevelTitles));
}
