/*
 * Turns window messages and numbered timers into the course of a game session: panes built, table
 * entered, notices fetched, skin switched, connection lost, window closed. Entering is a chain of
 * messages the frame sends itself: table ready, enter game, game start, then the keep-alive timer.
 * Relay messages pass a channel check before the application dispatches them. m_bClosing keeps the
 * exit order from running inside itself; m_bClosed, once set, stays set and turns away late
 * messages and close requests. Both the exit order and the loss of the hall stop the timers and
 * end in the application's OnMainWindowClosed.
 */
#include "shell/CGameFrameWnd.h"

#include "net/CGameConnection.h"
#include "net/CommMessages.h"
#include "platform/GbkText.h"
#include "platform/qt/HallLink.h"
#include "platform/qt/TimerService.h"
#include "shell/CGameApp.h"
#include "shell/CGameChatViewvok.h"
#include "shell/CNoticeDownloader.h"
#include "shell/CZQGameTableView.h"
#include "net/CCommDlg.h"
#include "net/CGameCommThread.h"
#include "shell/CSkinLibrary.h"
#include "shell/CSkinManager.h"
#include "shell/ShellMessages.h"
#include "shell/ShellPaths.h"
#include "shell/ShellText.h"
#include "shell/ShellTexts.h"

#include <QCloseEvent>
#include <QScreen>
#include <algorithm>
#include <QFile>
#include <atomic>

namespace {

std::string GbkOf(std::u8string_view text)
{
    return platform::Gbk(text);
}

}  // namespace

CGameFrameWnd::CGameFrameWnd(CGameApp &app) : platform::MessageTarget(this), m_app(app), m_router(app, *this)
{
    m_pNotices = std::make_unique<CNoticeDownloader>(GetHandle());
}

CGameFrameWnd::~CGameFrameWnd()
{
    KillFrameTimers();
    // Cleared only while the application still points here, so that another frame set in the
    // meantime keeps its place.
    if (m_app.GetMainFrame() == this)
        m_app.SetMainFrame(nullptr);
}

bool CGameFrameWnd::Create()
{
    // The panes come first: when one fails, Create returns before the watchdog runs and no timer
    // has to be undone.
    if (!OnCreateClient())
        return false;
    // The skin button: its press comes back as WM_FRAME_SKINMENU.
    CSkinLibrary::Instance().PrepareFrame(this, GetHandle());
    StartFrameTimer(kTimerHallWatch, kHallWatchMs);
    return true;
}

void CGameFrameWnd::StartFrameTimer(uint32_t nId, uint32_t uElapse)
{
    // The bit is set only when the timer was granted, so StopFrameTimer kills only what was
    // started. Timer 5 uses bit value 1 << 5 = 32; an id must stay below 32 to fit the mask.
    if (platform::SetTimer(GetHandle(), nId, uElapse))
        m_runningTimers |= 1u << nId;
}

void CGameFrameWnd::StopFrameTimer(uint32_t nId)
{
    if ((m_runningTimers & (1u << nId)) != 0)
        platform::KillTimer(GetHandle(), nId);
    m_runningTimers &= ~(1u << nId);
}

void CGameFrameWnd::KillFrameTimers()
{
    // A new FrameTimer id has to be added to this list too, or that timer would go on ticking
    // after the teardown.
    for (uint32_t nId : { kTimerHallWatch, kTimerNotice, kTimerCloseLater, kTimerApplySkin, kTimerKeepAlive, kTimerNoticeWait })
        StopFrameTimer(nId);
}

int CGameFrameWnd::GetTableWidth() const
{
    // GetTableView is not const, hence the cast; only the width is read through it.
    CZQGameTableView *pTable = const_cast<CGameFrameWnd *>(this)->GetTableView();
    return pTable != nullptr ? pTable->width() : 0;
}

int CGameFrameWnd::GetTableHeight() const
{
    CZQGameTableView *pTable = const_cast<CGameFrameWnd *>(this)->GetTableView();
    return pTable != nullptr ? pTable->height() : 0;
}

bool CGameFrameWnd::IsSecondTimerRunning() const
{
    CZQGameTableView *pTable = const_cast<CGameFrameWnd *>(this)->GetTableView();
    return pTable != nullptr && pTable->IsSecondTimerRunning();
}

