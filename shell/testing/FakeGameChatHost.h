/*
 * Lookups read tables and fields the test fills, and requests are appended to lists for the test
 * to inspect afterwards. Both kinds of chat request share one list, each with its number in front,
 * so their relative order can be checked. Debug commands and opened links have lists of their own,
 * and a notice download only raises a counter. No request changes what the lookups answer.
 */
#pragma once
// The chat pane's host for tests: names from a table, the two chat requests
// and the debug commands recorded, the rule texts and the opened links kept.
#include "shell/IGameChatHost.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class FakeGameChatHost : public IGameChatHost {
public:
    std::map<int32_t, std::string> names;
    // Independent of names: an id entered in only one of the two tables gives an empty text from
    // the other lookup.
    std::map<int32_t, std::string> displayNames;
    int32_t nMyUserId = 0;
    int nTableNo = 0;
    std::string strRoomName;
    std::string strAreaName;
    std::string strHallRoot;
    // Texts recorded as "201210:text" or "201211:text".
    std::vector<std::string> sent;
    std::vector<std::string> debugCommands;
    // The commands the test wants reported as handled; fill it before the pane sends them.
    std::vector<std::string> handledCommands;
    std::string strExtraText;
    bool bHandRunning = false;
    std::string strRoundSummary;
    std::string strHandResult;
    int nNoticeDownloads = 0;
    std::vector<std::pair<std::string, bool>> opened;

    std::string GetUserName(int32_t nUserId) const override { return Find(names, nUserId); }
    std::string GetUserDisplayName(int32_t nUserId) const override { return Find(displayNames, nUserId); }
    int32_t GetMyUserId() const override { return nMyUserId; }
    int GetTableNo() const override { return nTableNo; }
    std::string GetRoomName() const override { return strRoomName; }
    std::string GetAreaName() const override { return strAreaName; }
    std::string GetHallRootDir() const override { return strHallRoot; }
    bool SendChatText(const std::string &strText) override
    {
        // Sending "hi" here leaves "201210:hi", while the same text through Send201211 leaves
        // "201211:hi".
        sent.push_back("201210:" + strText);
        return true;
    }
    bool Send201211(const std::string &strText) override
    {
        sent.push_back("201211:" + strText);
        return true;
    }
    uint32_t OnDebugCommand(const std::string &strText) override
    {
        // Recorded before the match, so commands that are not handled show up in the list as well.
        debugCommands.push_back(strText);
        for (const std::string &command : handledCommands) {
            // The whole text must be equal, case included; a command followed by arguments does
            // not match its bare name.
            if (command == strText)
                return 1;
        }
        return 0;
    }
    std::string GetExtraText() const override { return strExtraText; }
    bool IsHandRunning() const override { return bHandRunning; }
    std::string FormatRoundSummary() const override { return strRoundSummary; }
    std::string FormatHandResultLine() const override { return strHandResult; }
    void StartNoticeDownload() override { ++nNoticeDownloads; }
    void OpenUrl(const std::string &strAddress, bool bSigned) override { opened.emplace_back(strAddress, bSigned); }

private:
    static std::string Find(const std::map<int32_t, std::string> &table, int32_t nUserId)
    {
        // Uses find because the table is const and a lookup must not add an entry; an unknown id
        // gives an empty text.
        auto it = table.find(nUserId);
        return it == table.end() ? std::string() : it->second;
    }
};
