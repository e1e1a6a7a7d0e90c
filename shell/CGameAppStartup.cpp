// The application's start-up, connect step, exit and the operations the
// frame, the panes and the dialogs share: paths, waiting texts, boxes.
#include "shell/CGameApp.h"

#include "controls/PlainText.h"
#include "net/CGameCommThread.h"
#include "net/CGameConnection.h"
#include "net/CommMessages.h"
#include "net/channel/ZelLog.h"
#include "platform/GbkText.h"
#include "platform/IniFile.h"
#include "platform/RunProgram.h"
#include "platform/qt/BlockingWait.h"
#include "shell/CGameFrameWnd.h"
#include "shell/CSkinManager.h"
#include "shell/CTimedLinkMsgBox.h"
#include "shell/CTimedMsgBox.h"
#include "shell/CUrlLaunchWait.h"
#include "shell/ShellPaths.h"
#include "shell/ShellText.h"
#include "shell/ShellTexts.h"

#include <QCoreApplication>
#include <QUrl>
#include <csignal>
#include <filesystem>
#include <functional>
#include <system_error>
#include <thread>

namespace {

// The log facility's flags as the program has always passed them.
constexpr uint32_t kGameLogFlags = 0xA001D;
// The address of the game's web pages; the skin and rules pages hang below it.
constexpr const char *kWebBase = "http://www.example.com/game/";
// The waiting text of OpenUrl shows this much of the address.
constexpr size_t kOpenUrlShownBytes = 32;
constexpr uint32_t kFailurePauseMs = 3000;

// Runs the desktop's launcher for the address on a worker of its own, which
// waits for the launcher's end (it returns once it has handed the page to
// the browser) and then calls returned. The worker holds copies only: the
// program may end while a launcher runs. False when no worker could be made.
bool StartLauncher(std::string strUtf8Url, std::function<void()> returned)
{
    try {
        std::thread([strUrl = std::move(strUtf8Url), returned = std::move(returned)] {
            platform::RunProgramToEnd({"xdg-open", strUrl});
            if (returned)
                returned();
        }).detach();
    } catch (const std::system_error &) {
        return false;
    }
    return true;
}

void ShowErrorBox(std::u8string_view text)
{
    ShowPlainMessageBox(nullptr, QMessageBox::Critical, QString(),
                        QString::fromUtf8(reinterpret_cast<const char *>(text.data()), qsizetype(text.size())));
}

}  // namespace

bool CGameApp::InitInstance(const std::string &strCommandLine)
{
    ZelLog::SetDirectory(m_strExeDir);
    ZelLog::Init("Game", kGameLogFlags);
    if (CSkinManager *pSkins = GetSkinManager())
        pSkins->LoadSkin();
    if (!ParseHallCommandLine(strCommandLine))
        return false;
    // The hall's absence shows in the frame's watchdog; starting on goes on.
    ConnectHall();
    // A peer that closes its end must not end the program on the next send.
    std::signal(SIGPIPE, SIG_IGN);
    if (!StartCommThread()) {
        ShowErrorBox(ShellTexts::kRelayFailed);
        return false;
    }
    return ConnectServer();
}

void CGameApp::ExitInstance()
{
    if (CSkinManager *pSkins = GetSkinManager())
        pSkins->UnloadSkin();
    ZelLog::Term();
    // After the hall watchdog's quit nothing else closes the connection.
    CloseConnection();
    StopCommThread();
}

void CGameApp::Pause(uint32_t uMilliseconds)
{
    if (m_pauseHook) {
        m_pauseHook(uMilliseconds);
        return;
    }
    // Nothing completes this wait: it keeps the waiting dialog painted for
    // the whole pause while our own messages stay held.
    platform::BlockingWait::Wait([] { return false; }, uMilliseconds);
}

bool CGameApp::ConnectServer()
{
    CGameConnection *pConnection = GetConnection();
    if (pConnection == nullptr)
        return false;
    std::string strConnecting = platform::Gbk(ShellTexts::kConnecting);
    ShowWaitText(&strConnecting, true);
    pConnection->LoadProxySettings(GetHallIniPath());
    pConnection->EnableEncryption();
    if (m_pCommThread)
        pConnection->SetNotifyThread(m_pCommThread.get());
    int nProxyFailed = 0;
    std::string strText;
    bool bConnected = pConnection->ConnectToServer("", m_strServerHost, uint16_t(m_nServerPort), &nProxyFailed);
    if (!bConnected) {
        strText = pConnection->GetConnectFailureText(nProxyFailed);
    } else {
        uint32_t dwMajor = 0;
        uint32_t dwMinor = 0;
        if (pConnection->CheckVersion(strText, &dwMajor, &dwMinor)) {
            ShowWaitText(nullptr, false);
            return true;
        }
        SetRequiredVersion(int32_t(dwMajor), int32_t(dwMinor));
    }
    ShowWaitText(&strText, true);
    Pause(kFailurePauseMs);
    ReportToHall(0);
    return false;
}

