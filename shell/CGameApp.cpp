/*
 * Turns the hall's bar-separated command line into the application's start-up fields, then uses
 * them to talk to the hall and to start the program again. Parsing comes first, because the hall
 * window it stores selects the socket ConnectHall opens and addresses later messages. Reports and
 * sign requests are skipped while the hall link is down. Sign answers arrive on the link's reader
 * thread and meet the waiting UI thread in m_signTable. A relaunch writes the same fields back in
 * the order the parser reads them.
 */
#include "shell/CGameApp.h"

#include "controls/PlainText.h"
#include "net/CGameCommThread.h"
#include "platform/GbkText.h"
#include "platform/ProgramPaths.h"
#include "shell/ShellPaths.h"
#include "shell/ShellText.h"
#include "shell/UrlQuery.h"
#include "shell/CUrlLaunchWait.h"

#include <QGuiApplication>
#include <QScreen>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <filesystem>

namespace {

// The relay thread's message that names the window it forwards to.
constexpr platform::UINT kCommSetTarget = platform::WM_USER + 33101;

constexpr int kMaxCommandFields = 30;
// The fields up to kFieldLookOn, indices 0 to 8, which StoreCommandFields reads without checking
// the count.
constexpr int kMinCommandFields = 9;
// Text fields of the command line: 32 and 128 bytes with their terminator.
constexpr size_t kMaxServerHostBytes = 31;
constexpr size_t kMaxWindowTitleBytes = 127;
// The buffer the system builds a relaunch command line in.
constexpr size_t kMaxRelaunchCommandBytes = 1024;

// The values are positions in the command line, and MakeRelaunchFields lists its fields in this
// same order; a change to one needs the same change in the other.
enum CommandField {
    kFieldGameId,
    kFieldServerHost,
    kFieldRoomId,
    kFieldHallWindow,
    kFieldHall4,
    kFieldUserId,
    kFieldTableNo,
    kFieldChair,
    kFieldLookOn,
    kFieldHallParam9,
    kFieldTitle,
    kFieldPort,
    kFieldOption1,
    kFieldOption2,
    kFieldHall14,
};

CGameApp *g_pGameApp = nullptr;

// A screen at most 600 pixels high is a small one; without a screen (no
// application yet) the program lays out for a large one.
bool MeasureSmallScreen()
{
    QScreen *pScreen = QGuiApplication::primaryScreen();
    return pScreen != nullptr && pScreen->geometry().height() <= 600;
}

// The path of the running executable from Linux's /proc; a failed read gives an empty string and
// does not throw.
std::string GetOwnProgramPath()
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

}  // namespace

// The build gives the name to this file alone (see the top CMakeLists.txt).
const char *const CGameApp::kGameShortName = MJ_GAME_SHORT_NAME;

CGameApp::CGameApp(std::string strShortName, int nDefaultPort, uint32_t dwVersionHigh, uint32_t dwVersionLow)
    : m_nServerPort(nDefaultPort),
      m_strShortName(std::move(strShortName)),
      m_nDefaultPort(nDefaultPort),
      m_dwVersionHigh(dwVersionHigh),
      m_dwVersionLow(dwVersionLow),
      m_strExeDir(GetModuleDir()),
      m_pHallLink(std::make_unique<platform::HallLink>())
{
    m_bSmallScreen = MeasureSmallScreen();
    g_pGameApp = this;
}

CGameApp::~CGameApp()
{
    // The relay thread is stopped while the members are still alive. The global pointer is cleared
    // only if it still names this object, so a later instance stays registered.
    StopCommThread();
    if (g_pGameApp == this)
        g_pGameApp = nullptr;
}

CGameApp *CGameApp::GetApp()
{
    return g_pGameApp;
}

std::string CGameApp::JoinCommandLine(int argc, const char *const *argv)
{
    std::string strLine;
    // Starts at 1 to skip the program name: "game", "1|a", "b|2" gives "1|a b|2".
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            strLine += ' ';
        strLine += argv[i];
    }
    return strLine;
}

