/*
 * Handles two kinds of request in the player list: letting an onlooker see the own tiles, and
 * answering a player who wants to leave. Menu commands and pop-up answers both end as window
 * messages, which OnMessage routes to OnLookOnPermit or OnExitAnswer, so each decision has a
 * single place where it takes effect. Everything else goes on to the base pane.
 */
#include "shell/CPlayerView.h"

#include "controls/CColumnListCtrl.h"
#include "controls/COwnerDrawMenu.h"
#include "controls/MenuFlags.h"
#include "net/IGameChatView.h"
#include "platform/ChatText.h"
#include "platform/GbkText.h"
#include "shell/BuiltinSound.h"
#include "shell/IPaneAppHost.h"
#include "shell/ShellMessages.h"


namespace {

using platform::kWhite;
// The chat colour of the exit answer line.
constexpr int kExitAnswerColour = 2906200;

}  // namespace

CPlayerView::CPlayerView(IPaneAppHost &host, QWidget *pParent) : CGamePlayerView(host, pParent) {}

void CPlayerView::SetListBackground(platform::COLORREF crBack)
{
    QPalette palette = GetList().palette();
    palette.setColor(QPalette::Base, platform::ColorrefToQColor(crBack));
    GetList().setPalette(palette);
}

void CPlayerView::OnGameStart()
{
    // The base runs first so that the white set afterwards has the last word on the background.
    CGamePlayerView::OnGameStart();
    SetListBackground(kWhite);
}

void CPlayerView::AdjustContextMenu(COwnerDrawMenu &menu)
{
    int32_t nUserId = int32_t(GetCurrentUserId());
    // The item applies only to an onlooker seated at the own chair, and only while the own user is
    // playing rather than looking on.
    bool bWatchesMe = m_host.IsOnlookerUser(nUserId) && !m_host.IsLookOn() &&
                      m_host.GetUserChair(nUserId) == m_host.GetMyChair();
    if (!bWatchesMe) {
        menu.EnableMenuItem(kCmdLookOn, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
        return;
    }
    menu.EnableMenuItem(kCmdLookOn, MF_BYCOMMAND | MF_ENABLED);
    std::string strName = GetList().GetItemText(GetCurrentRow(), 0);
    // The text names what a click will do, not the present state: an onlooker who is allowed gets
    // "禁止", one who is not gets "允许".
    std::string strText = IsLookOnAllowed(uint32_t(nUserId)) ? platform::Gbk(u8"禁止") : platform::Gbk(u8"允许");
    strText += strName + platform::Gbk(u8"看牌");
    menu.SetMenuText(kCmdLookOn, strText.c_str(), MF_BYCOMMAND);
}

void CPlayerView::OnCommand(int nCommand)
{
    if (nCommand == kCmdLookOn) {
        OnToggleLookOn();
        return;
    }
    CGamePlayerView::OnCommand(nCommand);
}

void CPlayerView::OnToggleLookOn()
{
    uint32_t dwUserId = GetCurrentUserId();
    // The current user may no longer have a row when the command arrives.
    if (FindRow(dwUserId) < 0)
        return;
    // Sent to the pane itself with the opposite of the present state, so the menu takes the same
    // path through OnMessage as any other sender of this message.
    platform::SendMessage(GetHandle(), WM_PLAYER_LOOKONPERMIT, platform::WPARAM(dwUserId),
                          IsLookOnAllowed(dwUserId) ? 0 : 1);
}

void CPlayerView::OnLookOnPermit(uint32_t dwLookerId, uint32_t dwAllow)
{
    // Any non-zero value becomes 1, the form passed to the host and put into the chat block.
    uint32_t dwFlag = dwAllow != 0 ? 1 : 0;
    // The host decides first. If it declines, neither the local permission nor the chat changes,
    // so the list can't show a state the host did not accept.
    if (!m_host.SetLookAtTilesPermission(dwLookerId, dwFlag))
        return;
    if (dwFlag != 0)
        AllowLooker(dwLookerId);
    else
        ForbidLooker(dwLookerId);
    IGameChatView *pChat = m_host.GetChatView();
    if (pChat == nullptr)
        return;
    // Ten words in fixed order: own user, room, table, chair, onlooker, flag, then four zeros.
    std::vector<uint8_t> block = MakeWordBlock({m_host.GetMyUserId(), m_host.GetRoomId(), m_host.GetTableNo(),
                                                m_host.GetMyChair(), int32_t(dwLookerId), int32_t(dwFlag), 0, 0, 0,
                                                0});
    pChat->AddLookOnPermissionLine(block);
}

void CPlayerView::ShowExitRequestPopup(uint32_t dwAskerId, Payload reason)
{
    // The sound plays even when no factory is set and no pop-up follows.
    m_host.PlayBuiltinSound(kBuiltinSoundRequest);
    if (!m_exitPopupFactory)
        return;
    if (CNotifyPopup *pPopup = m_exitPopupFactory(GetHandle(), dwAskerId, reason))
        OpenRequestPopup(pPopup, QSize(215, 125), true);
}

void CPlayerView::OnExitAnswer(uint32_t dwAskerId, uint32_t dwAnswer)
{
    // Both user names are escaped before they join the line, because the line itself carries
    // markup such as the colour tag.
    std::string strLine = " <c=" + std::to_string(kExitAnswerColour) + ">" +
                          platform::EscapeChatText(m_host.GetUserName(m_host.GetMyUserId()));
    strLine += dwAnswer != 0 ? platform::Gbk(u8"答应") : platform::Gbk(u8"拒绝");
    strLine += platform::EscapeChatText(m_host.GetUserName(int32_t(dwAskerId))) + platform::Gbk(u8"的退出请求 \r\n");
    m_host.AddChatText(strLine);
    // The answer goes out under the asker's id, after the local chat line has been added.
    m_host.SendExitAnswer(dwAskerId, dwAnswer);
}

platform::LRESULT CPlayerView::OnMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                                         std::unique_ptr<platform::MessagePayload> payload)
{
    if (message == WM_PLAYER_LOOKONPERMIT) {
        OnLookOnPermit(uint32_t(wParam), uint32_t(lParam));
        return 0;
    }
    if (message == WM_PLAYER_EXITANSWER) {
        OnExitAnswer(uint32_t(wParam), uint32_t(lParam));
        return 0;
    }
    // The payload is moved on, as it has a single owner; the two messages above use only their
    // number parameters.
    return CGamePlayerView::OnMessage(message, wParam, lParam, std::move(payload));
}
