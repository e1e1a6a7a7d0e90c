#include "shell/CAdvertAppBridge.h"

#include "shell/CGameApp.h"

namespace {

// The list background of the game's panes.
constexpr platform::COLORREF kListBkColor = 0xFFFFF0;

}  // namespace

CAdvertAppBridge &CAdvertAppBridge::Instance()
{
    static CAdvertAppBridge s_bridge;
    return s_bridge;
}

void CAdvertAppBridge::OpenUrl(const std::string & /*strAddress*/, bool /*bSigned*/)
{
}

std::string CAdvertAppBridge::BuildSignedUrl(const std::string &strAddress, bool bSigned)
{
    CGameApp *pApp = CGameApp::GetApp();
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
    return std::string();
}

platform::COLORREF CAdvertAppBridge::GetSkinColor(std::string_view /*section*/, std::string_view /*key*/,
                                                  platform::COLORREF crDefault) const
{
    return crDefault;
}

platform::COLORREF CAdvertAppBridge::GetListBkColor() const
{
    return kListBkColor;
}

int CAdvertAppBridge::GetHandNumber() const
{
    return 0;
}

bool CAdvertAppBridge::IsSilverGame() const
{
    return false;
}
