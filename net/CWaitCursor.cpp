/*
 * Shows the wait cursor from constructor to destructor, but only on the GUI application's own
 * thread.
 */
#include "net/CWaitCursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>

namespace {

bool IsGuiThread()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

}  // namespace

CWaitCursor::CWaitCursor()
{
    if (!IsGuiThread())
        return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    m_bShown = true;
}

CWaitCursor::~CWaitCursor()
{
    // Restores only what this object set, so an outer cursor on the stack stays.
    if (m_bShown)
        QGuiApplication::restoreOverrideCursor();
}