void CGameFrameWnd::AddChatText(const std::string &strMarkup)
{
    // Going through the pane's message handler, not a direct call, also puts the line among the
    // pane's kept lines. Without a chat pane the text is dropped.
    if (CGameChatViewvok *pChat = GetChatView())
        platform::SendMessage(pChat->GetHandle(), WM_GAME_CHATTEXT, 0, 0, std::make_unique<TextPayload>(strMarkup));
}

platform::LRESULT CGameFrameWnd::OnMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                                           std::unique_ptr<platform::MessagePayload> payload)
{
    switch (message) {
    case WM_NETMESSAGE:
        OnNetMessage(std::move(payload));
        return 0;
    case platform::WM_COPYDATA:
        // A payload of another type, or none, makes the cast null: the message then has no effect
        // and is still answered with 0. The skin button's message below works the same way.
        if (auto *pData = dynamic_cast<platform::HallCopyData *>(payload.get()))
            m_router.OnCopyData(pData->dwData, pData->bytes);
        return 0;
    case WM_FRAME_TABLEREADY:
        OnTableReadyMessage();
        return 0;
    case WM_FRAME_ENTERGAME:
        OnEnterGame();
        return 0;
    case WM_GAME_START:
        OnGameStart(std::move(payload));
        return 0;
    case WM_FRAME_NOTIFYFILE:
        OnNoticeFile(std::move(payload));
        return 0;
    case WM_FRAME_CLOSE:
        OnClose();
        return 0;
    case WM_FRAME_SKINMENU:
        if (auto *pButton = dynamic_cast<SkinButtonRect *>(payload.get()))
            OnSkinMenu(pButton->rect);
        return 0;
    case WM_FRAME_SKINCOMMAND:
        OnSkinCommand(uint32_t(wParam));
        return 0;
    default:
        return platform::MessageTarget::OnMessage(message, wParam, lParam, std::move(payload));
    }
}

void CGameFrameWnd::OnTimer(uint32_t nIDEvent)
{
    // Timers 3, 4 and 6 are one-shot and stop themselves before they act, as a timer repeats until
    // it is killed. Timers 1, 2 and 5 go on ticking.
    switch (nIDEvent) {
    case kTimerHallWatch:
        CheckHallWindow();
        break;
    case kTimerNotice:
        StartNoticeDownload();
        break;
    case kTimerCloseLater:
        StopFrameTimer(kTimerCloseLater);
        // Tested when the timer fires, not when it was started: a frame set inactive within the
        // three seconds stays open. The close is posted, so it runs after this timer call has
        // returned.
        if (m_bInTable)
            platform::PostMessage(GetHandle(), WM_FRAME_CLOSE, 0, 0);
        break;
    case kTimerApplySkin:
        StopFrameTimer(kTimerApplySkin);
        ApplySkin();
        break;
    case kTimerNoticeWait:
        StopFrameTimer(kTimerNoticeWait);
        StartWaitingNotices();
        break;
    case kTimerKeepAlive:
        if (CGameConnection *pConnection = m_app.GetConnection())
            pConnection->Send201020();
        break;
    default:
        break;
    }
}

void CGameFrameWnd::OnNetMessage(std::unique_ptr<platform::MessagePayload> payload)
{
    auto *pMessage = dynamic_cast<NetMessagePayload *>(payload.get());
    CGameConnection *pConnection = m_app.GetConnection();
    // Messages can still be queued when the connection is gone or the frame is torn down; they end
    // here.
    if (pMessage == nullptr || pConnection == nullptr || m_bClosed)
        return;
    // A close on this thread can follow the relay's own check of the id.
    if (pMessage->value.header.dwChannelId != pConnection->GetChannelId())
        return;
    uint32_t dwCode = pMessage->value.body.header.GetCode();
    // Both codes are handled by the frame itself and do not reach the application's dispatcher.
    if (dwCode == kZelCodeClosed || dwCode == kZelCodeFailed) {
        OnDisconnected();
        return;
    }
    // The ticket is moved out, so the payload no longer holds it after this call.
    m_app.DispatchNotify(dwCode, pMessage->value.body.data, std::move(pMessage->value.ticket));
}

