#pragma once
// The player list pane's operations that the notification layers call.
// Payloads come with their length and have passed the layers' checks (their
// counts fit the payload). UI thread only.
#include <cstdint>
#include <span>

struct UserRecord;

class IGamePlayerView {
public:
    using Payload = std::span<const uint8_t>;

    virtual ~IGamePlayerView() = default;

    // Deletes the onlooker's row; the pane may clear the record.
    virtual void OnLookerLeave(UserRecord &record) = 0;
    // Push 211080; word 2 counts the seats (at most 4), each 16-byte title
    // at word 104 + 4 i is NUL-terminated.
    virtual void OnHandScores(Payload result) = 0;
    virtual void AddUserRow(UserRecord &record) = 0;
    virtual void RemoveUserRow(UserRecord &record) = 0;
    // Push 211030: word 0 the item count, 52-byte items from byte 20.
    virtual void RefreshSeatRows(Payload payload) = 0;
    virtual void RefillSeatRows() = 0;
    virtual void ShowLookOnRequest(uint32_t dwAskerId) = 0;
    // The 64-byte reason field of push 400006, NUL-terminated.
    virtual void ShowExitRequestPopup(uint32_t dwAskerId, Payload reason) = 0;
};
