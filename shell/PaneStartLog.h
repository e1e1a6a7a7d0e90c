#pragma once
// The order in which panes took the start message: each pane keeps the
// sequence number its last start message drew, so the frame's fan-out order
// can be seen from outside. UI thread only.
#include <cstdint>

inline uint64_t NextPaneStartSequence()
{
    static uint64_t s_nSequence = 0;
    return ++s_nSequence;
}

#include "platform/qt/SystemColors.h"

#include <QColor>
#include <QPainter>
#include <QWidget>

// The panes that are still empty paint the dialog face, as an empty form does.
inline void PaintEmptyPane(QWidget *pPane)
{
    platform::COLORREF cr = platform::GetSysColor(platform::COLOR_BTNFACE);
    QPainter painter(pPane);
    painter.fillRect(pPane->rect(), QColor(int(cr & 0xFF), int((cr >> 8) & 0xFF), int((cr >> 16) & 0xFF)));
}
