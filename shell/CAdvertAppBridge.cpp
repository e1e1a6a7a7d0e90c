/*
 * Passes the panes' questions on to the application object, which is fetched anew in each
 * forwarding call and never stored, so the bridge can exist before any application does. Plain
 * calls go straight to CGameApp, while the hand number and the silver setting go on through
 * GetRule to the rule object. Each pointer on the way is checked for null before use.
 */
#include "shell/CAdvertAppBridge.h"

#include "mahjong/rules/CGameRule.h"
#include "shell/CMJGameApp.h"
#include "shell/CSkinManager.h"

namespace {

// The list background of the panes when no game application runs.
constexpr platform::COLORREF kListBkColor = 0xFFFFF0;

// Null both without an application and with one that is not a CMJGameApp: dynamic_cast passes a
// null pointer through as null.
CGameRule *GetRule()
{
    auto *pApp = dynamic_cast<CMJGameApp *>(CGameApp::GetApp());
    return pApp != nullptr ? pApp->GetGameRule() : nullptr;
}

}  // namespace

CAdvertAppBridge &CAdvertAppBridge::Instance()
{
    // Built on the first call; the panes keep its address as their default application.
    static CAdvertAppBridge s_bridge;
    return s_bridge;
}

void CAdvertAppBridge::OpenUrl(const std::string &strAddress, bool bSigned)
{
    if (CGameApp *pApp = CGameApp::GetApp())
        pApp->OpenUrl(strAddress, bSigned);
}

std::string CAdvertAppBridge::BuildSignedUrl(const std::string &strAddress, bool bSigned)
{
    CGameApp *pApp = CGameApp::GetApp();
    // Without an application the address comes back unchanged.
    return pApp != nullptr ? pApp->BuildSignedUrl(strAddress, bSigned) : strAddress;
}

std::string CAdvertAppBridge::GetSeatName(int nChair) const
{
    CGameApp *pApp = CGameApp::GetApp();
    return pApp != nullptr ? pApp->GetSeatName(nChair) : std::string();
}

const UserRecord *CAdvertAppBridge::GetSeatRecord(int nIndex) const
{
    CGameApp *pApp = CGameApp::GetApp();
    return pApp != nullptr ? pApp->GetSeatRecord(nIndex) : nullptr;
}

std::string CAdvertAppBridge::GetGameIniPath() const
{
    CGameApp *pApp = CGameApp::GetApp();
    return pApp != nullptr ? pApp->GetGameIniPath() : std::string();
}

platform::COLORREF CAdvertAppBridge::GetSkinColor(std::string_view section, std::string_view key,
                                                  platform::COLORREF crDefault) const
{
    CGameApp *pApp = CGameApp::GetApp();
    CSkinManager *pSkins = pApp != nullptr ? pApp->GetSkinManager() : nullptr;
    // The default is used here when there is no skin manager, and is also handed to the manager as
    // its own fallback.
    return pSkins != nullptr ? pSkins->GetColor(section, key, crDefault) : crDefault;
}

platform::COLORREF CAdvertAppBridge::GetListBkColor() const
{
    auto *pApp = dynamic_cast<CMJGameApp *>(CGameApp::GetApp());
    return pApp != nullptr ? pApp->GetListBkColor() : kListBkColor;
}

int CAdvertAppBridge::GetHandNumber() const
{
    CGameRule *pRule = GetRule();
    // CAdvertBetView::AddHandScores drops the amounts when the hand number is 0.
    return pRule != nullptr ? pRule->GetHandNumber() : 0;
}

bool CAdvertAppBridge::IsSilverGame() const
{
    CGameRule *pRule = GetRule();
    return pRule != nullptr && pRule->IsSilverGame() != 0;
}
