#pragma once
// What the chat pane needs of the rest of the program: the player records,
// the room, the connection's two chat requests, the game object's debug
// commands, the rule object's texts, the frame's notice download and the
// application's link opener. The application implements it; tests fake it.
// Texts are GBK. UI thread only.
#include <cstdint>
#include <string>

class IGameChatHost {
public:
    virtual ~IGameChatHost() = default;

    // Empty for a user without a record. The display name is "name[nickname]",
    // or the name alone without a nickname.
    virtual std::string GetUserName(int32_t nUserId) const = 0;
    virtual std::string GetUserDisplayName(int32_t nUserId) const = 0;
    virtual int32_t GetMyUserId() const = 0;
    virtual int GetTableNo() const = 0;
    // The two texts of the hall's room record: its name and its position.
    virtual std::string GetRoomName() const = 0;
    virtual std::string GetAreaName() const = 0;
    // The hall's directory, ending with '/'; empty without a hall.
    virtual std::string GetHallRootDir() const = 0;

    // Request 201210 (the server echoes it to every seat) and request 201211.
    virtual bool SendChatText(const std::string &strText) = 0;
    virtual bool Send201211(const std::string &strText) = 0;
    // The engine's debug commands; 1 when the line was one.
    virtual uint32_t OnDebugCommand(const std::string &strText) = 0;

    virtual std::string GetExtraText() const = 0;
    virtual bool IsHandRunning() const = 0;
    virtual std::string FormatRoundSummary() const = 0;
    virtual std::string FormatHandResultLine() const = 0;

    // Asks the main frame to fetch the room's notice text.
    virtual void StartNoticeDownload() = 0;
    // Opens an address in the desktop's browser, with the user id and the
    // hall's signature appended when bSigned; never through a shell.
    virtual void OpenUrl(const std::string &strAddress, bool bSigned) = 0;
};
