#include "shell/CMJGameFrameWnd.h"

#include "mahjong/rules/CGameRule.h"
#include "shell/CAdHistoryView.h"
#include "shell/CGameChatViewvok.h"
#include "shell/CMJGameApp.h"
#include "shell/CMJOperateView.h"
#include "shell/CMJGameTableView.h"
#include "shell/CPlayerView.h"
#include "shell/CMainSeatPanel.h"
#include "shell/CSkinLibrary.h"
#include "shell/CZQGameTableView.h"
#include "shell/ShellMessages.h"

#include <QEvent>
#include <QResizeEvent>
#include <algorithm>

namespace {

// A pane lies one pixel over its splitter cell on every side: a column gives
// its pane two pixels more than its own width.
constexpr int kPaneOverCell = 2;

}  // namespace

CMJGameFrameWnd::CMJGameFrameWnd(CMJGameApp &app) : CGameFrameWnd(app), m_mjApp(app) {}

CGameChatViewvok *CMJGameFrameWnd::GetChatView()
{
    return m_mjApp.IsSmallChat() ? nullptr : m_pChat;
}

CGameRule *CMJGameFrameWnd::GetGameRule() const
{
    return m_mjApp.GetGameRule();
}

platform::LRESULT CMJGameFrameWnd::OnMessage(platform::UINT message, platform::WPARAM wParam,
                                             platform::LPARAM lParam,
                                             std::unique_ptr<platform::MessagePayload> payload)
{
    if (message == WM_FRAME_SHOWDETAILS) {
        if (auto *pRecord = dynamic_cast<platform::ValuePayload<UserRecord> *>(payload.get()))
            m_mjApp.ShowPlayerDetails(pRecord->value);
        return 0;
    }
    return CGameFrameWnd::OnMessage(message, wParam, lParam, std::move(payload));
}

bool CMJGameFrameWnd::CreateSplitters(QWidget *pTable, QWidget *pOperate, QWidget *pAdvert, QWidget *pPlayers,
                                      QWidget *pChat)
{
    m_pOuter = new CSkinSplitterWnd(this);
    if (!m_pOuter->CreateStatic(1, 2))
        return false;
    setCentralWidget(m_pOuter);
    m_pRight = new CSkinSplitterWnd(m_pOuter);
    if (!m_pRight->CreateStatic(4, 1))
        return false;
    bool bMade = m_pOuter->CreateView(0, 0, pTable, QSize(0, 0)) &&
                 m_pRight->CreateView(0, 0, pOperate, QSize(0, 0)) &&
                 m_pRight->CreateView(1, 0, pAdvert, QSize(0, 0)) &&
                 m_pRight->CreateView(2, 0, pPlayers, QSize(0, 0)) &&
                 m_pRight->CreateView(3, 0, pChat, QSize(0, 0)) && m_pOuter->CreateView(0, 1, m_pRight, QSize(0, 0));
    if (bMade)
        ApplyPaneSizes();
    return bMade;
}

void CMJGameFrameWnd::ApplyPaneSizes()
{
    if (m_pOuter == nullptr || m_pRight == nullptr)
        return;
    CGameRule *pRule = GetGameRule();
    int nTableWidth = pRule != nullptr ? pRule->GetTablePaneWidth() : 0;
    m_pOuter->SetColumnInfo(0, std::max(0, nTableWidth), 0);
    m_pRight->SetRowInfo(0, pRule != nullptr ? pRule->GetOperatePaneHeight() : 0, 0);
    m_pRight->SetRowInfo(1, kAdvertPaneHeight, 0);
    m_pRight->SetRowInfo(2, pRule != nullptr ? pRule->GetPlayerPaneHeight() : 0, 0);
    // The chat takes what is left.
    m_pRight->SetRowInfo(3, 0, 0);
    HoldPaneWidths();
}

void CMJGameFrameWnd::SetLeastTableWidth(int nWidth)
{
    m_nLeastTableWidth = std::max(nWidth, 0);
    HoldPaneWidths();
}

void CMJGameFrameWnd::HoldPaneWidths()
{
    if (m_pOuter == nullptr || m_pRight == nullptr)
        return;
    m_pOuter->SetColumnLeast(0, std::max(m_nLeastTableWidth - kPaneOverCell, 0));
    const int nColumn = m_pOperate != nullptr ? m_pOperate->GetLeastWidth() : 0;
    m_pOuter->SetColumnLeast(1, std::max(nColumn - kPaneOverCell, 0));
    m_pOuter->RecalcLayout();
    m_pRight->RecalcLayout();
}

// The splitter has already been laid out in the new size with the table's
// old width (held to the least widths); the table now takes its share.
void CMJGameFrameWnd::resizeEvent(QResizeEvent *pEvent)
{
    CGameFrameWnd::resizeEvent(pEvent);
    CGameRule *pRule = GetGameRule();
    if (m_pOuter == nullptr || pRule == nullptr || pEvent->oldSize().width() == width())
        return;
    m_pOuter->SetColumnInfo(0, std::max(0, pRule->GetTablePaneShare(width())), 0);
    HoldPaneWidths();
}

void CMJGameFrameWnd::LoadSkinBitmaps()
{
    CSkinLibrary &skin = CSkinLibrary::Instance();
    const QPixmap *pVertical = skin.GetBitmapRes("SplitterVerBK");
    const QPixmap *pHorizontal = skin.GetBitmapRes("SplitterHorBK");
    for (CSkinSplitterWnd *pSplitter : { m_pOuter, m_pRight }) {
        if (pSplitter == nullptr)
            continue;
        pSplitter->SetBitmaps(pVertical != nullptr ? *pVertical : QPixmap(),
                              pHorizontal != nullptr ? *pHorizontal : QPixmap());
        pSplitter->SetDrawStyle(CSkinSplitterWnd::kStyleBitmap);
    }
    if (m_pOperate != nullptr)
        m_pOperate->ApplySkin();
    // The advert pane keeps the skin's background too: after a skin change
    // it takes the new one with the others.
    if (m_pAdvert != nullptr)
        m_pAdvert->ApplySkin();
    // The skin sets the operate buttons' width.
    HoldPaneWidths();
    if (auto *pClassic = dynamic_cast<CMJGameTableView *>(m_pTable)) {
        pClassic->LoadSkinBitmaps();
    } else if (CSeatPanel *pSeats = m_mjApp.GetSeatPanel()) {
        // The engine table's own skin pictures: its game's drawing resources
        // are none here, the seat panel's banker mark.
        pSeats->LoadBankerBitmap();
    }
}
