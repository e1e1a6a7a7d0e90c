/*
 * Answers the screen cursor position from Qt through one shared, lazily made instance.
 */
#include "shell/ICursorPosition.h"

#include <QCursor>

QPoint CQtCursorPosition::GetCursorPos() const
{
    return QCursor::pos();
}

CQtCursorPosition &CQtCursorPosition::Instance()
{
    static CQtCursorPosition s_cursor;
    return s_cursor;
}
