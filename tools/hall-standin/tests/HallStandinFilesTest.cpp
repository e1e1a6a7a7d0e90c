// The pictures the hall stand-in writes, read back as the program's picker
// and player list read them: each emoticon and each portrait is told apart
// from every other at a glance, not by a shade.
#include "tools/hall-standin/HallStandinFiles.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// The mean colour of the pixels that are not the mask colour, per channel.
struct MeanColour {
    double r = 0, g = 0, b = 0;
    int nPixels = 0;
    int nColours = 0;
};

MeanColour MeasureFigure(const QImage &image, QRgb mask)
{
    MeanColour mean;
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y) & 0xFFFFFF;
            colours.insert(pixel);
            if (pixel == (mask & 0xFFFFFF))
                continue;
            mean.r += qRed(pixel);
            mean.g += qGreen(pixel);
            mean.b += qBlue(pixel);
            ++mean.nPixels;
        }
    if (mean.nPixels > 0) {
        mean.r /= mean.nPixels;
        mean.g /= mean.nPixels;
        mean.b /= mean.nPixels;
    }
    mean.nColours = int(colours.size());
    return mean;
}

TEST(HallStandinFiles, EveryFaceAndPortraitIsItsOwnPicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    HallFiles files;
    files.strSystemDir = dir.path().toStdString() + "/system/";
    files.strHallRoot = dir.path().toStdString() + "/hall/";
    files.nUserId = 7;
    files.portraitIds = {0, 1, 2, 3, 4, 5, 6, 7};
    ASSERT_TRUE(WriteHallFiles(files));
    struct Set {
        const char *pszName;
        std::vector<std::string> paths;
        int nSide;
        QRgb mask;
    };
    Set sets[] = {
        {"faces", {}, 24, qRgb(255, 255, 255)},
        {"portraits", {}, 32, qRgb(0, 128, 128)},
    };
    for (int n = 1; n <= files.nFaceCount; ++n)
        sets[0].paths.push_back(files.strHallRoot + "Share/Image/face/" + std::to_string(n) + ".bmp");
    for (int32_t nId : files.portraitIds)
        sets[1].paths.push_back(files.strHallRoot + "Share/Image/portrait/" + std::to_string(nId) + "_0.bmp");
    for (const Set &set : sets) {
        SCOPED_TRACE(set.pszName);
        std::vector<MeanColour> means;
        for (const std::string &strPath : set.paths) {
            SCOPED_TRACE(strPath);
            QImage image(QString::fromStdString(strPath));
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.size(), QSize(set.nSide, set.nSide));
            means.push_back(MeasureFigure(image, set.mask));
            EXPECT_GE(means.back().nColours, 3) << "a figure with features, not a block of colour";
            EXPECT_GT(means.back().nPixels, set.nSide * set.nSide / 4);
        }
        // Colours a player tells apart on a small picture: a shade of 16 in
        // one channel, as the old squares had, is not enough.
        constexpr double kApart = 64;
        for (size_t i = 0; i < means.size(); ++i)
            for (size_t j = i + 1; j < means.size(); ++j) {
                const double dDistance = std::abs(means[i].r - means[j].r) + std::abs(means[i].g - means[j].g) +
                                         std::abs(means[i].b - means[j].b);
                EXPECT_GE(dDistance, kApart) << set.paths[i] << " and " << set.paths[j];
            }
    }
}

}  // namespace