bool CGameApp::ParseHallCommandLine(const std::string &strCommandLine)
{
    std::string strText = strCommandLine;
    // Only a leading quote counts, and then the last character goes too,
    // whatever it is.
    if (!strText.empty() && strText.front() == '"')
        strText = strText.size() >= 2 ? strText.substr(1, strText.size() - 2) : std::string();
    // SplitByBar takes a writable, zero-terminated buffer, so it works on a copy. The buffer must
    // live until StoreCommandFields has taken its values from the field pointers.
    std::vector<char> buffer(strText.begin(), strText.end());
    buffer.push_back('\0');
    char *fields[kMaxCommandFields];
    char *pRest = nullptr;
    int nCount = SplitByBar(buffer.data(), fields, kMaxCommandFields, &pRest);
    if (nCount < kMinCommandFields) {
        // The result is false whether or not the hall gets started: this process has no usable
        // fields either way.
        if (AskToStartHall(platform::Gbk(u8"该程序必须从游戏大厅中启动,是否启动游戏大厅？")))
            LaunchHall();
        return false;
    }
    StoreCommandFields(fields, nCount);
    return true;
}

// Needs at least kMinCommandFields entries. Numbers go through atoi, so text without leading
// digits becomes 0. An absent optional field leaves its member as it was, except the port.
void CGameApp::StoreCommandFields(char **ppFields, int nCount)
{
    m_nGameId = std::atoi(ppFields[kFieldGameId]);
    m_strServerHost = platform::GbkTruncate(ppFields[kFieldServerHost], kMaxServerHostBytes);
    m_nRoomId = std::atoi(ppFields[kFieldRoomId]);
    m_dwHallWindow = uint32_t(std::atoi(ppFields[kFieldHallWindow]));
    m_nHallField4 = std::atoi(ppFields[kFieldHall4]);
    m_nMyUserId = std::atoi(ppFields[kFieldUserId]);
    m_nTableNo = std::atoi(ppFields[kFieldTableNo]);
    m_nMyChair = std::atoi(ppFields[kFieldChair]);
    m_nLookOn = std::atoi(ppFields[kFieldLookOn]);
    // Zero marks "no port given", so a missing port field and an explicit 0 both end at the
    // default port below.
    m_nServerPort = 0;
    if (nCount > kFieldHallParam9)
        m_nHallParam9 = std::atoi(ppFields[kFieldHallParam9]);
    if (nCount > kFieldTitle)
        m_strWindowTitle = platform::GbkTruncate(ppFields[kFieldTitle], kMaxWindowTitleBytes);
    if (nCount > kFieldPort)
        m_nServerPort = std::atoi(ppFields[kFieldPort]);
    if (nCount > kFieldOption1)
        m_room.nOption1 = std::atoi(ppFields[kFieldOption1]);
    if (nCount > kFieldOption2)
        m_room.nOption2 = std::atoi(ppFields[kFieldOption2]);
    if (nCount > kFieldHall14)
        m_room.nWord77 = std::atoi(ppFields[kFieldHall14]);
    if (m_nServerPort == 0)
        m_nServerPort = m_nDefaultPort;
}

bool CGameApp::ConnectHall()
{
    // The handler is set before connecting, so that no answer can arrive without one. It runs on
    // the reader thread and captures this; m_pHallLink is declared last and so is destroyed before
    // the table it fills.
    m_pHallLink->SetCopyDataHandler(kHallSignAnswer, [this](std::span<const uint8_t> bytes) {
        m_signTable.Complete(bytes);
    });
    return m_pHallLink->Connect(platform::HallLink::GetSocketPath(m_dwHallWindow));
}

bool CGameApp::IsHallAlive() const
{
    return m_pHallLink->IsConnected();
}

void CGameApp::SetHallTimeouts(uint32_t uSendMs, uint32_t uSignMs)
{
    m_uHallSendTimeoutMs = uSendMs;
    m_uSignTimeoutMs = uSignMs;
}

