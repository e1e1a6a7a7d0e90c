/*
 * Builds the window's panes and the host objects they work through, then passes events between
 * them and the application. OnCreateClient must run first: it makes the table view, the pane host,
 * the panes and the chat host, wires them together and lays them out. Until then OpenSettlement
 * returns at once, for want of a pane host. The game start is handed on pane by pane, and a pane
 * that is absent is skipped.
 */
#include "shell/CMainFrame.h"

#include "platform/GbkText.h"
#include "mahjong/IMainTableView.h"
#include "platform/qt/ScreenCapture.h"
#include "shell/BuiltinSound.h"
#include "shell/CAdHistoryView.h"
#include "shell/CExitAnswerPopup.h"
#include "shell/CGameChatViewvok.h"
#include "shell/CMJGameTableView.h"
#include "shell/CMJGameTableView2.h"
#include "shell/CMJOperateView.h"
#include "shell/CMainApp.h"
#include "shell/CMainPaneHost.h"
#include "shell/CPlayerView.h"
#include "shell/CSettlementDlg.h"
#include "shell/ShellMessages.h"
#include "shell/ShellTexts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QComboBox>
#include <QLineEdit>

CMainFrame::CMainFrame(CMainApp &app) : CMJGameFrameWnd(app), m_app(app)
{
    // Installed on the application object, the filter sees a key press before the widget it is
    // meant for, whichever pane has the focus.
    qApp->installEventFilter(this);
    // Where the desktop cannot be grabbed, the table's screenshot shows
    // this window.
    SetCaptureWindow(this);
}

CMainFrame::~CMainFrame()
{
    // The panes outlive this body, but the shared pointer must not outlive the table. It is
    // cleared only while it still names this frame's table, so a view registered later by someone
    // else stays.
    if (GetMainTableView() == m_pTable)
        SetMainTableView(nullptr);
    SetCaptureWindow(nullptr);
    // Taken off while the object is still whole, so events raised during the destruction of
    // members and child widgets do not come through here.
    qApp->removeEventFilter(this);
}

// The dialog is filled before it is opened: the hand result, then the seat records, then Open over
// the table. It is made on the first call and reused, and only that first call hands it a game
// object.
void CMainFrame::OpenSettlement(ISettlementGame &game, std::span<const uint8_t> result,
                                std::span<const uint8_t> seatRecords)
{
    if (!m_pPaneHost)
        return;
    if (!m_pSettlement)
        m_pSettlement = std::make_unique<CSettlementDlg>(game, *m_pPaneHost);
    m_pSettlement->SetHandResult(result);
    // Each span runs from the chair's own record to the end of the block, so chair 2 starts at 2 *
    // kSeatResultBytes. The offset test keeps subspan in range; chairs past the end of a short
    // block are not set.
    for (size_t nChair = 0; nChair < CSettlementDlg::kChairs; ++nChair) {
        const size_t nOffset = nChair * CSettlementDlg::kSeatResultBytes;
        if (nOffset < seatRecords.size())
            m_pSettlement->SetSeatResult(nChair, seatRecords.subspan(nOffset));
    }
    m_pSettlement->Open(m_pTable);
}

bool CMainFrame::OnCreateClient()
{
    // Mode 1 gets the classic view with a host object of its own. Any other mode gets the second
    // view, and m_pClassicHost stays null.
    if (m_app.GetViewMode() == 1) {
        m_pClassicHost = std::make_unique<CClassicViewAppHost>(m_app);
        m_pTable = new CMJGameTableView(*m_pClassicHost, this);
    } else {
        // Held by its own type first, because the engine and the chat sink are set on it before it
        // goes into m_pTable.
        auto *pTable = new CMJGameTableView2(this);
        pTable->AttachEngine(m_app.GetGame());
        pTable->SetChatSink([this](const std::string &strText) { AddChatText(strText); });
        m_pTable = pTable;
    }
    SetMainTableView(m_pTable);
    // Must exist before the operate pane and the player list, whose constructors take it by
    // reference.
    m_pPaneHost = std::make_unique<CMainPaneHost>(m_app, *this);
    m_pOperate = new CMJOperateView(*m_pPaneHost, this);
    m_pAdvert = new CAdHistoryView(this);
    m_pPlayers = new CPlayerView(*m_pPaneHost, this);
    // Runs later, when the list wants a pop-up; by capturing the frame it finds the pane host at
    // that moment.
    m_pPlayers->SetExitPopupFactory([this](platform::HWND hOwner, uint32_t dwAskerId, std::span<const uint8_t> data) {
        return new CExitAnswerPopup(*m_pPaneHost, hOwner, dwAskerId, data);
    });
    m_pChat = new CGameChatViewvok(this);
    m_pChatHost = std::make_unique<CGameChatAppHost>(m_app);
    // The host gets its connection, game, rule and callbacks before the chat sees it. The frame
    // keeps the ownership; the chat receives a plain pointer.
    m_pChatHost->SetConnection(m_app.GetConnection());
    m_pChatHost->SetGame(m_app.GetGame());
    m_pChatHost->SetRule(m_app.GetGameRule());
    m_pChatHost->SetNoticeDownload([this] { StartNoticeDownloadAfterFirstPaint(); });
    m_pChatHost->SetUrlOpener([this](const std::string &strAddress, bool bSigned) { m_app.OpenUrl(strAddress, bSigned); });
    m_pChat->SetChatHost(m_pChatHost.get());
    // On failure the skin and first-update steps below are skipped and the caller is told that
    // creation failed.
    if (!CreateSplitters(m_pTable, m_pOperate, m_pAdvert, m_pPlayers, m_pChat))
        return false;
    LoadSkinBitmaps();
    m_pAdvert->ApplySkin();
    m_pOperate->ApplySkin();
    m_pPlayers->OnInitialUpdate();
    // The cast gives null for the second view, so only the classic view gets this call.
    if (auto *pClassic = dynamic_cast<CMJGameTableView *>(m_pTable))
        pClassic->OnInitialUpdate();
    return true;
}

