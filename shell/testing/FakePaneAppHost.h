/*
 * Two arrays of records are the source of the answers about users: name, chair, portrait id and
 * onlooker state are all found by user id through FindUserRecord. A test fills them with SetSeat
 * and SetLooker, then completes the returned record. Requests do not alter the records; they
 * append text to the shared log, and some return a result the test can choose. Calls on the chat
 * pane are kept in that pane's own lists, outside the log.
 */
#pragma once
// An application for the player list, its pop-ups, the details and the
// settlement dialog: 8 seat and 64 onlooker records a test fills, and a log
// of every sound, chat line, hall message and request, in call order. The
// chat pane it hands out records the word blocks it is given.
#include "net/IGameChatView.h"
#include "shell/HallLayouts.h"
#include "shell/IPaneAppHost.h"
#include "shell/ShellText.h"

#include <QPixmap>
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// Keeps the calls, the look-on permissions and the leaving onlookers; the other notifications are
// accepted and dropped.
class FakePaneChatView : public IGameChatView {
public:
    static std::vector<int32_t> Words(Payload payload)
    {
        // The division drops an incomplete last word: 10 bytes give 2 words and the last 2 bytes
        // are ignored.
        std::vector<int32_t> words(payload.size() / 4);
        // Copying the bytes avoids reading integers through a pointer that may not be aligned for
        // them. The words come out in the machine's own byte order.
        std::memcpy(words.data(), payload.data(), words.size() * 4);
        return words;
    }
    void OnChatText(Payload) override {}
    void OnServerMessage(Payload) override {}
    void OnCallPlayer(Payload payload) override { calls.push_back(Words(payload)); }
    // Only the id is copied, so the entry stays valid when the caller reuses the record.
    void OnLookerLeave(UserRecord &record) override { leaves.push_back(record.nUserId); }
    void OnPlayerEnter(UserRecord &) override {}
    void OnPlayerLeave(UserRecord &) override {}
    void OnRandomSeat() override {}
    void AddGameStartedLine(Payload) override {}
    void AddLookOnPermissionLine(Payload payload) override { permissions.push_back(Words(payload)); }
    void AddHandResultLine() override {}
    void AddRoundSummaryLine() override {}

    std::vector<std::vector<int32_t>> calls;
    std::vector<std::vector<int32_t>> permissions;
    std::vector<int32_t> leaves;
};

class FakePaneAppHost : public IPaneAppHost {
public:
    // Pixmaps need Qt's application object, so a test creates that before this host.
    FakePaneAppHost() : m_portrait32(32, 32), m_portrait16(16, 16)
    {
        // A new pixmap has undefined content until it is filled; one solid colour makes a drawn
        // portrait easy to recognise.
        m_portrait32.fill(Qt::red);
        m_portrait16.fill(Qt::red);
    }

    // Seats and onlookers with a name, portrait, silver, score and title.
    UserRecord &SetSeat(int nChair, int32_t nUserId, const std::string &strName)
    {
        // A chair out of range throws here, so a mistake in a test's setup shows at once, whereas
        // the getters answer it with null or an empty text.
        UserRecord &record = seats.at(size_t(nChair));
        FillRecord(record, nUserId, strName);
        // Must follow FillRecord, which resets the whole record. The same holds for the chair and
        // the look-on mark in SetLooker.
        record.nChair = nChair;
        return record;
    }
    UserRecord &SetLooker(int nIndex, int32_t nUserId, const std::string &strName, int nWatchedChair)
    {
        UserRecord &record = lookers.at(size_t(nIndex));
        FillRecord(record, nUserId, strName);
        // For an onlooker the chair field holds the seat being watched, so GetUserChair returns
        // that seat for onlookers.
        record.nChair = nWatchedChair;
        record.nLookOn = 1;
        return record;
    }

    int32_t GetMyUserId() const override { return nMyUserId; }
    int32_t GetMyChair() const override { return nMyChair; }
    bool IsLookOn() const override { return bLookOn; }
    int32_t GetRoomId() const override { return nRoomId; }
    int32_t GetTableNo() const override { return nTableNo; }
    bool TestRoomOption4() const override { return bRoomOption4; }
    bool IsSmallScreen() const override { return bSmallScreen; }

