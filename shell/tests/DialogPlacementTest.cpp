// Where a dialog opens: centred over its window, kept on the screen.
#include "shell/DialogPlacement.h"

#include <gtest/gtest.h>

namespace {

// Half of the leftover space goes to each side and the result is then held inside the screen. Over
// a window 200 wide at x 900, a dialog 300 wide would start at 850, so it is pushed back to 1024 -
// 300 = 724. The halves drop a fraction: (500 - 351) / 2 counts as 74, which gives y 50 + 74 =
// 124.
TEST(DialogPlacement, CentredOverTheWindowAndKeptOnTheScreen)
{
    struct Row {
        const char *pszName;
        QSize dialog;
        QRect over;
        QRect screen;
        QPoint expected;
    };
    const QRect screen(0, 0, 1024, 768);
    const Row rows[] = {
        {"centred", {316, 190}, {0, 24, 1024, 744}, screen, {354, 301}},
        {"over a pane off the origin", {480, 351}, {100, 50, 600, 500}, screen, {160, 124}},
        {"pushed in from the right edge", {300, 200}, {900, 100, 200, 100}, screen, {724, 50}},
        {"pushed in from the bottom edge", {300, 200}, {100, 700, 100, 100}, screen, {0, 568}},
        {"larger than the screen: its corner", {1200, 900}, {0, 0, 1024, 768}, screen, {0, 0}},
        {"a screen off the origin", {200, 100}, {1280, 0, 100, 100}, QRect(1280, 0, 1920, 1080), {1280, 0}},
        {"no screen known: only centred", {200, 100}, {-100, -100, 100, 100}, QRect(), {-150, -100}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pszName);
        // An empty QRect stands for an unknown screen and switches the clamping off, which is why
        // the last row may expect negative coordinates.
        EXPECT_EQ(GetCentredPlace(row.dialog, row.over, row.screen), row.expected);
    }
}

}  // namespace
