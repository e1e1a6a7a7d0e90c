#include "mahjong/IMainTableView.h"

namespace {

// One main window per process, as the class library's main-window lookup
// gives; only the UI thread reads or writes it.
IMainTableView *g_pMainTableView = nullptr;

}  // namespace

IMainTableView *GetMainTableView()
{
    return g_pMainTableView;
}

void SetMainTableView(IMainTableView *pView)
{
    g_pMainTableView = pView;
}
