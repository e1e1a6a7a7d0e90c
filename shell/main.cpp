// mjclient: started by the hall with its '|'-separated command line.
#include "net/channel/ZelLog.h"
#include "platform/IniFile.h"
#include "platform/ProcessHeap.h"
#include "platform/SoundDevice.h"
#include "platform/qt/ToolkitTranslation.h"
#include "platform/qt/WidgetFonts.h"
#include "shell/CMainApp.h"
#include "shell/CTextProbe.h"

#include <QApplication>
#include <QImageReader>

namespace {

// Pictures the program still reads through Qt (skins, portraits, icons) are
// at most a screen of 32-bit pixels, 8 MB at 1920 x 1080, as the image
// layer's own budget is; four times that stops a file whose few header
// bytes ask for hundreds of megabytes (Qt's default allows 256).
constexpr int kMaxQtImageMegabytes = 32;

}  // namespace

int main(int argc, char **argv)
{
    platform::ConfigureProcessHeap();
    // A settings file refused for its size leaves the player with defaults;
    // the daily log is where that can be found afterwards.
    platform::SetIniNoteSink([](const std::string &strLine) { ZelLog::Write(strLine.c_str()); });
    QApplication application(argc, argv);
    QImageReader::setAllocationLimit(kMaxQtImageMegabytes);
    // Every word of the program is Chinese; Qt's own menus and buttons too.
    const platform::ToolkitTranslationGuard translation = platform::InstallToolkitTranslation();
    if (!translation)
        ZelLog::Write("Qt's own texts stay in English: no qtbase catalogue for the program's language");
    platform::ShareWidgetFontFiles();
    // A control given no font of its own draws with the system's GUI font,
    // as on the system's Windows, not with the desktop's Latin face: that face
    // is one more file mapped and one more set of glyph caches at the table.
    QApplication::setFont(platform::CreateFontIndirect(platform::GetDefaultGuiLogFont()));
    // The application object after Qt's: it measures the screen and makes
    // widgets. Its exit runs also after a failed start.
    CMainApp app;
    // Only the acceptance scenarios set it: they read what the lists show.
    const std::unique_ptr<CTextProbe> pProbe = CTextProbe::StartFromEnvironment();
    int nResult = 0;
    if (app.InitInstance(CGameApp::JoinCommandLine(argc, argv)))
        nResult = application.exec();
    app.ExitInstance();
    platform::WaitForSoundWarmUp();
    return nResult;
}
