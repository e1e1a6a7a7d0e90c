/*
 * Overrides the calls through which the application would reach the user, the browser or the end
 * of its loop, so that a call is noted in a public container or counter and returns without
 * waiting. A test sets answers, bForceExit or the exit hook before it drives the application and
 * reads the records afterwards. A launcher start also leaves its window and launch number in
 * launched, which ReturnLaunch posts back when the test decides that the launcher has returned.
 */
#pragma once
// The program's application for tests in one process: its boxes, pauses,
// browser and end of the loop are recorded instead of shown, waited, opened
// and run. A box answers with the next scripted answer (IDOK when none).
#include "shell/CMainApp.h"
#include "shell/CUrlLaunchWait.h"

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class CTestMainApp : public CMainApp {
public:
    struct Box {
        std::string strText;
        int nSeconds = 0;
        uint32_t dwStyle = 0;
        int nExtraHeight = 0;
        bool bModal = false;
    };

    CTestMainApp()
    {
        // The lambda holds this, so it may be called only while the object lives.
        SetPauseHook([this](uint32_t uMs) { vecPauses.push_back(uMs); });
    }

    int ShowTimedBox(const std::string &strText, const std::string &, const std::string &, int &nSeconds,
                     uint32_t dwStyle, int nExtraHeight, int, bool) override
    {
        // nSeconds is only read, so the caller's variable shows no time gone by. Answers are used
        // up in order: with one queued, the first box gets it and the second gets IDOK.
        vecBoxes.push_back({ strText, nSeconds, dwStyle, nExtraHeight, true });
        if (answers.empty())
            return IDOK;
        int nAnswer = answers.front();
        answers.pop_front();
        return nAnswer;
    }
    using CMainApp::ShowTimedLinkMessage;
    void ShowTimedLinkMessage(const std::string &strText, const std::string &, const std::string &,
                              const std::string &, bool, int nSeconds, uint32_t dwStyle, int nExtraHeight, int, bool,
                              bool) override
    {
        // Shares vecBoxes with the modal boxes, so the order between both kinds is kept; bModal
        // tells them apart.
        vecBoxes.push_back({ strText, nSeconds, dwStyle, nExtraHeight, false });
    }
    void ShowMessageBox(const std::string &strText) override { vecMessages.push_back(strText); }
    void OpenInBrowser(const std::string &strAddress) override { vecOpened.push_back(strAddress); }
    void StartBrowserLauncher(const std::string &strAddress, platform::HWND hNotify,
                              platform::WPARAM nLaunch) override
    {
        vecOpened.push_back(strAddress);
        // A second start overwrites the first, so only the latest launch can be returned.
        launched = {hNotify, nLaunch};
    }
    // The last launcher started returns.
    void ReturnLaunch() { platform::PostMessage(launched.first, CUrlLaunchWait::WM_LAUNCH_RETURNED, launched.second, 0); }
    void OnMainWindowClosed() override { ++nLoopEnds; }
    bool AskToStartHall(const std::string &strText) override
    {
        vecHallQuestions.push_back(strText);
        return false;
    }
    bool RunExitRequestDialog() override
    {
        ++nExitDialogs;
        // Runs before bForceExit is read, so the hook can still decide the dialog's answer.
        if (exitDialogHook)
            exitDialogHook();
        return bForceExit;
    }

    std::vector<Box> vecBoxes;
    std::vector<std::string> vecHallQuestions;
    std::vector<std::string> vecMessages;
    std::deque<int> answers;
    std::vector<uint32_t> vecPauses;
    std::vector<std::string> vecOpened;
    std::pair<platform::HWND, platform::WPARAM> launched{};
    int nLoopEnds = 0;
    int nExitDialogs = 0;
    bool bForceExit = false;
    void SetExitDialogHook(std::function<void()> hook) { exitDialogHook = std::move(hook); }
    std::function<void()> exitDialogHook;
};
