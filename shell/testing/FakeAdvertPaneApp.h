/*
 * Answers from public members that a test fills directly, with no link kept between them. The
 * names in seatNames and the records in seats are separate stores: SetSeat writes only a record,
 * so a test that relies on GetSeatName fills seatNames as well. Opening an address only adds a
 * line to a list.
 */
#pragma once
// An application for the advert panes and browser controls: seat names and
// records, settings and the rule object's words as the test sets them; the
// addresses opened and signed are recorded.
#include "shell/HallLayouts.h"
#include "shell/IBrowserApp.h"
#include "shell/ShellText.h"
#include "shell/UrlQuery.h"

#include <array>
#include <map>
#include <string>
#include <vector>

class FakeAdvertPaneApp : public IAdvertPaneApp {
public:
    std::vector<std::string> opened;  // "<address> sign=<0|1>"
    std::array<std::string, 4> seatNames;
    std::array<UserRecord, kSeatRecordCount> seats{};
    std::string strIniPath;
    std::map<std::string, platform::COLORREF> skinColors;  // by key
    platform::COLORREF crListBk = 0xFFFFF0;
    int nHandNumber = 0;
    bool bSilverGame = false;
    bool bStandalone = false;

    void SetSeat(int nIndex, int32_t nUserId, const std::string &strName)
    {
        // The index is not checked here, unlike in GetSeatRecord, so it must lie between 0 and
        // kSeatRecordCount - 1.
        seats[nIndex].nUserId = nUserId;
        WriteTextField(seats[nIndex].szName, strName);
    }

    void OpenUrl(const std::string &strAddress, bool bSigned) override
    {
        opened.push_back(strAddress + " sign=" + (bSigned ? "1" : "0"));
    }
    std::string BuildSignedUrl(const std::string &strAddress, bool bSigned) override
    {
        // The signature is fixed so that results are predictable: "page" becomes
        // "page?uid=7&sign=abc", and "page?a=1" becomes "page?a=1&uid=7&sign=abc".
        return bSigned ? AppendUrlQuery(strAddress, "uid=7&sign=abc") : strAddress;
    }
    bool IsStandalone() const override { return bStandalone; }
    std::string GetSeatName(int nChair) const override
    {
        return nChair >= 0 && nChair < 4 ? seatNames[nChair] : std::string();
    }
    const UserRecord *GetSeatRecord(int nIndex) const override
    {
        // An index in range gives a pointer even for a seat that was never set; null means out of
        // range only.
        return nIndex >= 0 && nIndex < int(seats.size()) ? &seats[nIndex] : nullptr;
    }
    std::string GetGameIniPath() const override { return strIniPath; }
    platform::COLORREF GetSkinColor(std::string_view, std::string_view key,
                                    platform::COLORREF crDefault) const override
    {
        // The first argument is ignored, so a key has one colour whatever it is paired with.
        auto it = skinColors.find(std::string(key));
        return it != skinColors.end() ? it->second : crDefault;
    }
    platform::COLORREF GetListBkColor() const override { return crListBk; }
    int GetHandNumber() const override { return nHandNumber; }
    bool IsSilverGame() const override { return bSilverGame; }
};
