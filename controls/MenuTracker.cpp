/*
 * Shows menus through an installed tracker or, when there is none, through a shared Qt one.
 */
#include "controls/MenuTracker.h"

#include "controls/MenuFlags.h"

#include <QAction>
#include <QMenu>

namespace {

IMenuTracker *g_pTracker = nullptr;

}  // namespace

uint32_t QtMenuTracker::Track(QMenu &menu, const QPoint &point, uint32_t nFlags, QWidget *)
{
    QPoint at = point;
    // exec places the menu's top left corner, so its width comes off first.
    if (nFlags & TPM_RIGHTALIGN)
        at.rx() -= menu.sizeHint().width();
    QAction *pChosen = menu.exec(at);
    return pChosen == nullptr ? 0 : pChosen->data().toUInt();
}

IMenuTracker &GetMenuTracker()
{
    static QtMenuTracker s_tracker;
    return g_pTracker != nullptr ? *g_pTracker : s_tracker;
}

void SetMenuTracker(IMenuTracker *pTracker)
{
    g_pTracker = pTracker;
}
