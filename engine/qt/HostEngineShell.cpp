/*
 * Shows the engine's message boxes and passes its quit requests to Qt. The main window is held by
 * a QPointer, which turns null once the window is destroyed: boxes then open without a parent, and
 * the window counts as not visible.
 */
#include "engine/qt/HostEngineShell.h"

#include "platform/GbkText.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QMetaObject>

namespace engine {

void HostEngineShell::ShowModalBox(const std::string &gbkText, const std::string &gbkCaption, BoxIcon eIcon)
{
    QMessageBox::Icon eQtIcon = eIcon == BoxIcon::Error     ? QMessageBox::Critical
                                : eIcon == BoxIcon::Warning ? QMessageBox::Warning
                                                            : QMessageBox::Information;
    QMessageBox box(eQtIcon, QString::fromStdString(platform::GbkToUtf8(gbkCaption)),
                    QString::fromStdString(platform::GbkToUtf8(gbkText)), QMessageBox::Ok, m_pMainWindow.data());
    // A script's box may show what the server sent; Qt would guess markup.
    box.setTextFormat(Qt::PlainText);
    // Runs a nested event loop, so timers and other events are still handled before this returns.
    box.exec();
}

bool HostEngineShell::IsMainWindowVisible()
{
    return m_pMainWindow != nullptr && m_pMainWindow->isVisible();
}

void HostEngineShell::RequestQuit()
{
    // Without an application object the request does nothing.
    if (QCoreApplication *pApp = QCoreApplication::instance())
        QMetaObject::invokeMethod(pApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

}  // namespace engine
