/*
 * Gives each of the two event classes its own Qt event type, registered once on the first GetType
 * call.
 */
#include "platform/qt/MessageEvent.h"

namespace platform {

QEvent::Type MessageEvent::GetType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QEvent::Type TimerFireEvent::GetType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

}  // namespace platform