void CGameFrameWnd::OnDisconnected()
{
    // IsGameRunning is asked before the connection is closed. The answer is kept in the
    // application, where the choice of the text below reads it back.
    m_app.SetDisconnectedInGame(m_app.IsGameRunning());
    m_app.CloseConnection();
    std::string strText;
    int nExtraHeight = 0;
    // Only a seated player whose game was running gets the long text with area and room, and the
    // taller box for it. An onlooker, or a player with no game running, gets the short one.
    if (!m_app.IsLookOn() && m_app.IsDisconnectedInGame()) {
        strText = ShellTexts::FormatGbk(GbkOf(ShellTexts::kDisconnectedInGame).c_str(), m_app.GetAreaName().c_str(),
                                        m_app.GetRoomName().c_str());
        nExtraHeight = kDisconnectExtraHeight;
    } else {
        strText = GbkOf(ShellTexts::kDisconnected);
    }
    StopTableClock();
    if (!m_bClosed)
        m_app.ShowTimedMessage(strText, GbkOf(ShellTexts::kOk), GbkOf(ShellTexts::kCancel), kDisconnectSeconds,
                               kDisconnectStyle, nExtraHeight);
}

void CGameFrameWnd::OnTableReady()
{
    // Posted, so the caller returns before the entry into the table begins.
    platform::PostMessage(GetHandle(), WM_FRAME_TABLEREADY, 0, 0);
}

void CGameFrameWnd::OnTableReadyMessage()
{
    // A period of 0 or less from the hall would start a download on every
    // tick of the shortest timer: no notice timer then.
    int32_t nPeriod = m_app.GetRoomInfo().nNoticePeriod;
    // The period is in seconds: 60 becomes 60000 ms. Above INT32_MAX / 1000 = 2147483 the product
    // would pass INT32_MAX, and no notice timer runs then either.
    if (nPeriod > 0 && nPeriod <= INT32_MAX / 1000)
        StartFrameTimer(kTimerNotice, uint32_t(nPeriod) * 1000u);
    // The portraits are loaded before the entry is posted, so they are in place when WM_GAME_START
    // goes out.
    m_app.LoadSeatPortraits();
    platform::PostMessage(GetHandle(), WM_FRAME_ENTERGAME, 0, 0);
}

void CGameFrameWnd::OnEnterGame()
{
    CGameConnection *pConnection = m_app.GetConnection();
    std::string strText;
    // A missing connection and a refused entry end alike: the text is put up, a pause of 3000 ms
    // follows, and the close is posted. Without a connection strText is still empty.
    if (pConnection == nullptr || !pConnection->EnterGame(strText)) {
        m_app.ShowWaitText(&strText, true);
        m_app.Pause(kEnterFailPauseMs);
        platform::PostMessage(GetHandle(), WM_FRAME_CLOSE, 0, 0);
        return;
    }
    // Sent, not posted: the game start is handled completely before OnGameEntered starts the
    // keep-alive.
    platform::SendMessage(GetHandle(), WM_GAME_START, 0, 0);
    OnGameEntered();
}

void CGameFrameWnd::OnGameEntered()
{
    StartAutoTimer(kKeepAliveSeconds);
}

void CGameFrameWnd::StartAutoTimer(int nSeconds)
{
    // Seconds outside 1 to 2147483 change nothing, and a keep-alive already running goes on with
    // its old period. The upper bound keeps the milliseconds within INT32_MAX.
    if (nSeconds <= 0 || nSeconds > INT32_MAX / 1000)
        return;
    StartFrameTimer(kTimerKeepAlive, uint32_t(nSeconds) * 1000u);
}

void CGameFrameWnd::OnLookerEnter(const UserRecord &record)
{
    // The list's record operations may write to the record they get (its
    // leave operation clears it): the stored onlooker record is not theirs.
    UserRecord looker = record;
    if (CPlayerView *pPlayers = GetPlayerView())
        pPlayers->OnLookerEnter(looker);
    // The chat pane gets the caller's record, not the copy, which the player list may have changed
    // by now.
    if (CGameChatViewvok *pChat = GetChatView())
        pChat->OnLookerEnter(record);
}

