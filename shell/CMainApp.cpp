#include "shell/CMainApp.h"

#include "platform/GbkText.h"
#include "platform/IniFile.h"
#include "platform/qt/BlockingWait.h"
#include "shell/CExitRequestDlg.h"
#include "shell/CMainFrame.h"
#include "shell/CSettingsDlg.h"

#include <QScreen>
#include <QString>

namespace {

constexpr const char *kSettingsSection = "GAMESET";

}  // namespace

CMainApp::CMainApp()
    : CMJGameApp(kGameShortName, kDefaultGamePort, 17, 0), m_connection(*this), m_notify(*this), m_rule(*this), m_game(*this, &m_rule, &m_gameHost),
      m_seatPanel(*this, &m_seatPanelHost)
{
}

CMainApp::~CMainApp()
{
    // The relay reads the connection's channel id: it stops before the
    // members go, and the frame (which holds the game) before the game.
    StopCommThread();
    if (engine::GetEngineShell() == &m_engineShell)
        engine::SetEngineShell(nullptr);
    m_pFrame.reset();
}

bool CMainApp::InitInstance(const std::string &strCommandLine)
{
    ReadSettings();
    // The panel read the dialect when the application was made, before a
    // test may have moved the program's folder: the settings now rule.
    m_seatPanel.SetDialect(IsDialectVoice() ? 1 : 0);
    m_pSkinManager = std::make_unique<CMainSkinManager>(GetExeDir(), GetGameIniPath());
    SetSeatCount(4);
    platform::BlockingWait::InstallWaitPump();
    if (!CMJGameApp::InitInstance(strCommandLine))
        return false;
    return CreateMainWindow();
}

void CMainApp::ExitInstance()
{
    WriteSettings();
    CMJGameApp::ExitInstance();
}

void CMainApp::ReadSettings()
{
    const std::string strIni = GetGameIniPath();
    m_settings.nQuickCatch = platform::GetPrivateProfileInt(kSettingsSection, "QuickCatch", 1, strIni);
    m_settings.nSilence = platform::GetPrivateProfileInt(kSettingsSection, "Silence", 0, strIni);
    m_settings.nRejectKanPaiAsk = platform::GetPrivateProfileInt(kSettingsSection, "RejectKanPaiAsk", 0, strIni);
    m_settings.nFangyan = platform::GetPrivateProfileInt(kSettingsSection, "fangyan", 0, strIni);
}

void CMainApp::WriteSettings()
{
    const std::string strIni = GetGameIniPath();
    platform::WritePrivateProfileString(kSettingsSection, "QuickCatch", std::to_string(m_settings.nQuickCatch), strIni);
    platform::WritePrivateProfileString(kSettingsSection, "Silence", std::to_string(m_settings.nSilence), strIni);
    platform::WritePrivateProfileString(kSettingsSection, "RejectKanPaiAsk", std::to_string(m_settings.nRejectKanPaiAsk),
                                        strIni);
    platform::WritePrivateProfileString(kSettingsSection, "fangyan", std::to_string(m_settings.nFangyan), strIni);
}

bool CMainApp::CreateMainWindow()
{
    auto pFrame = std::make_unique<CMainFrame>(*this);
    if (!pFrame->Create())
        return false;
    m_pFrame = std::move(pFrame);
    SetMainFrame(m_pFrame.get());
    m_engineShell.SetMainWindow(m_pFrame.get());
    engine::SetEngineShell(&m_engineShell);
    RegisterGameWindow(m_pFrame->GetHandle());
    // Topmost once then not: raising and activating does it without
    // making the window again.
    // Without a window manager (Xvfb) nobody maximises: the frame takes the
    // screen's work area itself first.
    if (QScreen *pScreen = m_pFrame->screen())
        m_pFrame->setGeometry(pScreen->availableGeometry());
    m_pFrame->showMaximized();
    m_pFrame->raise();
    m_pFrame->activateWindow();
    m_pFrame->setWindowTitle(QString::fromStdString(platform::GbkToUtf8(GetWindowTitle())));
    return true;
}

void CMainApp::ShowSettingsDialog()
{
    CSettingsDlg dialog(GetMainWidget());
    dialog.SetSettings(m_settings);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_settings = dialog.GetSettings();
    m_seatPanel.SetDialect(IsDialectVoice() ? 1 : 0);
}

bool CMainApp::RunExitRequestDialog()
{
    CExitRequestDlg dialog(*this, GetMainWidget());
    return dialog.exec() == IDOK;
}

void CMainApp::DestroyMainWindow()
{
    SetMainFrame(nullptr);
    m_pFrame.reset();
}
