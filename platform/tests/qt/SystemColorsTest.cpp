/*
 * Checks the conversion between COLORREF values and QColor in both directions, and the system
 * colour table with known and unknown indexes.
 */
#include "platform/qt/SystemColors.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemColorsTest, ColorrefKeepsRedInTheLowByte)
{
    // 0xEE0000 in a COLORREF is blue, not red.
    QColor blue = platform::ColorrefToQColor(0xEE0000);
    EXPECT_EQ(blue.red(), 0);
    EXPECT_EQ(blue.blue(), 0xEE);
    // Red 1 goes in the low byte, green 2 above it and blue 3 above that.
    EXPECT_EQ(platform::QColorToColorref(QColor(1, 2, 3)), 0x030201u);
}

TEST(SystemColorsTest, TableIsFixedAndUnknownIndexesAreBlack)
{
    EXPECT_EQ(platform::GetSysColor(platform::COLOR_BTNFACE), platform::RGB(212, 208, 200));
    EXPECT_EQ(platform::GetSysColor(platform::COLOR_HIGHLIGHTTEXT), 0xFFFFFFu);
    EXPECT_EQ(platform::GetSysColor(-1), 0u);
    EXPECT_EQ(platform::GetSysColor(31), 0u);
}

}  // namespace
