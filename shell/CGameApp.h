#pragma once
// The application object's base: the hall's start-up fields, the room and
// table blocks, the seat and onlooker records with their lookups, the level
// titles and portraits, and the operations that talk to the hall.
//
// Everything here runs on the UI thread except CHallSignTable::Complete,
// which the hall link's reader thread calls. The start-up, the relay thread
// and the upper application layers derive from this class.
#include "net/ICommDlgApp.h"
#include "net/channel/ZelBacklog.h"
#include "platform/qt/HallLink.h"
#include "platform/qt/MessageLayer.h"
#include "shell/CHallSignTable.h"
#include "shell/HallLayouts.h"
#include "shell/HallPayloads.h"

#include <QPixmap>
#include <array>
#include <deque>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CGameCommThread;
class CGameConnection;
class CSkinManager;
class CUrlLaunchWait;
class CGameFrameWnd;
class QWidget;

// The answers of the count-down boxes, as the system's dialogs give them.
enum DialogResult { IDOK = 1, IDCANCEL = 2 };

class CGameApp : public ICommDlgApp {
public:
    // The game's short name as the build names it (MJ_GAME_SHORT_NAME).
    static const char *const kGameShortName;

    // The game's short name (ini file and web paths), the port used when the
    // command line gives none, and the client version the server checks.
    CGameApp(std::string strShortName = kGameShortName, int nDefaultPort = kDefaultGamePort, uint32_t dwVersionHigh = 17,
             uint32_t dwVersionLow = 0);
    ~CGameApp() override;
    CGameApp(const CGameApp &) = delete;
    CGameApp &operator=(const CGameApp &) = delete;

    // The one application object of the process; null before it is made.
    static CGameApp *GetApp();

    // The command line as the hall passes it: argv[1], or argv[1..] joined by
    // blanks when the shell split it.
    static std::string JoinCommandLine(int argc, const char *const *argv);

    // The hall's fields; false (after offering to start the hall) when fewer
    // than nine.
    bool ParseHallCommandLine(const std::string &strCommandLine);

    // Opens the hall link for the hall window of the command line.
    bool ConnectHall();
    bool IsHallAlive() const;
    platform::HallLink &GetHallLink() { return *m_pHallLink; }

    void RegisterGameWindow(platform::HWND hWindow);
    void ReportToHall(platform::HWND hWindow);
    void NotifyHall(platform::HWND hWindow, uint32_t dwWord0);
    void AskHallForUser(platform::HWND hWindow, int32_t nUserId);
    bool SetTableSnapshot(const TableSnapshot &snapshot);
    std::string GetSignFromHall();
    std::string BuildSignedUrl(const std::string &strAddress, bool bSigned);
    bool LaunchHall();
    bool RelaunchSelf();
    bool RelaunchWithArgs(const std::string &strArgs);

    // Records.
    UserRecord *FindUserRecord(int32_t nUserId);
    const UserRecord *FindUserRecord(int32_t nUserId) const;
    int32_t GetSeatUserId(int nChair) const;
    std::string GetSeatName(int nChair) const;
    std::string GetSeatDisplayName(int nChair) const;
    std::string GetUserName(int32_t nUserId) const;
    std::string GetUserDisplayName(int32_t nUserId) const;
    int GetUserChair(int32_t nUserId) const;
    int32_t GetUserPortraitId(int32_t nUserId) const;
    int32_t IsFriendUser(int32_t nUserId) const;
    int32_t IsUnwelcomeUser(int32_t nUserId) const;
    int32_t IsKnownUser(int32_t nUserId) const;
    bool IsOnlooker(int32_t nUserId) const;
    std::string GetLevelTitle(int nLevelId) const;
    const UserRecord *GetSeatRecord(int nChair) const;
    const UserRecord *GetLookerRecord(int nIndex) const;
    // A new onlooker from the hall, in the first free record; null when all
    // are taken.
    UserRecord *AddLooker(const UserRecord &record);
    // The push of the table's players (an unchecked body from the server).
    void SetTablePlayers(std::span<const uint8_t> body);
    void UserRecordFromWire(UserRecord &out, const WireUserRecord &wire) const;
    void UserRecordToWire(WireUserRecord &out, const UserRecord &record) const;
    // Before an onlooker's details show: the name of the player he watches.
    void FillWatchedName(UserRecord &record) const;

