/*
 * Each request becomes one line of text in a single list, so a test can compare both the calls and
 * their order. Records and payloads are reduced to an id, a chair or a size; the rest of their
 * content is not kept.
 */
#pragma once
// Writes down what the hall's payloads asked of the frame.
#include "shell/IHallPayloadTarget.h"

#include <string>
#include <vector>

class CFakeHallPayloadTarget : public IHallPayloadTarget {
public:
    void OnTableReady() override { vecCalls.push_back("ready"); }
    void OnLookerEnter(const UserRecord &record) override
    {
        vecCalls.push_back("looker " + std::to_string(record.nUserId));
    }
    bool IsInTable() const override { return bInTable; }
    void LeaveTable(int32_t nUserId, int32_t nChair) override
    {
        // Only notes the request: bInTable stays as the test set it. User 5 on chair 2 gives
        // "leave 5 2".
        vecCalls.push_back("leave " + std::to_string(nUserId) + " " + std::to_string(nChair));
    }
    void StopTableClock() override { vecCalls.push_back("stop clock"); }
    void OnPlayerQuit(const HallPlayerLeft &left) override
    {
        vecCalls.push_back("quit " + std::to_string(left.nUserId));
    }
    void ShowPlayerDetails(const UserRecord &record) override
    {
        vecCalls.push_back("details " + std::to_string(record.nUserId));
    }
    void OnHallCommand13(std::span<const uint8_t> plain) override
    {
        vecCalls.push_back("command13 " + std::to_string(plain.size()));
    }

    bool bInTable = true;
    std::vector<std::string> vecCalls;
};
