/*
 * Lets the table view query and drive the application through one interface, keeping no state but
 * a reference to the application, which must outlive this object. Values are converted to the
 * view's types on the way back. Lookups through the rule object or the skin manager, which may be
 * null, fall back to a default.
 */
#include "shell/CClassicViewAppHost.h"

#include "mahjong/rules/CGameRule.h"
#include "net/CMJGameConnection.h"
#include "shell/CMainApp.h"
#include "shell/CMainFrame.h"
#include "shell/CSkinLibrary.h"
#include "shell/ShellMessages.h"

namespace {

constexpr uint32_t kCodePlayerStarted = 201160;

}  // namespace

CMJGameBase *CClassicViewAppHost::GetClassicGame()
{
    return m_app.GetClassicGame();
}

CSeatPanel *CClassicViewAppHost::GetClassicSeatPanel()
{
    return m_app.GetSeatPanel();
}

CGameRule *CClassicViewAppHost::GetClassicRule()
{
    return m_app.GetGameRule();
}

bool CClassicViewAppHost::IsLookOn() const
{
    // The qualified call picks the base class's int getter even if a derived class declares the
    // same name; any nonzero value counts as true.
    return m_app.CGameApp::IsLookOn() != 0;
}

bool CClassicViewAppHost::GetEnteredAsPlayer() const
{
    return m_app.CGameApp::GetEnteredAsPlayer() != 0;
}

bool CClassicViewAppHost::IsGameRunning() const
{
    return m_app.IsGameRunning();
}

bool CClassicViewAppHost::IsSilent() const
{
    return m_app.IsSilent();
}

bool CClassicViewAppHost::HasMainWindow() const
{
    return m_app.GetFrame() != nullptr;
}

int32_t CClassicViewAppHost::GetMyChair() const
{
    return m_app.CGameApp::GetMyChair();
}

uint32_t CClassicViewAppHost::GetMyUserId() const
{
    return static_cast<uint32_t>(m_app.CGameApp::GetMyUserId());
}

uint32_t CClassicViewAppHost::GetRoomId() const
{
    return static_cast<uint32_t>(m_app.CGameApp::GetRoomId());
}

int32_t CClassicViewAppHost::GetTableNo() const
{
    return m_app.CGameApp::GetTableNo();
}

std::string CClassicViewAppHost::GetSeatDisplayName(int32_t nChair) const
{
    return m_app.CGameApp::GetSeatDisplayName(nChair);
}

int32_t CClassicViewAppHost::GetLookOnButtonHeight() const
{
    const CGameRule *pRule = m_app.GetGameRule();
    // Without a rule object the height is 0.
    return pRule != nullptr ? pRule->GetSeatCaptionThickness() : 0;
}

uint32_t CClassicViewAppHost::GetSkinColor(const std::string &strSection, const std::string &strKey, uint32_t dwDefault)
{
    CSkinManager *pSkins = m_app.GetSkinManager();
    return pSkins != nullptr ? pSkins->GetColor(strSection, strKey, dwDefault) : dwDefault;
}

const QPixmap *CClassicViewAppHost::GetSkinBitmap(const std::string &strName)
{
    // Bitmaps come from the process-wide library, not from the skin manager that GetSkinColor
    // asks.
    return CSkinLibrary::Instance().GetBitmapRes(strName);
}

void CClassicViewAppHost::PlaySound(int32_t nSoundId, uint32_t dwFlags)
{
    m_app.PlaySound(nSoundId, dwFlags);
}

void CClassicViewAppHost::AddChatText(const std::string &gbkMarkup)
{
    m_app.CGameApp::AddChatText(gbkMarkup);
}

bool CClassicViewAppHost::SendReady(std::string &gbkText)
{
    CGameConnection *pConnection = m_app.GetConnection();
    // Without a connection the result is false and gbkText keeps what the caller passed.
    return pConnection != nullptr && pConnection->SendReady(gbkText);
}

bool CClassicViewAppHost::Send229405()
{
    return m_app.GetMainConnection().Send229405();
}

bool CClassicViewAppHost::RequestLookAtTiles()
{
    return m_app.GetMainConnection().RequestLookAtTiles();
}

void CClassicViewAppHost::NotifyPlayerStarted(std::span<const uint8_t> body)
{
    m_app.DispatchNotify(kCodePlayerStarted, body);
}

void CClassicViewAppHost::ShowErrorAndClose(const std::string &gbkText)
{
    m_app.ShowMessageBox(gbkText);
    // The frame is fetched only after the modal box returns, as it may be gone by then. The close
    // is posted, not sent, so it runs from the message loop and not inside the view's call.
    if (CMainFrame *pFrame = m_app.GetFrame())
        platform::PostMessage(pFrame->GetHandle(), WM_FRAME_CLOSE, 0, 0);
}