bool CGameApp::StartCommThread()
{
    if (m_pCommThread)
        return true;
    auto pThread = std::make_unique<CGameCommThread>(*this);
    if (!pThread->Start())
        return false;
    if (CGameConnection *pConnection = GetConnection())
        pThread->SetChannel(pConnection);
    m_hWaitingDialog = pThread->GetDialogHandle();
    m_pCommThread = std::move(pThread);
    return true;
}

void CGameApp::StopCommThread()
{
    if (!m_pCommThread)
        return;
    // The relay is the channel's sink: a connection still open (the window
    // closed, the connection-lost box left up) would hand its next message
    // to a relay that is gone.
    DisconnectChannel();
    m_pCommThread->SetChannel(nullptr);
    m_pCommThread->Stop();
    m_pCommThread.reset();
    m_hWaitingDialog = 0;
}

bool CGameApp::IsGameRunning() const
{
    return m_pMainFrame != nullptr && m_pMainFrame->IsSecondTimerRunning();
}

void CGameApp::PlaySound(int32_t, uint32_t) {}

void CGameApp::LeaveAndDisconnect()
{
    if (CGameConnection *pConnection = GetConnection())
        pConnection->LeaveTable(uint32_t(m_nMyUserId), m_nMyChair);
    if (m_pMainFrame != nullptr)
        m_pMainFrame->StopTableClock();
    CloseConnection();
}

void CGameApp::ListSoundSets(std::vector<std::string> &listA, std::vector<std::string> &listB) const
{
    std::error_code error;
    // The voices' folder of the program's tree (sound/00, sound/10, ...).
    std::filesystem::directory_iterator it(m_strExeDir + "sound", error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (!it->is_directory(error))
            continue;
        std::string strName = platform::Utf8ToGbk(it->path().filename().string());
        if (!strName.empty() && strName[0] == '0')
            listA.push_back(strName);
        else if (!strName.empty() && strName[0] == '1')
            listB.push_back(strName);
    }
}

void CGameApp::SetExeDir(std::string strDir)
{
    if (!strDir.empty() && strDir.back() != '/')
        strDir += '/';
    m_strExeDir = std::move(strDir);
}

std::string CGameApp::GetTempDir() const
{
    std::string strDir = m_strExeDir + "temp/";
    std::error_code error;
    std::filesystem::create_directories(strDir, error);
    return strDir;
}

std::string CGameApp::GetGameIniPath() const
{
    return m_strExeDir + m_strShortName + ".ini";
}

std::string CGameApp::GetSkinPath()
{
    return platform::GetPrivateProfileString("SKIN", "Path", "", GetGameIniPath());
}

platform::COLORREF CGameApp::ParseRgbString(std::string_view text, platform::COLORREF crDefault)
{
    return ::ParseRgbString(text, crDefault);
}

std::string CGameApp::GetHallIniPath() const
{
    return GetHallRootDir() + "ZaveZora.ini";
}

std::string CGameApp::GetUserSettingsPath() const
{
    return GetHallRootDir() + "users/" + std::to_string(m_nMyUserId) + ".dat";
}

std::string CGameApp::GetSkinWebPath() const
{
    return std::string(kWebBase) + "skin/" + m_strShortName + "/";
}

std::string CGameApp::GetRulesUrl() const
{
    return std::string(kWebBase) + "rules/" + m_strShortName + ".html";
}

std::string CGameApp::GetAdvertUrl() const
{
    std::string strUrl = platform::GetPrivateProfileString("ADVERT", "WWW3", "", GetGameIniPath());
    TrimSpaces(strUrl);
    if (!strUrl.empty())
        return strUrl;
    return ReadTextField(m_room.szAdvertRoot) + "/advert/window/" + std::to_string(m_nGameId) + "/zq.htm";
}

std::string CGameApp::GetRoomName() const
{
    return ReadTextField(m_room.szRoomName);
}

std::string CGameApp::GetAreaName() const
{
    return ReadTextField(m_room.szAreaName);
}

std::string CGameApp::GetNoticeServer() const
{
    return ReadTextField(m_room.szNoticeServer);
}

void CGameApp::ShowWaitText(const std::string *pText, bool bShow)
{
    if (!m_pCommThread)
        return;
    ++m_nWaitTextChanges;
    if (bShow && pText != nullptr)
        m_pCommThread->PostThreadMessage(WM_COMM_WAITTEXT, 0, 0, std::make_unique<TextPayload>(*pText));
    else
        m_pCommThread->PostThreadMessage(WM_COMM_WAITTEXT, 0, 0);
}

