#pragma once
// One tab of the custom tab control, owned by it. Rectangles are in strip
// coordinates (see CCustomTabCtrl).
#include "controls/TabNotifyRecord.h"

#include <QPolygon>
#include <QRegion>
#include <cstdint>
#include <string>

enum class TabShape : uint8_t {
    Hidden = 0,
    SliverSelected = 1,  // left sliver of the selected item
    Sliver = 2,          // left sliver of another item
    Full = 3,
    Cut = 4,  // its right slope lies under the next tab
};

struct CTabItem {
    std::string strLabel;  // GBK
    uint32_t dwData = 0;
    TabRect rcTab;
    TabRect rcText;
    QPolygon polygon;  // six points, winding fill
    QRegion region;
    TabShape eShape = TabShape::Hidden;
    bool bSelected = false;
    bool bHighlighted = false;
    bool bHighlightChanged = false;  // by the last click's highlight step
};
