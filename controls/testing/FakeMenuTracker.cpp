/*
 * Copies the menu's actions into plain items, replacing those of the previous call, so they
 * outlast the menu. An action whose data is no number gets command 0.
 */
#include "controls/testing/FakeMenuTracker.h"

#include <QAction>
#include <QMenu>

uint32_t FakeMenuTracker::Track(QMenu &menu, const QPoint &point, uint32_t nFlags, QWidget *)
{
    ++m_nCalls;
    m_point = point;
    m_nFlags = nFlags;
    m_items.clear();
    for (const QAction *pAction : menu.actions()) {
        Item item;
        item.text = pAction->text();
        item.nCommand = pAction->data().toUInt();
        item.bSeparator = pAction->isSeparator();
        item.bChecked = pAction->isChecked();
        item.bEnabled = pAction->isEnabled();
        m_items.push_back(item);
    }
    return m_nAnswer;
}