void CGameApp::ShowWaitTextFor(const std::string &strText, int nSeconds)
{
    if (!m_pCommThread)
        return;
    ++m_nWaitTextChanges;
    m_pCommThread->PostThreadMessage(WM_COMM_WAITTEXT, 0, nSeconds, std::make_unique<TextPayload>(strText));
}

void CGameApp::AddChatText(const std::string &strMarkup)
{
    if (m_pMainFrame != nullptr)
        m_pMainFrame->AddChatText(strMarkup);
}

void CGameApp::CloseConnection()
{
    DisconnectChannel();
}

void CGameApp::DisconnectChannel()
{
    if (CGameConnection *pConnection = GetConnection())
        pConnection->Disconnect();
}

void CGameApp::OpenUrl(const std::string &strAddress, bool bSigned)
{
    std::string strShown = platform::GbkTruncate(strAddress, kOpenUrlShownBytes);
    ShowWaitTextFor(ShellTexts::FormatGbk(platform::Gbk(ShellTexts::kOpening).c_str(), strShown.c_str()),
                    CUrlLaunchWait::kTextSeconds);
    if (!m_pLaunchWait)
        m_pLaunchWait = std::make_unique<CUrlLaunchWait>([this] { return m_nWaitTextChanges; },
                                                         [this] { ShowWaitText(nullptr, false); });
    const platform::WPARAM nLaunch = m_pLaunchWait->Begin();
    // The address is carried as a string of its own length: web pages hand
    // over addresses of any size.
    StartBrowserLauncher(BuildSignedUrl(strAddress, bSigned), m_pLaunchWait->GetHandle(), nLaunch);
}

void CGameApp::StartBrowserLauncher(const std::string &strAddress, platform::HWND hNotify, platform::WPARAM nLaunch)
{
    // Posted by handle: after the program's end the post finds nobody.
    const auto returned = [hNotify, nLaunch] {
        platform::PostMessage(hNotify, CUrlLaunchWait::WM_LAUNCH_RETURNED, nLaunch, 0);
    };
    if (!StartLauncher(platform::GbkToUtf8(strAddress), returned))
        returned();
}

void CGameApp::OpenInBrowser(const std::string &strAddress)
{
    StartLauncher(platform::GbkToUtf8(strAddress), {});
}

QWidget *CGameApp::GetMainWidget() const
{
    return m_pMainFrame;
}

void CGameApp::ShowMessageBox(const std::string &strText)
{
    ShowPlainMessageBox(GetMainWidget(), QMessageBox::Information,
                        QString::fromStdString(platform::GbkToUtf8(m_strWindowTitle)),
                        QString::fromStdString(platform::GbkToUtf8(strText)));
}

void CGameApp::OnMainWindowClosed()
{
    QCoreApplication::exit(0);
}

int CGameApp::ShowTimedBox(const std::string &strText, const std::string &strOk, const std::string &strCancel,
                           int &nSeconds, uint32_t dwStyle, int nExtraHeight, int nExtraWidth, bool bHideCancel)
{
    CTimedMsgBox box(GetMainWidget());
    box.SetTitle(m_strWindowTitle);
    box.SetText(strText);
    box.SetCaptions(strOk, strCancel);
    box.SetSeconds(nSeconds);
    box.SetStyle(dwStyle);
    box.SetExtraSize(nExtraHeight, nExtraWidth);
    box.SetHideCancel(bHideCancel);
    int nResult = box.RunModal();
    nSeconds = box.GetSeconds();
    return nResult;
}

void CGameApp::ShowTimedMessage(const std::string &strText, const std::string &strOk, const std::string &strCancel,
                                int nSeconds, uint32_t dwStyle, int nExtraHeight, int nExtraWidth, bool bHideCancel,
                                bool bFocusOk)
{
    ShowTimedLinkMessage(strText, strOk, strCancel, std::string(), false, nSeconds, dwStyle, nExtraHeight,
                         nExtraWidth, bHideCancel, bFocusOk);
}

void CGameApp::ShowTimedLinkMessage(const std::string &strText, const std::string &strOk,
                                    const std::string &strCancel, const std::string &strLink, bool bSigned,
                                    int nSeconds, uint32_t dwStyle, int nExtraHeight, int nExtraWidth,
                                    bool bHideCancel, bool bFocusOk)
{
    auto *pBox = new CTimedLinkMsgBox(*this, GetMainWidget());
    pBox->SetTitle(m_strWindowTitle);
    pBox->SetText(strText);
    pBox->SetCaptions(strOk, strCancel);
    pBox->SetLink(strLink, bSigned);
    if (nSeconds > 0)
        pBox->SetSeconds(nSeconds);
    pBox->SetStyle(dwStyle);
    pBox->SetExtraSize(nExtraHeight, nExtraWidth);
    pBox->SetHideCancel(bHideCancel);
    pBox->SetFocusOk(bFocusOk);
    pBox->ShowModeless();
}