    // Portraits: two lists of the same images at the same index, 32 and 16
    // pixels square. Every player who enters brings a portrait id from the
    // server, so the lists hold at most kMaxPortraits: a new id past that
    // takes the index of the oldest one no seated player shows, which is
    // then unknown (-1) until it is loaded again.
    static constexpr size_t kMaxPortraits = 256;
    std::string GetPortraitDir() const;
    void LoadPortrait(int32_t nPortraitId);
    void LoadSeatPortraits();
    int GetPortraitIndex(int32_t nPortraitId) const;
    const QPixmap *GetPortrait(int nIndex, bool bSmall) const;
    size_t GetPortraitCount() const { return m_portraits32.size(); }

    // Fields of the command line and the hall's blocks.
    int GetGameId() const { return m_nGameId; }
    const std::string &GetServerHost() const { return m_strServerHost; }
    int GetRoomId() const { return m_nRoomId; }
    uint32_t GetHallWindow() const { return m_dwHallWindow; }
    int GetHallField4() const { return m_nHallField4; }
    int32_t GetMyUserId() const { return m_nMyUserId; }
    int GetTableNo() const { return m_nTableNo; }
    int GetMyChair() const { return m_nMyChair; }
    int IsLookOn() const { return m_nLookOn; }
    int GetHallParam9() const { return m_nHallParam9; }
    const std::string &GetWindowTitle() const { return m_strWindowTitle; }
    int GetServerPort() const { return m_nServerPort; }
    const RoomInfo &GetRoomInfo() const { return m_room; }
    RoomInfo &GetRoomInfo() { return m_room; }
    const TableInfo &GetTableInfo() const { return m_table; }
    int32_t GetRoomBlockWord3() const { return m_room.nNoticeFileNo; }
    int32_t GetRoomWord76() const { return m_room.nWord76; }

    // What the report says besides the fields.
    void SetDisconnectedInGame(bool bDisconnected) { m_bDisconnectedInGame = bDisconnected; }
    void SetRequiredVersion(int32_t nMajor, int32_t nMinor);
    // The relay thread's window and its waiting dialog, once they exist.
    void SetRelayWindow(platform::HWND hRelay) { m_hRelayWindow = hRelay; }
    void SetWaitingDialog(platform::HWND hDialog) { m_hWaitingDialog = hDialog; }

    // Limits of the hall waits; tests shorten them.
    void SetHallTimeouts(uint32_t uSendMs, uint32_t uSignMs);
    CHallSignTable &GetSignTable() { return m_signTable; }

    // ---- start-up and exit ----
    // The hall's command line, the log, the hall link, the relay thread and
    // the connect step; false ends the program (ExitInstance still runs).
    virtual bool InitInstance(const std::string &strCommandLine);
    virtual void ExitInstance();
    // Shows the connect text, connects, checks the version; on failure the
    // text stays in the waiting dialog for the pause and the hall gets the
    // report with no window.
    bool ConnectServer();
    bool StartCommThread();
    void StopCommThread();
    CGameCommThread *GetCommThread() const { return m_pCommThread.get(); }
    // The 3000 ms pauses of the failure paths. By default the UI thread waits
    // with the waiting dialog kept painted; tests replace it.
    using PauseHook = std::function<void(uint32_t uMilliseconds)>;
    void SetPauseHook(PauseHook hook) { m_pauseHook = std::move(hook); }
    void Pause(uint32_t uMilliseconds);

    // ---- the application's virtual operations ----
    virtual bool IsGameRunning() const;
    virtual CGameConnection *GetConnection() { return nullptr; }
    virtual CSkinManager *GetSkinManager() { return nullptr; }
    virtual bool IsQuickCatch() const { return false; }
    virtual std::span<int32_t> GetTableState() { return {}; }
    virtual void PlaySound(int32_t nSoundId, uint32_t dwFlags);
    virtual bool IsSilent() const { return false; }
    virtual void LeaveAndDisconnect();
    // Sub-folders of "Sound/" in the program directory: names that begin
    // with '0' go to the first list, with '1' to the second.
    virtual void ListSoundSets(std::vector<std::string> &listA, std::vector<std::string> &listB) const;

