#pragma once
// The contrast of two colours as readability guidelines measure it: the
// ratio of their relative luminances, each lifted by 0.05, from 1 (the same)
// to 21 (black on white). Text reads at 4.5 and above.
#include <QColor>

#include <algorithm>
#include <cmath>

namespace platform::testing {

inline double RelativeLuminance(QRgb pixel)
{
    const auto channel = [](int v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) + 0.0722 * channel(qBlue(pixel));
}

inline double ContrastOf(QRgb a, QRgb b)
{
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace platform::testing
