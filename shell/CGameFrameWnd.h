#pragma once
// The generic layer of the main window: it receives the relay's network
// messages and the hall's payloads, runs the frame timers (1 hall watchdog,
// 2 notice download, 3 close after a player left, 5 keep-alive request),
// enters the table once the hall's snapshot came, handles the connection's
// loss and runs the exit order. The pane layout belongs to the layers above.
//
// Closing: a close request while the exit order runs (a modal box's loop can
// deliver one from timer 3, the disconnect notice or a push) is ignored. The
// frame object outlives its closing: the application deletes it after the
// loop has ended. UI thread only.
#include "net/IGameNotifyFrame.h"
#include "platform/qt/MessageLayer.h"
#include "shell/CGameChatViewvok.h"
#include "shell/CHallMessageRouter.h"
#include "shell/CPlayerView.h"
#include "shell/CZQGameTableView.h"
#include "shell/IHallPayloadTarget.h"

#include <QMainWindow>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

class CGameApp;
class IPaneAppHost;
struct NoticeDownload;

class CGameFrameWnd : public QMainWindow,
                      public platform::MessageTarget,
                      public IHallPayloadTarget,
                      public IGameNotifyFrame {
public:
    enum FrameTimer : uint32_t {
        kTimerHallWatch = 1,
        kTimerNotice = 2,
        kTimerCloseLater = 3,
        kTimerApplySkin = 4,
        kTimerKeepAlive = 5,
        kTimerNoticeWait = 6,
    };
    static constexpr uint32_t kHallWatchMs = 1000;
    static constexpr uint32_t kCloseLaterMs = 3000;
    static constexpr int kKeepAliveSeconds = 60;
    static constexpr int kDisconnectSeconds = 30;
    static constexpr uint32_t kDisconnectStyle = 65;
    static constexpr int kDisconnectExtraHeight = 16;
    static constexpr uint32_t kEnterFailPauseMs = 3000;
    // Between the table's first picture and the download that waited for it:
    // long enough for the picture to reach the screen.
    static constexpr uint32_t kNoticeAfterPaintMs = 250;
    // A hidden or minimised table paints nothing; its notice still comes.
    static constexpr uint32_t kNoticeLongestWaitMs = 3000;
    // The skin menu's commands: the skin web page, then one per skin folder.
    static constexpr uint32_t kSkinWebCommand = 20000;
    static constexpr uint32_t kFirstSkinCommand = 20001;
    static constexpr uint32_t kLastSkinCommand = 20064;

    explicit CGameFrameWnd(CGameApp &app);
    ~CGameFrameWnd() override;

    // Builds the panes and starts the watchdog; false when a pane failed.
    bool Create();

    // Panes; null when absent. This game's frame has no ranking pane.
    CZQGameTableView *GetTableView() override { return nullptr; }
    CGameChatViewvok *GetChatView() override { return nullptr; }
    CPlayerView *GetPlayerView() override { return nullptr; }
    IGameRankingView *GetRankingView() override { return nullptr; }
    // What the player list and the player details reach the application by;
    // none before the panes are made.
    virtual IPaneAppHost *GetPaneAppHost() { return nullptr; }

    // IGameNotifyFrame
    void SetActive(bool bActive) override { m_bInTable = bActive; }
    void BringToForeground() override;
    void ShowModalMessage(const std::string &strText) override;

    int GetTableWidth() const;
    int GetTableHeight() const;
    bool IsSecondTimerRunning() const;
    void AddChatText(const std::string &strMarkup);
    void SetInTable(bool bInTable) { m_bInTable = bInTable; }
    bool IsClosing() const { return m_bClosing; }
    bool IsClosed() const { return m_bClosed; }

    // Ends the program at once: relay stopped, window torn down, no
    // confirmation and no second report (the server's game-over push).
    void DestroyNow() override;

    // The exit order (the system's WM_CLOSE).
    void OnClose();

    // IHallPayloadTarget
    void OnTableReady() override;
    void OnLookerEnter(const UserRecord &record) override;
    bool IsInTable() const override { return m_bInTable; }
    void LeaveTable(int32_t nUserId, int32_t nChair) override;
    void StopTableClock() override;
    void OnPlayerQuit(const HallPlayerLeft &left) override;
    // Sends the frame WM_FRAME_SHOWDETAILS with the record.
    void ShowPlayerDetails(const UserRecord &record) override;
    void OnHallCommand13(std::span<const uint8_t> plain) override;

    platform::LRESULT OnMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                                std::unique_ptr<platform::MessagePayload> payload) override;
    void OnTimer(uint32_t nIDEvent) override;

    // Starts (or restarts) the keep-alive request every nSeconds.
    virtual void StartAutoTimer(int nSeconds);
    virtual void OnGameEntered();
    // The disconnect notice.
    virtual void OnDisconnected();

    // The skin menu under the caption's skin button (rectangle in frame
    // coordinates) and the command chosen from it.
    void OnSkinMenu(const QRect &button);
    void OnSkinCommand(uint32_t dwCommand);

    // Fetches the room's notice text once; the answer reaches the chat pane.
    // The notice timer comes here.
    void StartNoticeDownload();
    // The chat pane's download of the start: it waits until the table pane
    // has painted its first picture (the network threads would otherwise
    // start beside the table's first drawing), or at most
    // kNoticeLongestWaitMs where the table does not paint.
    void StartNoticeDownloadAfterFirstPaint();
    // Notice downloads still kept (they stay until the frame goes).
    size_t GetNoticeDownloadCount() const;

protected:
    virtual bool OnCreateClient() = 0;
    // FALSE keeps the window open.
    virtual bool ConfirmExit();
    virtual void OnGameStart(std::unique_ptr<platform::MessagePayload> payload) = 0;
    // The skin pictures of the frame and its panes, again after a skin change.
    virtual void LoadSkinBitmaps() {}
    CGameApp &GetApp() const { return m_app; }

    void closeEvent(QCloseEvent *pEvent) override;
    bool eventFilter(QObject *pObject, QEvent *pEvent) override;

private:
    void OnNetMessage(std::unique_ptr<platform::MessagePayload> payload);
    void OnEnterGame();
    void OnTableReadyMessage();
    void OnNoticeFile(std::unique_ptr<platform::MessagePayload> payload);
    void StartWaitingNotices();
    void CheckHallWindow();
    void ApplySkin();
    void KillFrameTimers();
    void TearDown();
    void StartFrameTimer(uint32_t nId, uint32_t uElapse);
    void StopFrameTimer(uint32_t nId);

    CGameApp &m_app;
    CHallMessageRouter m_router;
    bool m_bInTable = true;
    bool m_bClosing = false;
    bool m_bClosed = false;
    uint32_t m_runningTimers = 0;  // bit n: timer n runs
    std::unique_ptr<class CNoticeDownloader> m_pNotices;
    // Downloads asked for before the table's first picture.
    int m_nNoticesWaiting = 0;
    bool m_bTablePainted = false;
};
