#include "shell/CSkinLibrary.h"

#include "controls/CSkinBitmaps.h"
#include "shell/ShellMessages.h"
#include "shell/ShellPaths.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QToolButton>

CSkinLibrary &CSkinLibrary::Instance()
{
    static CSkinLibrary library;
    return library;
}

bool CSkinLibrary::LoadSkin(const std::string &strSkinIni)
{
    if (!FileExists(strSkinIni, false))
        return false;
    CSkinBitmaps::Instance().SetSkinIni(strSkinIni);
    return true;
}

bool CSkinLibrary::SwitchSkin(const std::string &strSkinIni)
{
    return LoadSkin(strSkinIni);
}

void CSkinLibrary::UnloadSkin()
{
    CSkinBitmaps::Instance().SetSkinIni({});
}

const std::string &CSkinLibrary::GetSkinIni() const
{
    return CSkinBitmaps::Instance().GetSkinIni();
}

bool CSkinLibrary::PrepareFrame(QMainWindow *pFrame, platform::HWND hFrame)
{
    if (pFrame == nullptr)
        return false;
    auto *pButton = new QToolButton(pFrame);
    pButton->setText(QString::fromUtf8("皮肤"));
    pButton->setAutoRaise(true);
    // The caption's place: a bar above the panes, in the window itself, as
    // a desktop without a window manager draws no caption at all.
    pFrame->menuBar()->setNativeMenuBar(false);
    pFrame->menuBar()->setFixedHeight(kCaptionBarHeight);
    pFrame->menuBar()->setCornerWidget(pButton, Qt::TopRightCorner);
    QObject::connect(pButton, &QToolButton::clicked, pButton, [pButton, pFrame, hFrame] {
        // Relative to the frame window's outer corner, as the frame adds
        // that corner's screen place; under a window manager the panes'
        // corner lies a title bar lower.
        QRect rect(pButton->mapToGlobal(QPoint(0, 0)) - pFrame->frameGeometry().topLeft(), pButton->size());
        platform::PostMessage(hFrame, WM_FRAME_SKINMENU, 0, 0, std::make_unique<SkinButtonRect>(rect));
    });
    m_pButton = pButton;
    return true;
}

const QPixmap *CSkinLibrary::GetBitmapRes(const std::string &strName)
{
    return CSkinBitmaps::Instance().GetBitmapRes(strName);
}

void CSkinLibrary::NotifyHiding(QWidget *)
{
    ++m_nHideNotifies;
}

void CSkinLibrary::SetWindowSkinOff(QWidget *) {}

void CSkinLibrary::SetBackground(QWidget *, const QPixmap &) {}

void CSkinLibrary::SetDialogEraseBackground(QWidget *, bool) {}