void CMainFrame::OnGameStart(std::unique_ptr<platform::MessagePayload>)
{
    if (CGameChatViewvok *pChat = GetChatView())
        platform::SendMessage(pChat->GetHandle(), WM_GAME_START, 0, 0);
    if (CPlayerView *pPlayers = GetPlayerView())
        platform::SendMessage(pPlayers->GetHandle(), WM_GAME_START, 0, 0);
    if (CZQGameTableView *pTable = GetTableView())
        platform::SendMessage(pTable->GetHandle(), WM_GAME_START, 0, 0);
    // Posted, unlike the three above, so the advert pane handles it after this handler has
    // returned. The address is read now and travels inside the message.
    if (CAdHistoryView *pAdvert = GetAdvertView())
        platform::PostMessage(pAdvert->GetHandle(), WM_GAME_START, 0, 0,
                              std::make_unique<platform::ValuePayload<std::string>>(m_app.GetAdvertUrl()));
}

// True lets the exit go on. The answer comes from the exit request dialog, from a timed warning,
// or is a fixed no, depending on the player's request count and two room options.
bool CMainFrame::ConfirmExit()
{
    const int nChair = m_app.GetMyChair();
    // A count equal to kAllowed already fails this test and falls through to the boxes below, as
    // does any count when the Ex2 option is set.
    if (m_app.GetExitRequests().Get(nChair) < ExitRequestCount::kAllowed && !m_app.TestRoomOptionEx2()) {
        PlayBuiltinSound(kConfirmSound);
        return m_app.RunExitRequestDialog();
    }
    int nSeconds = kConfirmSeconds;
    const std::string strOk = platform::Gbk(ShellTexts::kOk);
    const std::string strCancel = platform::Gbk(ShellTexts::kCancel);
    if (!m_app.TestRoomOption4000() && !m_app.TestRoomOptionEx2()) {
        // Running out of time counts as Cancel: the player stays.
        return m_app.ShowTimedBox(platform::Gbk(ShellTexts::kForcedExitWarning), strOk, strCancel, nSeconds, 33) !=
               IDCANCEL;
    }
    // With either option set the box only informs: its result is dropped and the player stays
    // whichever button is pressed.
    m_app.ShowTimedBox(platform::Gbk(ShellTexts::kPlayOn), strOk, strCancel, nSeconds, 0);
    return false;
}

bool CMainFrame::MoveFocusToChat(QObject *pObject)
{
    // Key events also reach objects that are not widgets, such as the native window object; the
    // cast turns those into null.
    auto *pWidget = qobject_cast<QWidget *>(pObject);
    CGameChatViewvok *pChat = GetChatView();
    // Dialogs (the boxes, the pop-ups, the exit request) keep their Enter.
    if (pWidget == nullptr || pChat == nullptr || pWidget->window() != this)
        return false;
    // Inside the chat the focus stays where it is, so Enter reaches the control that has it.
    if (pWidget == pChat || pChat->isAncestorOf(pWidget))
        return false;
    pChat->GetInputBox()->setFocus();
    return true;
}

bool CMainFrame::eventFilter(QObject *pObject, QEvent *pEvent)
{
    if (pEvent->type() == QEvent::KeyPress) {
        int nKey = static_cast<QKeyEvent *>(pEvent)->key();
        if (nKey == Qt::Key_Return || nKey == Qt::Key_Enter)
            MoveFocusToChat(pObject);
    }
    // Moving the focus does not swallow the key: the base class still decides whether the event
    // goes on to its receiver.
    return CMJGameFrameWnd::eventFilter(pObject, pEvent);
}

IPaneAppHost *CMainFrame::GetPaneAppHost()
{
    return m_pPaneHost.get();
}
