#pragma once
// A cursor that stays where the test puts it (global coordinates).
#include "shell/ICursorPosition.h"

class FakeCursorPosition : public ICursorPosition {
public:
    QPoint point{-10000, -10000};
    QPoint GetCursorPos() const override { return point; }
};