void CGameApp::SetRequiredVersion(int32_t nMajor, int32_t nMinor)
{
    m_nRequiredMajor = nMajor;
    m_nRequiredMinor = nMinor;
}

// Tells up to three parties about the window: the relay, through its thread object if there is one
// and otherwise through its window; the hall link, as receiver, even while disconnected; and the
// hall itself, with the table number, only while the link is up.
void CGameApp::RegisterGameWindow(platform::HWND hWindow)
{
    if (m_pCommThread)
        m_pCommThread->PostThreadMessage(WM_COMM_SETTARGET, hWindow, 0);
    else if (m_hRelayWindow != 0)
        platform::PostMessage(m_hRelayWindow, kCommSetTarget, hWindow, 0);
    m_pHallLink->SetReceiver(hWindow);
    if (IsHallAlive())
        m_pHallLink->Send(m_dwHallWindow, WM_HALL_GAMEWINDOW, hWindow, uint32_t(m_nTableNo), 0, {},
                          m_uHallSendTimeoutMs);
}

HallReport CGameApp::MakeReport(platform::HWND hWindow) const
{
    HallReport report {};
    report.nMainWindow = int32_t(hWindow);
    report.nUserId = m_nMyUserId;
    report.nTableNo = m_nTableNo;
    report.nChair = m_nMyChair;
    report.nRequiredMajor = m_nRequiredMajor;
    report.nLookOn = m_nLookOn;
    report.nDisconnectedInGame = m_bDisconnectedInGame ? 1 : 0;
    report.nGameId = m_nGameId;
    report.nRequiredMinor = m_nRequiredMinor;
    return report;
}

void CGameApp::ReportToHall(platform::HWND hWindow)
{
    if (!IsHallAlive())
        return;
    HallReport report = MakeReport(hWindow);
    uint32_t dwData = report.nDisconnectedInGame != 0 ? kHallReportDisconnected : kHallReportNormal;
    // The struct goes out as its raw bytes, so its field order and sizes are part of the message
    // format.
    auto bytes = std::as_bytes(std::span(&report, 1));
    m_pHallLink->Send(m_dwHallWindow, platform::WM_COPYDATA, hWindow, 0, dwData,
                      std::span(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()), m_uHallSendTimeoutMs);
}

void CGameApp::NotifyHall(platform::HWND hWindow, uint32_t dwWord0)
{
    m_pHallLink->Post(m_dwHallWindow, WM_HALL_NOTIFY, hWindow, dwWord0);
}

void CGameApp::AskHallForUser(platform::HWND hWindow, int32_t nUserId)
{
    m_pHallLink->Post(m_dwHallWindow, WM_HALL_SHOWUSER, hWindow, uint32_t(nUserId));
}

// Merges the snapshot over the present records: seats and level titles it does not mention keep
// their old contents. The room block is replaced whole, including the options read from the
// command line. A false result undoes none of this.
bool CGameApp::SetTableSnapshot(const TableSnapshot &snapshot)
{
    m_room = snapshot.room;
    m_table = snapshot.table;
    for (const UserRecord &record : snapshot.seated) {
        // The sign is tested before the cast, since -1 as size_t would be a huge number; a chair
        // outside the array is dropped.
        if (record.nChair >= 0 && size_t(record.nChair) < m_seats.size())
            m_seats[size_t(record.nChair)] = record;
    }
    for (size_t i = 0; i < snapshot.lookers.size() && i < m_lookers.size(); ++i)
        m_lookers[i] = snapshot.lookers[i];
    for (const auto &[nLevel, strTitle] : snapshot.titles)
        m_levelTitles[nLevel] = strTitle;
    // Looked up only after the records are stored. The snapshot fits only if the player's own
    // record agrees with the chair and look-on value of the command line.
    const UserRecord *pOwn = FindUserRecord(m_nMyUserId);
    return pOwn != nullptr && pOwn->nLookOn == m_nLookOn && pOwn->nChair == m_nMyChair;
}

