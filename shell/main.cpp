// mjclient: started by the hall with its '|'-separated command line.
#include "platform/qt/WidgetFonts.h"
#include "shell/CMainApp.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    platform::ShareWidgetFontFiles();
    // The application object after Qt's: it measures the screen and makes
    // widgets. Its exit runs also after a failed start.
    CMainApp app;
    int nResult = 0;
    if (app.InitInstance(CGameApp::JoinCommandLine(argc, argv)))
        nResult = application.exec();
    app.ExitInstance();
    return nResult;
}
