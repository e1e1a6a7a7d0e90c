// screen-grab [--expect IMAGE X Y] FILE: writes the whole X11 screen of
// $DISPLAY as a PNG file. The play script and the smoke test keep pictures
// of the table with it.
//
// With --expect, the exit status also says whether IMAGE is drawn on the
// screen with its centre at X,Y (0 yes, 3 not yet): the smoke test waits
// for a control to show at the place the table's layout gives it.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kExitNotShown = 3;
// The table draws a control shaded (a button is dimmer than its file) and
// may place its centre a pixel off by rounding; so the shapes are compared
// by the correlation of their brightness, around the expected place.
constexpr int kSlackPixels = 2;
constexpr double kMatchCorrelation = 0.9;

bool ParseInt(const char *pText, int &nOut)
{
    char *pEnd = nullptr;
    long nValue = std::strtol(pText, &pEnd, 10);
    if (*pText == '\0' || *pEnd != '\0' || nValue < 0 || nValue > 100000)
        return false;
    nOut = int(nValue);
    return true;
}

// Pearson correlation of the brightness of image and of the screen under it
// (0 when either is flat or the image falls off the screen).
double Correlation(const QImage &screen, const QImage &image, int nLeft, int nTop)
{
    if (nLeft < 0 || nTop < 0 || nLeft + image.width() > screen.width() || nTop + image.height() > screen.height())
        return 0;
    double n = 0, sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const double a = qGray(screen.pixel(nLeft + x, nTop + y)), b = qGray(image.pixel(x, y));
            n += 1;
            sa += a;
            sb += b;
            saa += a * a;
            sbb += b * b;
            sab += a * b;
        }
    const double va = saa - sa * sa / n, vb = sbb - sb * sb / n;
    return va <= 0 || vb <= 0 ? 0 : (sab - sa * sb / n) / std::sqrt(va * vb);
}

double BestCorrelation(const QImage &screen, const QImage &image, int nCentreX, int nCentreY)
{
    double best = 0;
    for (int dy = -kSlackPixels; dy <= kSlackPixels; ++dy)
        for (int dx = -kSlackPixels; dx <= kSlackPixels; ++dx)
            best = std::max(best, Correlation(screen, image, nCentreX - image.width() / 2 + dx,
                                              nCentreY - image.height() / 2 + dy));
    return best;
}

int Usage()
{
    std::fprintf(stderr, "usage: screen-grab [--expect IMAGE X Y] FILE.png\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    const char *pExpected = nullptr;
    int nX = 0, nY = 0;
    int i = 1;
    if (argc == 6 && std::strcmp(argv[1], "--expect") == 0) {
        pExpected = argv[2];
        if (!ParseInt(argv[3], nX) || !ParseInt(argv[4], nY))
            return Usage();
        i = 5;
    }
    if (argc != i + 1)
        return Usage();
    const char *pFile = argv[i];
    QGuiApplication application(argc, argv);
    QScreen *pScreen = QGuiApplication::primaryScreen();
    if (pScreen == nullptr) {
        std::fprintf(stderr, "screen-grab: no screen\n");
        return 1;
    }
    QPixmap picture = pScreen->grabWindow(0);
    if (picture.isNull() || !picture.save(QString::fromLocal8Bit(pFile), "PNG")) {
        std::fprintf(stderr, "screen-grab: cannot write %s\n", pFile);
        return 1;
    }
    if (pExpected == nullptr)
        return 0;
    QImage image(QString::fromLocal8Bit(pExpected));
    if (image.isNull()) {
        std::fprintf(stderr, "screen-grab: cannot read %s\n", pExpected);
        return 1;
    }
    const double correlation = BestCorrelation(picture.toImage(), image, nX, nY);
    if (correlation >= kMatchCorrelation)
        return 0;
    std::fprintf(stderr, "screen-grab: %s not at %d,%d (best correlation %.2f)\n", pExpected, nX, nY, correlation);
    return kExitNotShown;
}
