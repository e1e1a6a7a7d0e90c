#pragma once
// One Qt application serves every input of a process: making one per input
// costs more than most parsers, and Qt keeps font and style caches per
// process anyway. It is never destroyed; a global pointer keeps it (and the
// caches it owns) reachable, so the leak check at exit does not count it.
#include <QApplication>

namespace fuzz {

inline QApplication *EnsureApplication()
{
    static int nArgc = 1;
    static char szName[] = "fuzz";
    static char *argv[] = {szName, nullptr};
    // A fuzzing machine has no display: without one the platform plugin
    // aborts before the first input is read.
    if (qApp == nullptr && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *pApp = qApp != nullptr ? nullptr : new QApplication(nArgc, argv);
    return pApp;
}

// Delivers what an input left queued (posted messages, objects waiting for
// deleteLater): with no event loop running, nothing else would, and the
// queue would grow from input to input.
inline void DeliverPosted()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace fuzz
