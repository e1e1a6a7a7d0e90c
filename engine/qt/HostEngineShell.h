#pragma once
// The engine's shell on Qt: message boxes as QMessageBox, the main window's
// visibility, and quitting as a queued QCoreApplication::quit (the loop
// ends after the current event, and the application's exit path runs).
// Install with SetEngineShell on the UI thread.
#include "engine/resource/EngineShell.h"

#include <QPointer>
#include <QWidget>

namespace engine {

class HostEngineShell : public IEngineShell {
public:
    // The window whose visibility gates the engine's frames; not owned.
    explicit HostEngineShell(QWidget *pMainWindow = nullptr) : m_pMainWindow(pMainWindow) {}
    void SetMainWindow(QWidget *pMainWindow) { m_pMainWindow = pMainWindow; }

    void ShowModalBox(const std::string &gbkText, const std::string &gbkCaption, BoxIcon eIcon) override;
    bool IsMainWindowVisible() override;
    void RequestQuit() override;

private:
    QPointer<QWidget> m_pMainWindow;
};

}  // namespace engine
