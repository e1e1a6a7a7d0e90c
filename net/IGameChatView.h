#pragma once
// The chat pane's lines for table events, as the notification layers call
// them. A payload comes with its length; a text inside it is NUL-terminated
// within the payload. Records are the application's player records, valid
// during the call. UI thread only.
#include <cstdint>
#include <span>

struct UserRecord;

class IGameChatView {
public:
    using Payload = std::span<const uint8_t>;

    virtual ~IGameChatView() = default;

    // Push 201210: word 0 the speaker, text at byte 48.
    virtual void OnChatText(Payload payload) = 0;
    // Push 211200: word 0 the user, word 2 the type, text at byte 36.
    virtual void OnServerMessage(Payload payload) = 0;
    // Push 201200: word 0 the caller, word 4 the called user.
    virtual void OnCallPlayer(Payload payload) = 0;
    virtual void OnLookerLeave(UserRecord &record) = 0;
    virtual void OnPlayerEnter(UserRecord &record) = 0;
    virtual void OnPlayerLeave(UserRecord &record) = 0;
    virtual void OnRandomSeat() = 0;

    // The mahjong layer's lines. Push 201160: word 0 the starter.
    virtual void AddGameStartedLine(Payload payload) = 0;
    // Push 221160: word 0 the seated player, word 4 the onlooker, word 5 the permission.
    virtual void AddLookOnPermissionLine(Payload payload) = 0;
    // Both read the rule object, which already holds the new state.
    virtual void AddHandResultLine() = 0;
    virtual void AddRoundSummaryLine() = 0;
};