    // ---- plain operations ----
    uint32_t GetVersionHigh() const { return m_dwVersionHigh; }
    uint32_t GetVersionLow() const { return m_dwVersionLow; }
    int GetDefaultPort() const { return m_nDefaultPort; }
    bool IsSmallScreen() const { return m_bSmallScreen; }
    // Tests set the screen the program was started on.
    void SetSmallScreen(bool bSmall) { m_bSmallScreen = bSmall; }
    int GetEnteredAsPlayer() const { return m_nEnteredAsPlayer; }
    void SetEnteredAsPlayer(int nValue) { m_nEnteredAsPlayer = nValue; }
    bool IsSmallChat() const { return m_bSmallChat; }
    void SetSmallChat(bool bSmall) { m_bSmallChat = bSmall; }
    bool IsDisconnectedInGame() const { return m_bDisconnectedInGame; }
    uint32_t GetRoomOptions() const { return uint32_t(m_room.nOption1); }
    void SetRoomOptions(uint32_t dwOptions) { m_room.nOption1 = int32_t(dwOptions); }
    uint32_t GetRoomOptionsEx() const { return uint32_t(m_room.nOption2); }
    bool TestRoomOption4000() const { return (GetRoomOptions() & 0x4000) != 0; }
    bool TestRoomOption4() const { return (GetRoomOptions() & 0x4) != 0; }
    bool TestRoomOptionEx40() const { return (GetRoomOptionsEx() & 0x40) != 0; }
    bool TestRoomOptionEx2() const { return (GetRoomOptionsEx() & 0x2) != 0; }
    const std::string &GetShortName() const { return m_strShortName; }
    // The program's directory with a trailing '/'; tests point it elsewhere.
    const std::string &GetExeDir() const { return m_strExeDir; }
    void SetExeDir(std::string strDir);
    // "temp/" under the program directory, created on every call.
    std::string GetTempDir() const;
    std::string GetGameIniPath() const;
    std::string GetSkinPath() override;
    platform::COLORREF ParseRgbString(std::string_view text, platform::COLORREF crDefault) override;
    std::string GetHallIniPath() const;
    std::string GetUserSettingsPath() const;
    std::string GetSkinWebPath() const;
    std::string GetRulesUrl() const;
    std::string GetAdvertUrl() const;
    std::string GetRoomName() const;
    std::string GetAreaName() const;
    std::string GetNoticeServer() const;

    // The waiting dialog's text (GBK) until hidden, or for some seconds;
    // nothing without the relay thread.
    void ShowWaitText(const std::string *pText, bool bShow);
    void ShowWaitTextFor(const std::string &strText, int nSeconds);
    // One chat line (markup) through the chat pane; dropped without one.
    void AddChatText(const std::string &strMarkup);
    // Closes the connection to the game server. The upper layers add what
    // their close means; the relay's stop closes the channel itself.
    virtual void CloseConnection();
    // The channel's own close, which no layer can skip: a connection left
    // open would hand its next message to a relay that is gone.
    void DisconnectChannel();
    // Opens a web address (signed on request) in the desktop's browser; the
    // waiting text shows until the launcher returns (CUrlLaunchWait).
    void OpenUrl(const std::string &strAddress, bool bSigned);

    // The count-down boxes. The modal one writes the seconds left back.
    virtual int ShowTimedBox(const std::string &strText, const std::string &strOk, const std::string &strCancel,
                             int &nSeconds, uint32_t dwStyle, int nExtraHeight = 0, int nExtraWidth = 0,
                             bool bHideCancel = false);
    virtual void ShowTimedMessage(const std::string &strText, const std::string &strOk, const std::string &strCancel,
                                  int nSeconds, uint32_t dwStyle, int nExtraHeight = 0, int nExtraWidth = 0,
                                  bool bHideCancel = false, bool bFocusOk = false);
    virtual void ShowTimedLinkMessage(const std::string &strText, const std::string &strOk,
                                      const std::string &strCancel, const std::string &strLink, bool bSigned,
                                      int nSeconds, uint32_t dwStyle, int nExtraHeight = 0, int nExtraWidth = 0,
                                      bool bHideCancel = false, bool bFocusOk = false);

    // The main window, once made; null before and after.
    CGameFrameWnd *GetMainFrame() const { return m_pMainFrame; }
    void SetMainFrame(CGameFrameWnd *pFrame) { m_pMainFrame = pFrame; }
    QWidget *GetMainWidget() const;
    // A modal box with an OK button (GBK text).
    virtual void ShowMessageBox(const std::string &strText);
    // A push from the server for the notification handler chain; the data
    // is valid during the call, and the ticket keeps the push counted in the
    // channel's backlog for as long as the chain holds on to it.
    virtual void DispatchNotify(uint32_t /*dwCode*/, std::span<const uint8_t> /*data*/, ZelBacklogTicket = {}) {}
    // The main window has gone through its exit order: the loop ends.
    virtual void OnMainWindowClosed();

