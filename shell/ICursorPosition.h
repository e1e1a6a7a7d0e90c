#pragma once
// Where the mouse cursor is, in global screen coordinates. The advert panes
// read it on their return timers; tests put it where they want.
#include <QPoint>

class ICursorPosition {
public:
    virtual ~ICursorPosition() = default;
    virtual QPoint GetCursorPos() const = 0;
};

// The real cursor.
class CQtCursorPosition : public ICursorPosition {
public:
    QPoint GetCursorPos() const override;
    static CQtCursorPosition &Instance();
};