void CGameFrameWnd::LeaveTable(int32_t nUserId, int32_t nChair)
{
    if (CGameConnection *pConnection = m_app.GetConnection())
        pConnection->LeaveTable(uint32_t(nUserId), nChair);
}

void CGameFrameWnd::StopTableClock()
{
    if (CZQGameTableView *pTable = GetTableView())
        pTable->StopSecondTimer();
}

void CGameFrameWnd::OnPlayerQuit(const HallPlayerLeft &left)
{
    // The chair comes from the hall: the name lookup answers "" outside the seats.
    std::string strText = ShellTexts::FormatGbk(GbkOf(ShellTexts::kPlayerQuit).c_str(),
                                                m_app.GetSeatDisplayName(left.nChair).c_str());
    m_app.ShowWaitTextFor(strText, 3);
    // The close comes from timer 3 after 3000 ms, not from here, and only if the frame is still in
    // the table by then.
    StartFrameTimer(kTimerCloseLater, kCloseLaterMs);
}

void CGameFrameWnd::ShowPlayerDetails(const UserRecord &record)
{
    platform::SendMessage(GetHandle(), WM_FRAME_SHOWDETAILS, 0, 0,
                          std::make_unique<platform::ValuePayload<UserRecord>>(record));
}

// Command 13 from the hall is accepted and has no effect in this frame.
void CGameFrameWnd::OnHallCommand13(std::span<const uint8_t>) {}

// Called once a second by timer 1. It does not go through TearDown, since that runs CleanupEngine.
// With m_bClosed set, a later OnClose, DestroyNow or network message returns at once.
void CGameFrameWnd::CheckHallWindow()
{
    if (m_app.IsHallAlive() || m_bClosed)
        return;
    // The hall is gone: the program ends at once, without leave request or
    // report, and the engine is left as it is (no exit writes).
    m_bClosed = true;
    KillFrameTimers();
    if (CZQGameTableView *pTable = GetTableView())
        pTable->ForgetEngine();
    m_app.OnMainWindowClosed();
}

void CGameFrameWnd::OnSkinMenu(const QRect &button)
{
    CSkinManager *pSkins = m_app.GetSkinManager();
    if (pSkins == nullptr)
        return;
    // The button's rectangle is relative to the frame window's outer corner,
    // so the menu's top is the button's bottom on the screen.
    QRect frame = frameGeometry();
    // QRect::right() is the last column inside the rectangle: a frame at x 0 that is 800 wide
    // gives 799, and the + 1 moves to the edge just past it.
    int x = frame.right() + 1;
    if (QScreen *pScreen = screen())
        x = std::min(x, pScreen->geometry().width());
    // With the button's bottom at 24 and the frame's top at 100 the menu starts at 24 + 1 + 100 =
    // 125, the first row under the button.
    uint32_t dwCommand = pSkins->ShowSkinMenu(x, button.bottom() + 1 + frame.top(), this);
    // A command of 0 means that nothing was chosen. A choice is posted, so it is carried out after
    // this handler has returned.
    if (dwCommand > 0)
        platform::PostMessage(GetHandle(), WM_FRAME_SKINCOMMAND, dwCommand, 0);
}

void CGameFrameWnd::OnSkinCommand(uint32_t dwCommand)
{
    CSkinManager *pSkins = m_app.GetSkinManager();
    // Handled before the null test below, because opening the web page needs no skin manager.
    if (dwCommand == kSkinWebCommand) {
        m_app.OpenUrl(m_app.GetSkinWebPath(), false);
        return;
    }
    if (pSkins == nullptr || dwCommand < kFirstSkinCommand || dwCommand > kLastSkinCommand)
        return;
    // Commands 20001 to 20064 stand for the indexes 0 to 63, so 20003 asks for index 2. A path
    // that is empty, not on the disk or already in use changes nothing.
    std::string strSkin = pSkins->GetSkinPathAt(int(dwCommand - kFirstSkinCommand));
    if (strSkin.empty() || !FileExists(strSkin, false) || pSkins->IsCurrentSkin(strSkin))
        return;
    // The window is minimised now, and the switch itself runs from timer 4 after this handler has
    // returned. The pending path carries the choice over to ApplySkin.
    showMinimized();
    pSkins->SetPendingSkinPath(strSkin);
    StartFrameTimer(kTimerApplySkin, 1);
}