    // Where the browser opens an address; tests record it.
    virtual void OpenInBrowser(const std::string &strAddress);
    // Starts the desktop's launcher for the address on a worker of its own,
    // which posts CUrlLaunchWait::WM_LAUNCH_RETURNED (wParam nLaunch) to
    // hNotify once the launcher has returned; tests record the start and
    // post the return themselves.
    virtual void StartBrowserLauncher(const std::string &strAddress, platform::HWND hNotify,
                                      platform::WPARAM nLaunch);

protected:
    // The question when the program was not started by the hall; true on Yes.
    virtual bool AskToStartHall(const std::string &strGbkText);
    // Starts a program with an argument list, never through a shell.
    virtual bool StartProgram(const std::string &strProgram, const std::vector<std::string> &args);

private:
    void StoreCommandFields(char **ppFields, int nCount);
    HallReport MakeReport(platform::HWND hWindow) const;
    std::string MakeDisplayName(const UserRecord *pRecord) const;
    // The index a new portrait takes: the next free one, or the oldest's
    // that no seat record shows.
    int TakePortraitIndex();
    void SetPortraitImage(int nIndex, const QPixmap &image);
    std::vector<std::string> MakeRelaunchFields() const;

    int m_nGameId = 0;
    std::string m_strServerHost;
    int m_nRoomId = 0;
    uint32_t m_dwHallWindow = 0;
    int m_nHallField4 = 0;
    int32_t m_nMyUserId = 0;
    int m_nTableNo = -1;
    int m_nMyChair = -1;
    int m_nLookOn = 0;
    int m_nHallParam9 = 0;
    std::string m_strWindowTitle;
    int m_nServerPort = kDefaultGamePort;

    RoomInfo m_room {};
    TableInfo m_table {};
    std::array<UserRecord, kSeatRecordCount> m_seats {};
    std::array<UserRecord, kLookerRecordCount> m_lookers {};
    LevelTitleMap m_levelTitles;

    std::vector<QPixmap> m_portraits32;
    std::vector<QPixmap> m_portraits16;
    std::unordered_map<int32_t, int> m_portraitMap;
    // The folder of the portrait files and the ids it holds files for, read
    // when the seats' portraits load (and at the first portrait): a storm of
    // enters with new ids reads neither the hall's ini nor the folder for
    // each. A folder of more than kMaxPortraitFiles files is asked file by
    // file instead.
    static constexpr size_t kMaxPortraitFiles = 65536;
    void ListPortraitFiles();
    bool HasPortraitFile(int32_t nPortraitId) const;
    std::string m_strPortraitDir;
    std::unordered_set<int32_t> m_portraitFiles;
    bool m_bPortraitFilesListed = false;
    // The ids of m_portraitMap, oldest first.
    std::deque<int32_t> m_portraitOrder;
    // The program's default portrait in both sizes, made once. Optional: a
    // pixmap, even an empty one, needs the GUI application, which the
    // programs that read hall data without a window never make.
    std::optional<QPixmap> m_defaultPortrait32;
    std::optional<QPixmap> m_defaultPortrait16;

    bool m_bDisconnectedInGame = false;
    int32_t m_nRequiredMajor = 0;
    int32_t m_nRequiredMinor = 0;
    platform::HWND m_hRelayWindow = 0;
    platform::HWND m_hWaitingDialog = 0;
    uint32_t m_uHallSendTimeoutMs = kHallSendTimeoutMs;
    uint32_t m_uSignTimeoutMs = kHallSignTimeoutMs;

    std::string m_strShortName;
    int m_nDefaultPort = kDefaultGamePort;
    uint32_t m_dwVersionHigh = 0;
    uint32_t m_dwVersionLow = 0;
    std::string m_strExeDir;
    bool m_bSmallScreen = false;
    bool m_bSmallChat = false;
    int m_nEnteredAsPlayer = 0;
    PauseHook m_pauseHook;
    CGameFrameWnd *m_pMainFrame = nullptr;
    std::unique_ptr<CGameCommThread> m_pCommThread;
    // Made by the first OpenUrl, on the UI thread.
    std::unique_ptr<CUrlLaunchWait> m_pLaunchWait;
    // Every text shown or hidden in the waiting dialog counts one: the
    // launch hides only the text it showed.
    uint64_t m_nWaitTextChanges = 0;

    CHallSignTable m_signTable;
    // Last: its reader thread calls into m_signTable until it is closed.
    std::unique_ptr<platform::HallLink> m_pHallLink;
};
