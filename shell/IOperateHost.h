#pragma once
// What the operate pane needs of the application: the screen class, the rule
// object's seat flag, the rules page and the browser, the settings dialog,
// the main window's closing road, the table pane's background colour and
// the skin manager. The
// application implements it; tests fake it. UI thread only.
#include "platform/qt/SystemColors.h"

#include <cstdint>
#include <string>

class CSkinManager;

class IOperateHost {
public:
    virtual ~IOperateHost() = default;

    virtual bool IsSmallScreen() const = 0;
    // The rule object's seat flag; 1 before the rule object exists.
    virtual int32_t GetSeatFlag() const = 0;
    // "<web base>rules/<short name>.html".
    virtual std::string GetRulesUrl() const = 0;
    virtual void OpenUrl(const std::string &strAddress, bool bSigned) = 0;
    // The modal settings dialog; returns when it is closed.
    virtual void ShowSettingsDialog() = 0;
    // The main window's WM_CLOSE: its normal exit order.
    virtual void CloseMainWindow() = 0;
    virtual platform::COLORREF GetTableBackgroundColour() const = 0;
    // The application's skin manager; null before it exists.
    virtual const CSkinManager *GetSkinManager() const = 0;
};