    UserRecord *FindUserRecord(int32_t nUserId) override
    {
        // Records not yet filled have the id 0; without this test a search for 0 would return the
        // first empty seat as a user.
        if (nUserId == 0)
            return nullptr;
        // Seats come first: if an id stands in both arrays, the seat record wins.
        for (UserRecord &record : seats)
            if (record.nUserId == nUserId)
                return &record;
        for (UserRecord &record : lookers)
            if (record.nUserId == nUserId)
                return &record;
        return nullptr;
    }
    UserRecord *GetSeatRecord(int nChair) override
    {
        // Unlike FindUserRecord, this also returns a record nobody fills, so the caller has to
        // look at its id.
        return nChair >= 0 && nChair < int(seats.size()) ? &seats[size_t(nChair)] : nullptr;
    }
    UserRecord *GetLookerRecord(int nIndex) override
    {
        return nIndex >= 0 && nIndex < int(lookers.size()) ? &lookers[size_t(nIndex)] : nullptr;
    }
    std::string GetSeatName(int nChair) const override
    {
        return nChair >= 0 && nChair < int(seats.size()) ? ReadTextField(seats[size_t(nChair)].szName) : "";
    }
    std::string GetUserName(int32_t nUserId) const override
    {
        const UserRecord *pRecord = Find(nUserId);
        return pRecord != nullptr ? ReadTextField(pRecord->szName) : "";
    }
    std::string GetUserDisplayName(int32_t nUserId) const override
    {
        std::string strName = GetUserName(nUserId);
        // The suffix lets a test tell which of the two names was shown: "ann" becomes "ann[nick]",
        // while an unknown user stays empty.
        return strName.empty() ? strName : strName + "[nick]";
    }
    int GetUserChair(int32_t nUserId) const override
    {
        const UserRecord *pRecord = Find(nUserId);
        // Chair 0 is a real seat, so an unknown user is reported as -1.
        return pRecord != nullptr ? pRecord->nChair : -1;
    }
    int32_t GetUserPortraitId(int32_t nUserId) const override
    {
        const UserRecord *pRecord = Find(nUserId);
        return pRecord != nullptr ? pRecord->nPortraitId : 0;
    }
    bool IsOnlookerUser(int32_t nUserId) const override
    {
        const UserRecord *pRecord = Find(nUserId);
        return pRecord != nullptr && pRecord->nLookOn != 0;
    }

    int GetPortraitIndex(int32_t nPortraitId) const override
    {
        auto it = portraitIndexes.find(nPortraitId);
        // The -1 for an unlisted id makes GetPortrait return null when passed on to it.
        return it != portraitIndexes.end() ? it->second : -1;
    }
    const QPixmap *GetPortrait(int nIndex, bool bSmall) const override
    {
        // Indexes 0 to 7 all share the same picture of each size, so the picture alone does not
        // show which index was asked for.
        if (nIndex < 0 || nIndex >= 8)
            return nullptr;
        return bSmall ? &m_portrait16 : &m_portrait32;
    }
    std::string GetPortraitDir() const override { return strPortraitDir; }
    std::string GetHallRootDir() const override { return strHallRoot; }

    void PlayBuiltinSound(uint32_t dwSoundId, uint32_t dwFlags) override
    {
        // Sound 5 with flags 1 is logged as "sound 5/1".
        Log("sound " + std::to_string(dwSoundId) + "/" + std::to_string(dwFlags));
    }
    void AddChatText(const std::string &strMarkup) override { Log("chat " + strMarkup); }
    // With bHasChat off, a test can run the callers without a chat pane.
    IGameChatView *GetChatView() override { return bHasChat ? &chat : nullptr; }
    void SetChatInput(const std::string &strText) override { Log("input " + strText); }
    void ShowUserInHall(int32_t nUserId) override { Log("hall " + std::to_string(nUserId)); }
    bool CallPlayer(uint32_t dwUserId) override
    {
        Log("call " + std::to_string(dwUserId));
        // Does not follow bSendSucceeds, which governs only the permission and exit answer
        // requests.
        return true;
    }
    bool SetLookAtTilesPermission(uint32_t dwLookerId, uint32_t dwAllow) override
    {
        Log("permit " + std::to_string(dwLookerId) + "/" + std::to_string(dwAllow));
        // The request is logged before the result is chosen, so a refused one still appears in the
        // log.
        return bSendSucceeds;
    }
    bool SendExitAnswer(uint32_t dwAskerId, uint32_t dwAnswer) override
    {
        Log("exitanswer " + std::to_string(dwAskerId) + "/" + std::to_string(dwAnswer));
        return bSendSucceeds;
    }
    CGameRule *GetGameRule() override { return pRule; }
    CAdvertBetView *GetBetView() override { return pBetView; }

    void Log(std::string strEntry) { log.push_back(std::move(strEntry)); }

    int32_t nMyUserId = 0;
    int32_t nMyChair = 0;
    bool bLookOn = false;
    int32_t nRoomId = 7;
    int32_t nTableNo = 12;
    bool bRoomOption4 = false;
    bool bSmallScreen = false;
    bool bHasChat = true;
    bool bSendSucceeds = true;
    std::string strPortraitDir;
    std::string strHallRoot;
    CGameRule *pRule = nullptr;
    CAdvertBetView *pBetView = nullptr;
    std::array<UserRecord, kSeatRecordCount> seats {};
    std::array<UserRecord, kLookerRecordCount> lookers {};
    // Portrait id to list index; a portrait id not here has no picture.
    std::map<int32_t, int> portraitIndexes;
    FakePaneChatView chat;
    std::vector<std::string> log;

private:
    static void FillRecord(UserRecord &record, int32_t nUserId, const std::string &strName)
    {
        // Clears whatever an earlier user left in the slot, so that reusing a seat does not carry
        // over old values.
        record = UserRecord {};
        record.nUserId = nUserId;
        // Only the id and the name are written here; a test sets the portrait, silver and similar
        // fields through the reference that SetSeat or SetLooker returns.
        WriteTextField(record.szName, strName);
    }
    // Lets the const getters share the one search; the cast is harmless because FindUserRecord
    // modifies nothing.
    const UserRecord *Find(int32_t nUserId) const { return const_cast<FakePaneAppHost *>(this)->FindUserRecord(nUserId); }

    QPixmap m_portrait32;
    QPixmap m_portrait16;
};
