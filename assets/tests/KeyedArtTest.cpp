// Pictures the table keys by one exact colour show no tinted rim: every pixel
// is the key itself or plainly not a blend of it. The turn clock's seconds
// read against the dial.
#include "platform/qt/testing/ColorContrast.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path kKeyedTree = MJ_ASSET_DIR;

QImage ReadPicture(const std::string &relPath)
{
    return QImage(QString::fromStdString((kKeyedTree / relPath).string())).convertToFormat(QImage::Format_RGB32);
}

// A pixel that lies between the key and some other colour: closer to the
// key than a quarter of the colour cube's diagonal, yet not the key.
bool IsKeyBlend(QRgb pixel, QRgb key)
{
    if ((pixel & 0xFFFFFF) == (key & 0xFFFFFF))
        return false;
    const int dr = qRed(pixel) - qRed(key), dg = qGreen(pixel) - qGreen(key), db = qBlue(pixel) - qBlue(key);
    return std::sqrt(double(dr * dr + dg * dg + db * db)) < 0.25 * std::sqrt(3.0) * 255;
}

TEST(KeyedArt, KeyedPicturesHoldNoBlendOfTheirKey)
{
    struct Case {
        const char *path;
        QRgb key;
    };
    constexpr QRgb kMagentaKey = 0xFF00FF, kBlueKey = 0x0000FF, kGreenKey = 0x00FF00;
    for (const Case &c : {Case {"skins/Common/hu.bmp", kMagentaKey}, Case {"skins/Classic/clock.bmp", kMagentaKey},
                          Case {"skins/Carton/clock_hand.bmp", kMagentaKey}, Case {"skins/Common/start.bmp", kMagentaKey},
                          Case {"skins/Classic/mj_joker.bmp", kMagentaKey}, Case {"skins/Common/dice7.bmp", kBlueKey},
                          Case {"skins/skin1/CLOCK.bmp", kGreenKey}, Case {"skins/skin1/MJ_JOKER.bmp", kBlueKey}}) {
        SCOPED_TRACE(c.path);
        const QImage image = ReadPicture(c.path);
        ASSERT_FALSE(image.isNull());
        int nKey = 0, nBlend = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                nKey += (image.pixel(x, y) & 0xFFFFFF) == c.key ? 1 : 0;
                nBlend += IsKeyBlend(image.pixel(x, y), c.key) ? 1 : 0;
            }
        EXPECT_GT(nKey, 0) << "no transparent part";
        EXPECT_EQ(nBlend, 0);
    }
}

// Each digit's cell is opaque (the hand passes beneath it), one plate colour
// with ink on it, and the ink reads against the dial at 4.5:1 or more.
TEST(KeyedArt, ClockSecondsReadAgainstTheDial)
{
    const QImage digits = ReadPicture("skins/Common/clock_digit.bmp");
    const QImage dial = ReadPicture("skins/Classic/clock.bmp");
    ASSERT_EQ(digits.size(), QSize(80, 17));
    const QRgb face = dial.pixel(dial.width() / 2, dial.height() / 2);
    for (int d = 0; d < 10; ++d) {
        SCOPED_TRACE(d);
        int nInk = 0, nOther = 0;
        for (int y = 0; y < 17; ++y)
            for (int x = d * 8; x < d * 8 + 8; ++x) {
                const QRgb p = digits.pixel(x, y);
                if ((p & 0xFFFFFF) == (face & 0xFFFFFF))
                    continue;
                if (platform::testing::ContrastOf(p, face) >= 4.5)
                    ++nInk;
                else
                    ++nOther;
            }
        EXPECT_GE(nInk, 8) << "too little ink that reads";
        EXPECT_EQ(nOther, 0) << "pixels neither plate nor readable ink";
    }
}

}  // namespace
