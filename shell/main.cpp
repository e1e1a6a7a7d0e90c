// mjclient: started by the hall with its '|'-separated command line.
#include "platform/SoundDevice.h"
#include "platform/qt/WidgetFonts.h"
#include "shell/CMainApp.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    platform::ShareWidgetFontFiles();
    // A control given no font of its own draws with the system's GUI font,
    // as on the system's Windows, not with the desktop's Latin face: that face
    // is one more file mapped and one more set of glyph caches at the table.
    QApplication::setFont(platform::CreateFontIndirect(platform::GetDefaultGuiLogFont()));
    // The application object after Qt's: it measures the screen and makes
    // widgets. Its exit runs also after a failed start.
    CMainApp app;
    int nResult = 0;
    if (app.InitInstance(CGameApp::JoinCommandLine(argc, argv)))
        nResult = application.exec();
    app.ExitInstance();
    platform::WaitForSoundWarmUp();
    return nResult;
}