std::string CGameApp::GetSignFromHall()
{
    if (!IsHallAlive())
        return {};
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The entry is opened before the request is posted, so even an immediate answer finds its
    // number. Wait then holds the UI thread for at most m_uSignTimeoutMs, under the wait cursor.
    uint32_t dwNo = m_signTable.Open(m_nMyUserId);
    m_pHallLink->Post(m_dwHallWindow, WM_HALL_SIGNREQUEST, m_hWaitingDialog, dwNo);
    std::string strSign = m_signTable.Wait(dwNo, m_uSignTimeoutMs);
    QGuiApplication::restoreOverrideCursor();
    return strSign;
}

std::string CGameApp::BuildSignedUrl(const std::string &strAddress, bool bSigned)
{
    if (!bSigned)
        return strAddress;
    // Without a hall link the sign is empty, and user 7 gives "uid=7&sign=".
    std::string strQuery = "uid=" + std::to_string(m_nMyUserId) + "&sign=" + GetSignFromHall();
    return AppendUrlQuery(strAddress, strQuery);
}

bool CGameApp::AskToStartHall(const std::string &strGbkText)
{
    QString text = QString::fromStdString(platform::GbkToUtf8(strGbkText));
    return AskPlainQuestion(nullptr, QString(), text);
}

bool CGameApp::StartProgram(const std::string &strProgram, const std::vector<std::string> &args)
{
    QStringList list;
    // QString::fromStdString reads UTF-8, so the GBK arguments are converted first. Each stays one
    // argument, blanks included, and the started program outlives this one.
    for (const std::string &arg : args)
        list << QString::fromStdString(platform::GbkToUtf8(arg));
    return QProcess::startDetached(QString::fromStdString(strProgram), list);
}

bool CGameApp::LaunchHall()
{
    std::string strHall = GetHallExePath();
    if (strHall.empty())
        return false;
    return StartProgram(platform::ResolvePath(strHall), {});
}

std::vector<std::string> CGameApp::MakeRelaunchFields() const
{
    return { std::to_string(m_nGameId),      m_strServerHost,
             std::to_string(m_nRoomId),      std::to_string(m_dwHallWindow),
             std::to_string(m_nHallField4),  std::to_string(m_nMyUserId),
             std::to_string(m_nTableNo),     std::to_string(m_nMyChair),
             std::to_string(m_nLookOn),      std::to_string(m_nHallParam9),
             m_strWindowTitle,               std::to_string(m_nServerPort),
             std::to_string(m_room.nOption1), std::to_string(m_room.nOption2),
             std::to_string(m_room.nWord77) };
}

bool CGameApp::RelaunchSelf()
{
    // Set before MakeRelaunchFields reads them, so the new process starts with look-on 0. This
    // object keeps the changed values even if the start fails.
    m_nLookOn = 0;
    m_nHallParam9 = 1;
    std::string strLine;
    for (const std::string &strField : MakeRelaunchFields())
        strLine += (strLine.empty() ? "" : "|") + strField;
    // The quotes are part of the single argument; ParseHallCommandLine strips them again in the
    // new process.
    return StartProgram(GetOwnProgramPath(), { "\"" + strLine + "\"" });
}

bool CGameApp::RelaunchWithArgs(const std::string &strArgs)
{
    m_nLookOn = 0;
    m_nHallParam9 = 1;
    std::string strProgram = GetOwnProgramPath();
    // Path, one blank and the text shared one buffer with its terminator.
    size_t nUsed = strProgram.size() + 1;
    // A path of 23 bytes uses 24 with its blank and leaves 1024 - 1 - 24 = 999 for the text. The
    // test keeps the unsigned subtraction from wrapping: from 1023 path bytes on, the room is 0.
    size_t nRoom = nUsed < kMaxRelaunchCommandBytes ? kMaxRelaunchCommandBytes - 1 - nUsed : 0;
    return StartProgram(strProgram, { platform::GbkTruncate(strArgs, nRoom) });
}
