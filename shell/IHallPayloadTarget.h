#pragma once
// What the hall's payloads act on besides the application's records: the
// main frame and its panes implement it; tests use a recording fake.
#include "shell/HallLayouts.h"

#include <cstdint>
#include <span>

class IHallPayloadTarget {
public:
    virtual ~IHallPayloadTarget() = default;

    // The snapshot was taken and names the own user as the command line does.
    virtual void OnTableReady() = 0;
    // A new onlooker, as stored.
    virtual void OnLookerEnter(const UserRecord &record) = 0;
    // Whether the frame has entered the table.
    virtual bool IsInTable() const = 0;
    // A seated client tells the server that the player left (leave-table
    // request for that user and chair).
    virtual void LeaveTable(int32_t nUserId, int32_t nChair) = 0;
    virtual void StopTableClock() = 0;
    virtual void OnPlayerQuit(const HallPlayerLeft &left) = 0;
    virtual void ShowPlayerDetails(const UserRecord &record) = 0;
    virtual void OnHallCommand13(std::span<const uint8_t> plain) = 0;
};
