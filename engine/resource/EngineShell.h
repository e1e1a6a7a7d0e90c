#pragma once
// What the engine needs of the window system it runs in: a modal message box,
// whether the main window shows, and a request to end the program. The Qt
// host installs its shell at start-up; tests install fakes. With no shell the
// box text goes to stderr, the window counts as hidden and a quit request is
// dropped. Not thread-safe: install and use on the UI thread.
#include <string>

namespace engine {

enum class BoxIcon { Error, Warning, Information };

class IEngineShell {
public:
    virtual ~IEngineShell() = default;
    // Texts are GBK. Returns when the user closed the box.
    virtual void ShowModalBox(const std::string &gbkText, const std::string &gbkCaption, BoxIcon eIcon) = 0;
    virtual bool IsMainWindowVisible() = 0;
    // Ends the application's event loop (the system's WM_QUIT).
    virtual void RequestQuit() = 0;
};

// The shell is not owned; pass nullptr to remove it.
void SetEngineShell(IEngineShell *pShell);
IEngineShell *GetEngineShell();

// Through the installed shell, or the fallbacks above.
void ShowModalBox(const std::string &gbkText, const std::string &gbkCaption, BoxIcon eIcon);
bool IsMainWindowVisible();
void RequestQuit();

}  // namespace engine
