/*
 * Forwards window-system requests to the one installed shell, with fallbacks when there is none.
 * The pointer is not cleared by itself, so SetEngineShell(nullptr) has to come before the shell is
 * destroyed.
 */
#include "engine/resource/EngineShell.h"

#include "platform/GbkText.h"

#include <cstdio>

namespace engine {

namespace {

IEngineShell *g_pShell = nullptr;

}  // namespace

void SetEngineShell(IEngineShell *pShell)
{
    g_pShell = pShell;
}

IEngineShell *GetEngineShell()
{
    return g_pShell;
}

void ShowModalBox(const std::string &gbkText, const std::string &gbkCaption, BoxIcon eIcon)
{
    if (g_pShell != nullptr) {
        g_pShell->ShowModalBox(gbkText, gbkCaption, eIcon);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", platform::GbkToUtf8(gbkCaption).c_str(), platform::GbkToUtf8(gbkText).c_str());
}

bool IsMainWindowVisible()
{
    return g_pShell != nullptr && g_pShell->IsMainWindowVisible();
}

void RequestQuit()
{
    if (g_pShell != nullptr)
        g_pShell->RequestQuit();
}

}  // namespace engine