void CGameFrameWnd::ApplySkin()
{
    CSkinManager *pSkins = m_app.GetSkinManager();
    if (pSkins == nullptr)
        return;
    std::string strSkin = pSkins->GetPendingSkinPath();
    pSkins->SetSkinPath(strSkin);
    // Without a relay, or while it has no dialog, only this step is left out; the frame still
    // switches its own skin.
    if (CGameCommThread *pRelay = m_app.GetCommThread()) {
        if (CCommDlg *pDialog = pRelay->GetDialog())
            platform::SendMessage(pDialog->GetHandle(), CCommDlg::WM_COMM_SETSKINPATH, 0, 0,
                                  std::make_unique<TextPayload>(strSkin));
    }
    CSkinLibrary::Instance().SwitchSkin(strSkin);
    // The pictures are loaded after the library has switched, as they would otherwise still come
    // from the old skin. The window comes back up last, with everything in place.
    LoadSkinBitmaps();
    showMaximized();
}

void CGameFrameWnd::StartNoticeDownload()
{
    std::string strAddress = m_app.GetNoticeServer() + "/notify/game/" + std::to_string(m_app.GetGameId()) + ".txt";
    // One counter serves all frames of the process and is raised before use, so successive
    // downloads get different names. With room word 7 and game 12 the first file is 7_12_1.txt.
    static std::atomic<uint32_t> s_nFileNo { 0 };
    std::string strFile = m_app.GetTempDir() + std::to_string(m_app.GetRoomBlockWord3()) + "_" +
                          std::to_string(m_app.GetGameId()) + "_" + std::to_string(++s_nFileNo) + ".txt";
    m_pNotices->Start(strAddress, strFile);
}

void CGameFrameWnd::StartNoticeDownloadAfterFirstPaint()
{
    QWidget *pTable = GetTableView();
    // Without a table there is no paint to wait for, and after the first picture the wait has
    // served its purpose.
    if (pTable == nullptr || m_bTablePainted) {
        StartNoticeDownload();
        return;
    }
    // Only the first waiting request installs the filter and starts the timer; later ones just
    // raise the count. Three requests before the paint lead to three downloads afterwards.
    if (m_nNoticesWaiting++ > 0)
        return;
    pTable->installEventFilter(this);
    // The frame's timers, not Qt's: both waits are then as fake as the
    // rest of the frame's time in a test.
    StartFrameTimer(kTimerNoticeWait, kNoticeLongestWaitMs);
}

void CGameFrameWnd::StartWaitingNotices()
{
    // Reached from timer 6, whether the table painted or the longest wait ran out. In the second
    // case m_bTablePainted is still false, so a later request waits again.
    for (; m_nNoticesWaiting > 0; --m_nNoticesWaiting)
        StartNoticeDownload();
}

bool CGameFrameWnd::eventFilter(QObject *pObject, QEvent *pEvent)
{
    // The filter sees the paint before the table draws it; the downloads
    // start once the picture is out. Only a paint after the request counts:
    // an empty table painted before the game started is not the picture.
    if (pEvent->type() == QEvent::Paint && m_nNoticesWaiting > 0 && !m_bTablePainted && pObject == GetTableView()) {
        m_bTablePainted = true;
        pObject->removeEventFilter(this);
        // Starting timer 6 again with 250 ms takes the place of the 3000 ms wait.
        StartFrameTimer(kTimerNoticeWait, kNoticeAfterPaintMs);
    }
    // The paint event is passed on like all others; swallowing it here would leave the table
    // undrawn.
    return QMainWindow::eventFilter(pObject, pEvent);
}

size_t CGameFrameWnd::GetNoticeDownloadCount() const
{
    return m_pNotices->GetStartedCount();
}

