/*
 * Forwards the chat pane's calls to the object that can answer them. Optional targets are tested
 * at the moment of the call, so the setters can run in any order and a target can go back to null
 * between calls. A missing one gives false, 0 or an empty string, which the caller can't tell from
 * a real answer of that value.
 */
#include "shell/CGameChatAppHost.h"

#include "engine/core/GameBase.h"
#include "mahjong/rules/CGameRule.h"
#include "net/CGameConnection.h"
#include "shell/CGameApp.h"
#include "shell/ShellPaths.h"
#include "shell/ShellText.h"

std::string CGameChatAppHost::GetUserName(int32_t nUserId) const
{
    return m_app.GetUserName(nUserId);
}

std::string CGameChatAppHost::GetUserDisplayName(int32_t nUserId) const
{
    return m_app.GetUserDisplayName(nUserId);
}

int32_t CGameChatAppHost::GetMyUserId() const
{
    return m_app.CGameApp::GetMyUserId();
}

int CGameChatAppHost::GetTableNo() const
{
    return m_app.CGameApp::GetTableNo();
}

std::string CGameChatAppHost::GetRoomName() const
{
    return ReadTextField(m_app.GetRoomInfo().szRoomName);
}

std::string CGameChatAppHost::GetAreaName() const
{
    return ReadTextField(m_app.GetRoomInfo().szAreaName);
}

std::string CGameChatAppHost::GetHallRootDir() const
{
    // The leading :: picks the free function; without it this method would call itself without
    // end.
    return ::GetHallRootDir();
}

bool CGameChatAppHost::SendChatText(const std::string &strText)
{
    return m_pConnection != nullptr && m_pConnection->SendChatText(strText);
}

bool CGameChatAppHost::Send201211(const std::string &strText)
{
    return m_pConnection != nullptr && m_pConnection->Send201211(strText);
}

uint32_t CGameChatAppHost::OnDebugCommand(const std::string &strText)
{
    // SendInput takes only 1 as a handled command, so the 0 given without a game lets the text go
    // on to the table.
    return m_pGame != nullptr ? m_pGame->OnDebugCommand(strText) : 0;
}

std::string CGameChatAppHost::GetExtraText() const
{
    return m_pRule != nullptr ? m_pRule->GetExtraText() : std::string();
}

bool CGameChatAppHost::IsHandRunning() const
{
    return m_pRule != nullptr && m_pRule->IsHandRunning();
}

std::string CGameChatAppHost::FormatRoundSummary() const
{
    return m_pRule != nullptr ? m_pRule->FormatRoundSummary() : std::string();
}

std::string CGameChatAppHost::FormatHandResultLine() const
{
    return m_pRule != nullptr ? m_pRule->FormatHandResultLine() : std::string();
}

void CGameChatAppHost::StartNoticeDownload()
{
    if (m_startNoticeDownload)
        m_startNoticeDownload();
}

void CGameChatAppHost::OpenUrl(const std::string &strAddress, bool bSigned)
{
    if (m_openUrl)
        m_openUrl(strAddress, bSigned);
}
