#include "platform/qt/WidgetFonts.h"

#include "platform/GbkText.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <gtest/gtest.h>

namespace platform {
namespace {

// The family each face name maps to must also be the one Qt really resolves,
// or the widgets would draw Chinese with whatever fallback it finds.
TEST(WidgetFontsTest, FaceNamesResolveToTheInstalledCjkFamilies)
{
    struct Row {
        const char *name;
        std::string face;
        const char *family;
    };
    const Row rows[] = {
        {"song", Gbk(u8"宋体"), kWidgetFixedFontFamily},
        {"kai", Gbk(u8"楷体_GB2312"), kWidgetFixedFontFamily},
        {"system in another case", "sYSTEM", kWidgetFontFamily},
        {"unknown face", "No Such Face", kWidgetFontFamily},
        {"empty face", "", kWidgetFontFamily},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(GetFontFamilyForFace(row.face), QString(row.family));
        EXPECT_EQ(QFontInfo(CreatePointFont(90, row.face)).family(), QString(row.family));
    }
}

TEST(WidgetFontsTest, SizesAndWeightsFollowTheLogFontRules)
{
    const QFont dialog = CreatePointFont(90, Gbk(u8"宋体"));
    EXPECT_EQ(dialog.pixelSize(), 12);

    LogFont gui = GetDefaultGuiLogFont();
    EXPECT_EQ(gui.lfFaceName, Gbk(u8"宋体"));
    EXPECT_EQ(CreateFontIndirect(gui).pixelSize(), 12);
    EXPECT_EQ(CreateFontIndirect(gui).weight(), QFont::Normal);

    gui.lfHeight = -16;
    gui.lfWeight = 700;
    const QFont bold = CreateFontIndirect(gui);
    EXPECT_EQ(bold.pixelSize(), 16);
    EXPECT_EQ(bold.weight(), QFont::Bold);

    gui.lfWeight = 0;  // FW_DONTCARE
    EXPECT_EQ(CreateFontIndirect(gui).weight(), QFont::Normal);

    // A positive height is the whole cell, so the character is smaller.
    LogFont cell;
    cell.lfHeight = 40;
    const QFont cellFont = CreateFontIndirect(cell);
    EXPECT_LT(cellFont.pixelSize(), 40);
    EXPECT_LE(QFontMetrics(cellFont).height(), 41);

    cell.lfHeight = INT32_MIN;  // no overflow, a bounded size
    EXPECT_GT(CreateFontIndirect(cell).pixelSize(), 0);
    EXPECT_LE(CreateFontIndirect(cell).pixelSize(), 1000);
}

}  // namespace
}  // namespace platform
