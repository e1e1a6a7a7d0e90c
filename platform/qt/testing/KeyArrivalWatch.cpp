/*
 * Samples the test's counter at each key press through an event filter that returns false, so the
 * events still go on to the widget.
 */
#include "platform/qt/testing/KeyArrivalWatch.h"

#include <QEvent>
#include <utility>

namespace platform::testing {

KeyArrivalWatch::KeyArrivalWatch(QObject *pWidget, std::function<int()> readCount)
    : m_readCount(std::move(readCount))
{
    pWidget->installEventFilter(this);
}

bool KeyArrivalWatch::eventFilter(QObject *, QEvent *pEvent)
{
    if (pEvent->type() == QEvent::KeyPress)
        m_countsAtKeys.push_back(m_readCount());
    return false;
}

}  // namespace platform::testing
