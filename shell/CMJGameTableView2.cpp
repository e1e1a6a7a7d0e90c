/*
 * Sets the engine pane to initialise on its first update and builds the two table fonts.
 */
#include "shell/CMJGameTableView2.h"

#include "platform/GbkText.h"
#include "platform/qt/WidgetFonts.h"

CMJGameTableView2::CMJGameTableView2(QWidget *pParent) : CZQGameTableView(pParent)
{
    GetDriver().SetInitOnFirstUpdate(true);
    CreateFonts();
}

void CMJGameTableView2::RestartSecondTimer()
{
    // A stopped timer stays stopped.
    if (IsSecondTimerRunning())
        StartSecondTimer();
}

void CMJGameTableView2::CreateFonts()
{
    platform::LogFont title;
    title.lfFaceName = platform::Gbk(u8"楷体_GB2312");
    // By the LOGFONT convention a negative height measures the characters, a positive one the
    // whole cell.
    title.lfHeight = -16;
    title.lfWeight = 700;
    m_titleFont = platform::CreateFontIndirect(title);
    platform::LogFont system;
    system.lfFaceName = "System";
    system.lfHeight = 40;
    m_systemFont = platform::CreateFontIndirect(system);
}
