#pragma once
// Measuring and drawing of owner-drawn menu items, in the classic 3-D style
// and in the flat style of newer shells. The flat style is used when the
// menu colour differs from COLOR_MENU; the fixed colour table makes them
// equal, so the program draws the classic style, and a caller may pass
// another pair to get the flat one.
#include "controls/MenuItemRecord.h"
#include "platform/qt/SystemColors.h"

#include <QFont>
#include <QRect>
#include <QSize>

class QPainter;

// Icons of menu items.
constexpr int kMenuIconWidth = 16;
constexpr int kMenuIconHeight = 15;
// SM_CYMENU of the classic scheme at 96 dpi.
constexpr int kMenuLineHeight = 19;
// Between extra images and before the first.
constexpr int kMenuExtraImageGap = 4;

struct MenuColors {
    platform::COLORREF crMenu;     // the menu colour: COLOR_3DFACE on a new shell
    platform::COLORREF crMenuSys;  // COLOR_MENU
};

// The pair of the fixed colour table.
MenuColors GetMenuColors();
bool IsFlatMenuStyle(const MenuColors &colors);

// Each channel c becomes c + (255 - c) * fFactor, truncated.
platform::COLORREF BlendTowardWhite(platform::COLORREF cr, double fFactor);

// The menu font of the system (lfMenuFont), bold when asked.
QFont GetMenuFont(bool bBold);

QSize MeasureMenuItem(const MenuItemRecord &record);

struct MenuItemDrawState {
    bool bSelected = false;
    bool bBold = false;
};

void DrawMenuItem(QPainter &painter, const QRect &rect, const MenuItemRecord &record, MenuItemDrawState state,
                  const MenuColors &colors);
