/*
 * Composes the mahjong lines of the chat pane as markup text and hands them to AddLine. The
 * wording of results and summaries comes from the host, while the two push lines are built here
 * from payload words and names the host looks up. Without a host no line is written.
 */
#include "shell/CMJGameChatView.h"

#include "platform/ChatText.h"
#include "platform/GbkText.h"
#include "platform/qt/SystemColors.h"
#include "shell/IGameChatHost.h"

#include <QPainter>

namespace {

constexpr platform::COLORREF kStartedColor = 8421504;
constexpr platform::COLORREF kPermissionColor = 2906200;
constexpr int kFaceIconSize = 20;

}  // namespace

CMJGameChatView::CMJGameChatView(QWidget *pParent) : CGameChatView(pParent)
{
    SetChatBackground(platform::ColorrefToQColor(kListBkColor));
    SetFaceButtonIcon(MakeFaceButtonIcon());
}

QImage CMJGameChatView::MakeFaceButtonIcon()
{
    QImage icon(kFaceIconSize, kFaceIconSize, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(160, 110, 0));
    painter.setBrush(QColor(255, 210, 40));
    painter.drawEllipse(QRectF(1.5, 1.5, 17, 17));
    painter.setBrush(QColor(60, 40, 0));
    painter.drawEllipse(QRectF(6, 6, 2.5, 3));
    painter.drawEllipse(QRectF(11.5, 6, 2.5, 3));
    painter.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock: the
    // arc runs from 200 to 340 degrees, through the bottom at 270, and so forms the smile.
    painter.drawArc(QRectF(5.5, 6, 9, 8), 200 * 16, 140 * 16);
    return icon;
}

void CMJGameChatView::AddRoundSummaryLine()
{
    if (m_pHost != nullptr)
        AddLine(m_pHost->FormatRoundSummary());
}

void CMJGameChatView::AddGameStartedLine(Payload payload)
{
    int32_t nUserId = 0;
    // A payload whose word 0 cannot be read drops the line, so no name is looked up for a made-up
    // id 0.
    if (m_pHost == nullptr || !chat_payload::ReadWord(payload, 0, nUserId))
        return;
    // Only the name is escaped: the colour tag must work as markup, but a tag typed into a name
    // must show as plain text.
    AddLine("<c=" + std::to_string(kStartedColor) + "> " +
            platform::EscapeChatText(m_pHost->GetUserDisplayName(nUserId)) + platform::Gbk(u8" 已经开始\r\n"));
}

void CMJGameChatView::AddHandResultLine()
{
    if (m_pHost != nullptr)
        AddLine(m_pHost->FormatHandResultLine());
}

void CMJGameChatView::AddLookOnPermissionLine(Payload payload)
{
    int32_t nPlayer = 0;
    int32_t nLooker = 0;
    int32_t nAllowed = 0;
    if (m_pHost == nullptr || !chat_payload::ReadWord(payload, 0, nPlayer) ||
        !chat_payload::ReadWord(payload, 4, nLooker) || !chat_payload::ReadWord(payload, 5, nAllowed))
        return;
    // With player A, onlooker B and permission 0 the line reads A禁止B看牌; any other permission value
    // gives A允许B看牌.
    AddLine(" <c=" + std::to_string(kPermissionColor) + ">" +
            platform::EscapeChatText(m_pHost->GetUserName(nPlayer)) +
            platform::Gbk(nAllowed != 0 ? u8"允许" : u8"禁止") +
            platform::EscapeChatText(m_pHost->GetUserName(nLooker)) + platform::Gbk(u8"看牌 \r\n"));
}

void CMJGameChatView::OnGameStart()
{
    // The base class's start handling runs first and does not depend on the host.
    CGameChatView::OnGameStart();
    if (m_pHost == nullptr)
        return;
    std::string strExtra = m_pHost->GetExtraText();
    if (!strExtra.empty())
        AddLine(strExtra);
    // A client that enters a running game sees where the round stands.
    if (m_pHost->IsHandRunning())
        AddRoundSummaryLine();
}
