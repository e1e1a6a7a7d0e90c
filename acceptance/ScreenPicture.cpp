/*
 * Measures screen pictures pixel by pixel: counting and bounding the pixels that pass a colour
 * test, comparing two pictures, averaging a colour, and finding a smaller picture by correlation.
 * The counting and searching functions cut their area to the picture first, so callers may pass
 * areas that reach past its edge. The colour tests at the end are the predicates that callers hand
 * to the counting functions.
 */
#include "ScreenPicture.h"

#include <cmath>
#include <cstdlib>
#include <vector>

int CountPixels(const QImage &screen, QRect area, const PixelTest &test)
{
    // An area wholly outside the screen becomes empty here, so the loops do not run and the count
    // is 0.
    area &= screen.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += test(screen.pixel(x, y)) ? 1 : 0;
    return n;
}

std::optional<QRect> InkBounds(const QImage &screen, QRect area, const PixelTest &test)
{
    area &= screen.rect();
    std::optional<QRect> bounds;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(screen.pixel(x, y)))
                bounds = bounds ? *bounds | QRect(x, y, 1, 1) : QRect(x, y, 1, 1);
    return bounds;
}

int CountChanged(const QImage &before, const QImage &after, QRect area, int nTolerance)
{
    // Only the part that both pictures have is compared, so they may differ in size.
    area &= before.rect() & after.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb a = before.pixel(x, y), b = after.pixel(x, y);
            // One channel over the limit is enough, and the limit itself still passes: at 24, a
            // difference of 24 is unchanged and 25 is changed.
            n += std::abs(qRed(a) - qRed(b)) > nTolerance || std::abs(qGreen(a) - qGreen(b)) > nTolerance ||
                         std::abs(qBlue(a) - qBlue(b)) > nTolerance
                     ? 1
                     : 0;
        }
    return n;
}

QRgb MeanColour(const QImage &screen, QRect area)
{
    area &= screen.rect();
    double r = 0, g = 0, b = 0, n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = screen.pixel(x, y);
            r += qRed(pixel);
            g += qGreen(pixel);
            b += qBlue(pixel);
            n += 1;
        }
    // An empty area gives 0, which is fully transparent; a real mean is opaque, even when black.
    return n == 0 ? 0 : qRgb(int(r / n), int(g / n), int(b / n));
}

namespace {

std::vector<double> Brightness(const QImage &image, QRect area)
{
    std::vector<double> values;
    values.reserve(size_t(area.width() * area.height()));
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            values.push_back(qGray(image.pixel(x, y)));
    return values;
}

}  // namespace

std::optional<QPoint> FindPicture(const QImage &screen, const QImage &image, QRect area, double dMinCorrelation)
{
    if (image.isNull())
        return std::nullopt;
    const std::vector<double> b = Brightness(image, image.rect());
    double sb = 0, sbb = 0;
    for (double v : b) {
        sb += v;
        sbb += v * v;
    }
    const double n = double(b.size());
    // This is n times the variance. A picture of a single brightness has none, and the correlation
    // below would divide by zero.
    const double vb = sbb - sb * sb / n;
    if (vb <= 0)
        return std::nullopt;
    // Keeps the corners at which the whole image still fits: a 30 wide image on a 100 wide screen
    // leaves x from 0 to 70.
    area &= screen.rect().adjusted(0, 0, -image.width() + 1, -image.height() + 1);
    const std::vector<double> s = Brightness(screen, screen.rect());
    const int nStride = screen.width();
    // A match must exceed the minimum, and of equal matches the first in reading order stays.
    double best = dMinCorrelation;
    std::optional<QPoint> found;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            double sa = 0, saa = 0, sab = 0;
            size_t i = 0;
            for (int dy = 0; dy < image.height(); ++dy) {
                const double *row = &s[size_t((y + dy) * nStride + x)];
                for (int dx = 0; dx < image.width(); ++dx, ++i) {
                    sa += row[dx];
                    saa += row[dx] * row[dx];
                    sab += row[dx] * b[i];
                }
            }
            const double va = saa - sa * sa / n;
            if (va <= 0)
                continue;
            // Scaling or shifting the brightness evenly leaves r as it is. Image values 10, 20, 30
            // drawn as 5, 10, 15 give va 50, vb 200 and a numerator of 700 - 30 * 60 / 3 = 100, so
            // r = 100 / 100 = 1.
            const double r = (sab - sa * sb / n) / std::sqrt(va * vb);
            if (r > best) {
                best = r;
                found = QPoint(x, y);
            }
        }
    return found;
}

bool IsPlateText(QRgb pixel)
{
    return qRed(pixel) > 230 && qGreen(pixel) > 230 && (qBlue(pixel) > 230 || qBlue(pixel) < 60);
}

bool IsYellowText(QRgb pixel)
{
    // The glyphs' edges are blended into the cloth.
    return qRed(pixel) > 190 && qGreen(pixel) > 190 && qBlue(pixel) < 120 && qRed(pixel) - qBlue(pixel) > 100;
}

bool IsInk(QRgb pixel)
{
    return qGray(pixel) < 160;
}

bool IsToolFace(QRgb pixel)
{
    return qRed(pixel) > 140 && qGreen(pixel) > 120 && qRed(pixel) > qGreen(pixel) && qBlue(pixel) < qGreen(pixel) - 30;
}

bool IsSecondStyleTileFace(QRgb pixel)
{
    // The red limit is what shuts out the first style: its 250 falls just short of 251, while its
    // green of 248 would pass.
    return qRed(pixel) >= 251 && std::abs(qGreen(pixel) - 245) <= 4 && std::abs(qBlue(pixel) - 225) <= 5;
}
