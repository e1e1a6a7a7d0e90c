#pragma once
// The advert panes' and web controls' view of the application object: each
// call goes to the process's CGameApp (the game's parts to CMJGameApp and its
// rule object) when there is one, else answers the panes' defaults.
#include "shell/IBrowserApp.h"

class CGameApp;

class CAdvertAppBridge : public IAdvertPaneApp {
public:
    // The bridge of the process's application object.
    static CAdvertAppBridge &Instance();

    void OpenUrl(const std::string &strAddress, bool bSigned) override;
    std::string BuildSignedUrl(const std::string &strAddress, bool bSigned) override;
    bool IsStandalone() const override { return false; }
    std::string GetSeatName(int nChair) const override;
    const UserRecord *GetSeatRecord(int nIndex) const override;
    std::string GetGameIniPath() const override;
    platform::COLORREF GetSkinColor(std::string_view section, std::string_view key,
                                    platform::COLORREF crDefault) const override;
    platform::COLORREF GetListBkColor() const override;
    int GetHandNumber() const override;
    bool IsSilverGame() const override;
};
