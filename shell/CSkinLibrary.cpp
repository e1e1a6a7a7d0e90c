#include "shell/CSkinLibrary.h"

#include "platform/GbkText.h"
#include "platform/IniFile.h"
#include "shell/ShellMessages.h"
#include "shell/ShellPaths.h"
#include "shell/ShellText.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QToolButton>

namespace {

// A skin.ini value has at most this many bytes.
constexpr size_t kMaxSkinValueBytes = 259;

}  // namespace

CSkinLibrary &CSkinLibrary::Instance()
{
    static CSkinLibrary library;
    return library;
}

bool CSkinLibrary::LoadSkin(const std::string &strSkinIni)
{
    if (!FileExists(strSkinIni, false))
        return false;
    m_strSkinIni = strSkinIni;
    return true;
}

bool CSkinLibrary::SwitchSkin(const std::string &strSkinIni)
{
    return LoadSkin(strSkinIni);
}

void CSkinLibrary::UnloadSkin()
{
    m_strSkinIni.clear();
}

bool CSkinLibrary::PrepareFrame(QMainWindow *pFrame, platform::HWND hFrame)
{
    if (pFrame == nullptr)
        return false;
    auto *pButton = new QToolButton(pFrame);
    pButton->setText(QString::fromUtf8("皮肤"));
    pButton->setAutoRaise(true);
    pFrame->menuBar()->setCornerWidget(pButton, Qt::TopRightCorner);
    QObject::connect(pButton, &QToolButton::clicked, pButton, [pButton, pFrame, hFrame] {
        QRect rect(pButton->mapTo(pFrame, QPoint(0, 0)), pButton->size());
        platform::PostMessage(hFrame, WM_FRAME_SKINMENU, 0, 0, std::make_unique<SkinButtonRect>(rect));
    });
    m_pButton = pButton;
    return true;
}

const QPixmap *CSkinLibrary::GetBitmapRes(const std::string &strName)
{
    if (m_strSkinIni.empty())
        return nullptr;
    std::string strKey = m_strSkinIni + '\n' + strName;
    auto it = m_bitmaps.find(strKey);
    if (it != m_bitmaps.end())
        return it->second.get();
    std::string strFile =
        platform::GetPrivateProfileString("BitmapResource", strName, "", m_strSkinIni, kMaxSkinValueBytes);
    TrimSpaces(strFile);
    std::unique_ptr<QPixmap> pBitmap;
    if (!strFile.empty()) {
        std::string strPath = GetPathPart(m_strSkinIni, kPathDrive | kPathDir) + platform::GbkToUtf8(strFile);
        auto pLoaded = std::make_unique<QPixmap>(QString::fromStdString(strPath));
        if (!pLoaded->isNull())
            pBitmap = std::move(pLoaded);
    }
    const QPixmap *pResult = pBitmap.get();
    m_bitmaps[strKey] = std::move(pBitmap);
    return pResult;
}

void CSkinLibrary::NotifyHiding(QWidget *)
{
    ++m_nHideNotifies;
}

void CSkinLibrary::SetWindowSkinOff(QWidget *) {}

void CSkinLibrary::SetBackground(QWidget *, const QPixmap &) {}

void CSkinLibrary::SetDialogEraseBackground(QWidget *, bool) {}
