#pragma once
// What the player list, its pop-ups, the player details and the settlement
// dialog need of the application: the own seat and room, the player records
// and their lookups, the portrait lists, sounds, chat lines, the hall, the
// connection's three table requests and the rule object. The application
// implements it; tests use shell/testing/FakePaneAppHost.h. Texts are GBK.
// UI thread only.
#include <cstdint>
#include <string>

class CAdvertBetView;
class CGameRule;
class IGameChatView;
class QPixmap;
struct UserRecord;

class IPaneAppHost {
public:
    virtual ~IPaneAppHost() = default;

    virtual int32_t GetMyUserId() const = 0;
    virtual int32_t GetMyChair() const = 0;
    virtual bool IsLookOn() const = 0;
    virtual int32_t GetRoomId() const = 0;
    virtual int32_t GetTableNo() const = 0;
    // Bit 0x4 of the first room option word: silver before level and score.
    virtual bool TestRoomOption4() const = 0;
    virtual bool IsSmallScreen() const = 0;

    // Null for id 0 or a user without a record.
    virtual UserRecord *FindUserRecord(int32_t nUserId) = 0;
    // Chairs 0 to 7 and onlooker places 0 to 63; null outside.
    virtual UserRecord *GetSeatRecord(int nChair) = 0;
    virtual UserRecord *GetLookerRecord(int nIndex) = 0;
    // "" for an empty chair or a chair outside 0 to 7.
    virtual std::string GetSeatName(int nChair) const = 0;
    virtual std::string GetUserName(int32_t nUserId) const = 0;
    virtual std::string GetUserDisplayName(int32_t nUserId) const = 0;
    // -1 for a user without a record.
    virtual int GetUserChair(int32_t nUserId) const = 0;
    virtual int32_t GetUserPortraitId(int32_t nUserId) const = 0;
    virtual bool IsOnlookerUser(int32_t nUserId) const = 0;

    // Index in the portrait lists (-1 when not loaded) and the picture at an
    // index, 16 or 32 pixels square; null outside the list.
    virtual int GetPortraitIndex(int32_t nPortraitId) const = 0;
    virtual const QPixmap *GetPortrait(int nIndex, bool bSmall) const = 0;
    // The hall's portrait folder and root, each ending with '/'.
    virtual std::string GetPortraitDir() const = 0;
    virtual std::string GetHallRootDir() const = 0;

    virtual void PlayBuiltinSound(uint32_t dwSoundId, uint32_t dwFlags = 0) = 0;
    // One chat line (markup) through the chat pane; dropped without one.
    virtual void AddChatText(const std::string &strMarkup) = 0;
    // The chat pane, null while the frame has none.
    virtual IGameChatView *GetChatView() = 0;
    // WM_GAME_CHATINPUT to the chat pane, when there is one.
    virtual void SetChatInput(const std::string &strText) = 0;
    // Posts WM_HALL_SHOWUSER with the main window and the user id.
    virtual void ShowUserInHall(int32_t nUserId) = 0;

    // Requests 201200, 221052 and 400007; false when not sent.
    virtual bool CallPlayer(uint32_t dwUserId) = 0;
    virtual bool SetLookAtTilesPermission(uint32_t dwLookerId, uint32_t dwAllow) = 0;
    virtual bool SendExitAnswer(uint32_t dwAskerId, uint32_t dwAnswer) = 0;

    // Null before the rule object exists.
    virtual CGameRule *GetGameRule() = 0;
    // The frame's tabbed advert and hand-score pane; null in a frame that
    // has the plain score pane in its place.
    virtual CAdvertBetView *GetBetView() = 0;
};