void CGameFrameWnd::OnNoticeFile(std::unique_ptr<platform::MessagePayload> payload)
{
    auto *pDownload = dynamic_cast<NoticeDownload *>(payload.get());
    // A download that wrote no file ends here without a word in the chat.
    if (pDownload == nullptr || !pDownload->bWritten)
        return;
    QFile file(QString::fromStdString(pDownload->strLocalFile));
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The downloader wrote no more than kMaxNoticeBytes; the file is in a
    // folder others can write to, so a longer one is cut there, before the
    // GBK character that would not fit whole (the byte past the cap shows it).
    QByteArray bytes = file.read(CNoticeDownloader::kMaxNoticeBytes + 1);
    // The file is removed before the chat pane is looked up, so it goes even when there is no pane
    // to show the text.
    file.close();
    file.remove();
    const std::string_view text(bytes.constData(), static_cast<size_t>(bytes.size()));
    if (CGameChatViewvok *pChat = GetChatView())
        pChat->AppendNotice(std::string(
            text.substr(0, platform::GbkCutLength(text, static_cast<size_t>(CNoticeDownloader::kMaxNoticeBytes)))));
}

bool CGameFrameWnd::ConfirmExit()
{
    int nSeconds = 5;
    // Without the option any answer but IDCANCEL lets the exit go on. With it the second box only
    // informs: its answer is not read and the window stays open.
    if (!m_app.TestRoomOption4000()) {
        return m_app.ShowTimedBox(GbkOf(ShellTexts::kForcedExitWarning), GbkOf(ShellTexts::kOk),
                                  GbkOf(ShellTexts::kCancel), nSeconds, 33) != IDCANCEL;
    }
    m_app.ShowTimedBox(GbkOf(ShellTexts::kPlayOn), GbkOf(ShellTexts::kOk), GbkOf(ShellTexts::kCancel), nSeconds, 0);
    return false;
}

void CGameFrameWnd::closeEvent(QCloseEvent *pEvent)
{
    // The frame goes only through its exit order, and never twice.
    pEvent->ignore();
    OnClose();
}

void CGameFrameWnd::OnClose()
{
    if (m_bClosing || m_bClosed)
        return;
    // Each path below that keeps the window open must take this flag back, or later close requests
    // would be ignored for good.
    m_bClosing = true;
    CGameConnection *pConnection = m_app.GetConnection();
    // The order of the tests matters: an onlooker, or a frame without a connection, sends no
    // request, and the box opens only when Send201130 answers true.
    if (!m_app.IsLookOn() && pConnection != nullptr && pConnection->Send201130() && !ConfirmExit()) {
        m_bClosing = false;
        return;
    }
    // With this option a true answer from RequestLeave keeps the window open and shows its text.
    // Without it the table is left and the exit goes on without waiting for consent.
    if (pConnection != nullptr && m_app.TestRoomOptionEx40()) {
        std::string strMessage;
        if (pConnection->RequestLeave(strMessage, uint32_t(m_app.GetMyUserId()), m_app.GetMyChair())) {
            int nSeconds = 5;
            m_app.ShowTimedBox(strMessage, GbkOf(ShellTexts::kOk), GbkOf(ShellTexts::kCancel), nSeconds, 0);
            m_bClosing = false;
            return;
        }
    } else if (pConnection != nullptr) {
        pConnection->LeaveTable(uint32_t(m_app.GetMyUserId()), m_app.GetMyChair());
    }
    m_app.ReportToHall(GetHandle());
    TearDown();
}

void CGameFrameWnd::BringToForeground()
{
    raise();
    activateWindow();
}

void CGameFrameWnd::ShowModalMessage(const std::string &strText)
{
    m_app.ShowMessageBox(strText);
}

void CGameFrameWnd::DestroyNow()
{
    if (m_bClosed)
        return;
    m_bClosing = true;
    TearDown();
}

void CGameFrameWnd::TearDown()
{
    // Set before the relay is stopped, so that a network message delivered in the meantime is
    // dropped by OnNetMessage.
    m_bClosed = true;
    m_app.StopCommThread();
    KillFrameTimers();
    // The engine's clean-up (the game's exit writes) at the point where the
    // system destroyed the table view, not in a destructor.
    if (CZQGameTableView *pTable = GetTableView())
        pTable->CleanupEngine();
    hide();
    m_app.OnMainWindowClosed();
}
