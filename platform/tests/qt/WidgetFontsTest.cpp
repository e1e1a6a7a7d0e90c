#include "platform/qt/WidgetFonts.h"

#include "platform/FontGlyphSource.h"
#include "platform/GbkText.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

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

// Text of both families, Chinese and Latin, as the widgets draw it.
QImage DrawBothFamilies()
{
    QImage image(400, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    const QString text = QString::fromUtf8(u8"\u724c\u684c Mahjong 123");
    int nTop = 0;
    for (const std::string &face : {Gbk(u8"宋体"), std::string("System")}) {
        painter.setFont(CreatePointFont(120, face));
        painter.drawText(QRect(0, nTop, image.width(), 30), Qt::AlignLeft | Qt::AlignVCenter, text);
        nTop += 30;
    }
    return image;
}

// The engine's glyphs of a Latin letter and a Chinese character, bold.
std::vector<std::vector<uint8_t>> RenderEngineGlyphs()
{
    FontGlyphSource source;
    std::vector<std::vector<uint8_t>> glyphs;
    for (const std::string &text : {std::string("M"), Gbk(u8"\u724c")}) {
        FontSpec font;
        font.nSize = 24;
        font.nWeight = 700;
        GlyphCoverage glyph;
        source.RenderGlyph(font, text, glyph);
        glyphs.push_back(glyph.coverage);
    }
    return glyphs;
}

int CountMappingsOf(const std::string &path)
{
    std::ifstream maps("/proc/self/maps");
    int nCount = 0;
    for (std::string line; std::getline(maps, line);)
        nCount += line.size() >= path.size() && line.compare(line.size() - path.size(), path.size(), path) == 0;
    return nCount;
}

// Qt would map the collection once for each of its two faces; shared, both
// faces draw from one mapping, exactly as they drew from the file, and the
// engine still finds the file and draws the same glyphs through the mapping.
TEST(WidgetFontsTest, SharedFontFileDrawsAsTheFileAndIsMappedOnce)
{
    FontFile before;
    ASSERT_TRUE(FindFontFile(kWidgetFixedFontFamily, before));
    const QImage drawnFromFile = DrawBothFamilies();
    const std::vector<std::vector<uint8_t>> engineFromFile = RenderEngineGlyphs();
    ASSERT_FALSE(engineFromFile.front().empty());

    ShareWidgetFontFiles();

    EXPECT_EQ(DrawBothFamilies(), drawnFromFile);
    EXPECT_EQ(RenderEngineGlyphs(), engineFromFile);
    EXPECT_EQ(CountMappingsOf(before.path), 1);
    EXPECT_EQ(QFontInfo(CreatePointFont(90, Gbk(u8"宋体"))).family(), QString(kWidgetFixedFontFamily));
    EXPECT_EQ(QFontInfo(CreatePointFont(90, "System")).family(), QString(kWidgetFontFamily));
    FontFile engine;
    ASSERT_TRUE(FindEngineFontFile(engine));
    EXPECT_EQ(engine.path, before.path);
    EXPECT_TRUE(std::ifstream(engine.path).good());
}

}  // namespace
}  // namespace platform
