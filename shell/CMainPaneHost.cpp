/*
 * Turns the panes' requests into calls on the application, its connection and the frame, and keeps
 * no state beyond the two references. Queries are answered with what the application holds at that
 * moment. Sounds, links and the settings dialog go to the application, and calls about other
 * players go to the connection. Requests to the chat input and to the main window travel as window
 * messages: the chat text is sent and handled at once, while the close is posted and handled
 * later.
 */
#include "shell/CMainPaneHost.h"

#include "mahjong/rules/CGameRule.h"
#include "shell/CGameChatViewvok.h"
#include "shell/CMJGameFrameWnd.h"
#include "shell/CMainApp.h"
#include "shell/ShellMessages.h"
#include "shell/ShellPaths.h"

namespace {

// The table pane's background where no skin picture covers it.
constexpr platform::COLORREF kTableBackground = 0x000000;

}  // namespace

// These calls name the base class, so they reach CGameApp's own version even if CMainApp overrides
// it; the portrait and onlooker calls further down go through CMainApp itself.
int32_t CMainPaneHost::GetMyUserId() const { return m_app.CGameApp::GetMyUserId(); }
int32_t CMainPaneHost::GetMyChair() const { return m_app.CGameApp::GetMyChair(); }
bool CMainPaneHost::IsLookOn() const { return m_app.CGameApp::IsLookOn() != 0; }
int32_t CMainPaneHost::GetRoomId() const { return m_app.CGameApp::GetRoomId(); }
int32_t CMainPaneHost::GetTableNo() const { return m_app.CGameApp::GetTableNo(); }
bool CMainPaneHost::TestRoomOption4() const { return m_app.CGameApp::TestRoomOption4(); }
bool CMainPaneHost::IsSmallScreen() const { return m_app.CGameApp::IsSmallScreen(); }

UserRecord *CMainPaneHost::FindUserRecord(int32_t nUserId)
{
    return m_app.CGameApp::FindUserRecord(nUserId);
}

// The application's records are its own, not constant: the pane updates
// the seat records at a hand's end.
UserRecord *CMainPaneHost::GetSeatRecord(int nChair)
{
    // The cast drops const from the application's own pointer and copies nothing, so what a pane
    // writes here is what the next reader of the record finds.
    return const_cast<UserRecord *>(m_app.CGameApp::GetSeatRecord(nChair));
}

UserRecord *CMainPaneHost::GetLookerRecord(int nIndex)
{
    return const_cast<UserRecord *>(m_app.CGameApp::GetLookerRecord(nIndex));
}

std::string CMainPaneHost::GetSeatName(int nChair) const { return m_app.CGameApp::GetSeatName(nChair); }
std::string CMainPaneHost::GetUserName(int32_t nUserId) const { return m_app.CGameApp::GetUserName(nUserId); }
std::string CMainPaneHost::GetUserDisplayName(int32_t nUserId) const
{
    return m_app.CGameApp::GetUserDisplayName(nUserId);
}
int CMainPaneHost::GetUserChair(int32_t nUserId) const { return m_app.CGameApp::GetUserChair(nUserId); }
int32_t CMainPaneHost::GetUserPortraitId(int32_t nUserId) const { return m_app.GetUserPortraitId(nUserId); }
bool CMainPaneHost::IsOnlookerUser(int32_t nUserId) const { return m_app.IsOnlooker(nUserId); }
int CMainPaneHost::GetPortraitIndex(int32_t nPortraitId) const { return m_app.GetPortraitIndex(nPortraitId); }
const QPixmap *CMainPaneHost::GetPortrait(int nIndex, bool bSmall) const { return m_app.GetPortrait(nIndex, bSmall); }
std::string CMainPaneHost::GetPortraitDir() const { return m_app.GetPortraitDir(); }
// The leading :: is needed: without it the name would find this method, which would then call
// itself without end.
std::string CMainPaneHost::GetHallRootDir() const { return ::GetHallRootDir(); }

void CMainPaneHost::PlayBuiltinSound(uint32_t dwSoundId, uint32_t dwFlags)
{
    m_app.PlaySound(int32_t(dwSoundId), dwFlags);
}

void CMainPaneHost::AddChatText(const std::string &strMarkup) { m_app.AddChatText(strMarkup); }

IGameChatView *CMainPaneHost::GetChatView() { return m_frame.GetChatView(); }

void CMainPaneHost::SetChatInput(const std::string &strText)
{
    // Sent rather than posted, so the chat has handled the text by the time this returns. The
    // message carries its own copy of the string; without a chat pane the text is dropped.
    if (CGameChatViewvok *pChat = m_frame.GetChatView())
        platform::SendMessage(pChat->GetHandle(), WM_GAME_CHATINPUT, 0, 0,
                              std::make_unique<platform::ValuePayload<std::string>>(strText));
}

void CMainPaneHost::ShowUserInHall(int32_t nUserId) { m_app.AskHallForUser(m_frame.GetHandle(), nUserId); }

// The connection's result is passed on unchanged here and in the two calls below, so a pane has to
// look at it to learn of a failure.
bool CMainPaneHost::CallPlayer(uint32_t dwUserId) { return m_app.GetMainConnection().CallPlayer(dwUserId); }

bool CMainPaneHost::SetLookAtTilesPermission(uint32_t dwLookerId, uint32_t dwAllow)
{
    return m_app.GetMainConnection().SetLookAtTilesPermission(dwLookerId, dwAllow);
}

bool CMainPaneHost::SendExitAnswer(uint32_t dwAskerId, uint32_t dwAnswer)
{
    return m_app.GetMainConnection().SendExitAnswer(dwAskerId, dwAnswer);
}

CGameRule *CMainPaneHost::GetGameRule() { return m_app.GetGameRule(); }

CAdvertBetView *CMainPaneHost::GetBetView() { return m_frame.GetBetView(); }

int32_t CMainPaneHost::GetSeatFlag() const
{
    CGameRule *pRule = m_app.GetGameRule();
    // Without a rule object the answer is 1, which a caller cannot tell from a 1 given by the rule
    // itself.
    return pRule != nullptr ? pRule->GetSeatFlag() : 1;
}

std::string CMainPaneHost::GetRulesUrl() const { return m_app.GetRulesUrl(); }
void CMainPaneHost::OpenUrl(const std::string &strAddress, bool bSigned) { m_app.OpenUrl(strAddress, bSigned); }
void CMainPaneHost::ShowSettingsDialog() { m_app.ShowSettingsDialog(); }

void CMainPaneHost::CloseMainWindow()
{
    // Posted, so the close is handled after the calling pane's own handler has returned. A direct
    // close could destroy the pane while its code is still running.
    platform::PostMessage(m_frame.GetHandle(), WM_FRAME_CLOSE, 0, 0);
}

// A fixed colour that does not follow the skin.
platform::COLORREF CMainPaneHost::GetTableBackgroundColour() const { return kTableBackground; }

const CSkinManager *CMainPaneHost::GetSkinManager() const { return m_app.GetSkinManager(); }
