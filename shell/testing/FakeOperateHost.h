/*
 * Button actions end up as text lines in one log, in the order they were asked, while the getters
 * return fixed values or members the test sets. Nothing is opened or closed.
 */
#pragma once
// An application for the operate pane that records what its buttons asked.
#include "shell/IOperateHost.h"

#include <string>
#include <vector>

class FakeOperateHost : public IOperateHost {
public:
    bool IsSmallScreen() const override { return bSmallScreen; }
    int32_t GetSeatFlag() const override { return nSeatFlag; }
    std::string GetRulesUrl() const override { return "http://web.example/rules/Ruvo.html"; }
    void OpenUrl(const std::string &strAddress, bool bSigned) override
    {
        // The address is kept as given, with the flag as the last word: "page" unsigned gives
        // "open page unsigned".
        log.push_back("open " + strAddress + (bSigned ? " signed" : " unsigned"));
    }
    void ShowSettingsDialog() override { log.push_back("settings"); }
    void CloseMainWindow() override { log.push_back("close"); }
    platform::COLORREF GetTableBackgroundColour() const override { return 0x204020; }
    const CSkinManager *GetSkinManager() const override { return pSkinManager; }

    bool bSmallScreen = false;
    int32_t nSeatFlag = 1;
    // Borrowed and null by default; the test owns the manager it puts here.
    const CSkinManager *pSkinManager = nullptr;
    std::vector<std::string> log;
};
