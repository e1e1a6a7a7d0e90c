// screen-grab [--expect IMAGE X Y] FILE: writes the whole X11 screen of
// $DISPLAY as a PNG file. The play script and the smoke test keep pictures
// of the table with it.
//
// With --expect, the exit status also says whether IMAGE is drawn on the
// screen with its centre at X,Y (0 yes, 3 not yet): the smoke test waits
// for a control to show at the place the table's layout gives it.
//
// screen-grab --area X Y WIDTH HEIGHT RRGGBB FILE: writes that part of the
// screen as a PNG file; the exit status says whether the colour is drawn in
// it (0 yes, 3 not yet): the play script keeps the advert pane's picture
// once its page shows.
//
// screen-grab --wait IMAGE X Y: the timer of the start-up bench. It connects
// to the screen, prints "ready" and then looks at the place every 10 ms until
// IMAGE shows there; it prints "shown MICROSECONDS" (the wall clock, since the
// epoch, when the matching picture came back) and exits 0, or exits 3 after
// 60 s. One process that is started before the program under test polls far
// finer and cheaper than a tool started per look, and its connection keeps
// the X server from resetting (a server resets whenever its last client
// leaves) while the program under test connects.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

constexpr int kExitNotShown = 3;
// The table draws a control shaded (a button is dimmer than its file) and
// may place its centre a pixel off by rounding; so the shapes are compared
// by the correlation of their brightness, around the expected place.
constexpr int kSlackPixels = 2;
constexpr double kMatchCorrelation = 0.9;
constexpr auto kWaitPeriod = std::chrono::milliseconds(10);
constexpr auto kWaitLimit = std::chrono::seconds(60);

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

// Grabs only the part of the screen the image may cover (with the slack),
// so one look costs a small round trip to the server, not a whole screen.
double CorrelationAtPlace(QScreen *pScreen, const QImage &image, int nCentreX, int nCentreY)
{
    const int nLeft = std::max(0, nCentreX - image.width() / 2 - kSlackPixels);
    const int nTop = std::max(0, nCentreY - image.height() / 2 - kSlackPixels);
    const QImage part =
        pScreen->grabWindow(0, nLeft, nTop, image.width() + 2 * kSlackPixels + 1, image.height() + 2 * kSlackPixels + 1)
            .toImage();
    return BestCorrelation(part, image, nCentreX - nLeft, nCentreY - nTop);
}

long long WallMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int WaitForImage(QScreen *pScreen, const QImage &image, int nX, int nY)
{
    // A picture already there would time whatever drew it before.
    if (CorrelationAtPlace(pScreen, image, nX, nY) >= kMatchCorrelation) {
        std::fprintf(stderr, "screen-grab: the image is already shown at %d,%d\n", nX, nY);
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    const auto limit = std::chrono::steady_clock::now() + kWaitLimit;
    while (std::chrono::steady_clock::now() < limit) {
        if (CorrelationAtPlace(pScreen, image, nX, nY) >= kMatchCorrelation) {
            std::printf("shown %lld\n", WallMicroseconds());
            std::fflush(stdout);
            return 0;
        }
        std::this_thread::sleep_for(kWaitPeriod);
    }
    std::fprintf(stderr, "screen-grab: the image did not show at %d,%d\n", nX, nY);
    return kExitNotShown;
}

int GrabToFile(QScreen *pScreen, const char *pFile, const char *pExpectedName, const QImage *pExpected, int nX,
               int nY)
{
    QPixmap picture = pScreen->grabWindow(0);
    if (picture.isNull() || !picture.save(QString::fromLocal8Bit(pFile), "PNG")) {
        std::fprintf(stderr, "screen-grab: cannot write %s\n", pFile);
        return 1;
    }
    if (pExpected == nullptr)
        return 0;
    const double correlation = BestCorrelation(picture.toImage(), *pExpected, nX, nY);
    if (correlation >= kMatchCorrelation)
        return 0;
    std::fprintf(stderr, "screen-grab: %s not at %d,%d (best correlation %.2f)\n", pExpectedName, nX, nY,
                 correlation);
    return kExitNotShown;
}

int GrabAreaToFile(QScreen *pScreen, const QRect &area, QRgb colour, const char *pFile)
{
    const QImage picture = pScreen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    if (picture.isNull() || !picture.save(QString::fromLocal8Bit(pFile), "PNG")) {
        std::fprintf(stderr, "screen-grab: cannot write %s\n", pFile);
        return 1;
    }
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((picture.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                return 0;
    return kExitNotShown;
}

int Usage()
{
    std::fprintf(stderr, "usage: screen-grab [--expect IMAGE X Y] FILE.png\n"
                         "       screen-grab --area X Y WIDTH HEIGHT RRGGBB FILE.png\n"
                         "       screen-grab --wait IMAGE X Y\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    const bool bWait = argc == 5 && std::strcmp(argv[1], "--wait") == 0;
    const bool bExpect = argc == 6 && std::strcmp(argv[1], "--expect") == 0;
    const bool bArea = argc == 8 && std::strcmp(argv[1], "--area") == 0;
    if (!bWait && !bExpect && !bArea && argc != 2)
        return Usage();
    QRect area;
    QRgb colour = 0;
    if (bArea) {
        int nLeft = 0, nTop = 0, nWidth = 0, nHeight = 0;
        char *pEnd = nullptr;
        colour = QRgb(std::strtoul(argv[6], &pEnd, 16));
        if (!ParseInt(argv[2], nLeft) || !ParseInt(argv[3], nTop) || !ParseInt(argv[4], nWidth) ||
            !ParseInt(argv[5], nHeight) || nWidth == 0 || nHeight == 0 || std::strlen(argv[6]) != 6 || *pEnd != '\0')
            return Usage();
        area = QRect(nLeft, nTop, nWidth, nHeight);
    }
    int nX = 0, nY = 0;
    if ((bWait || bExpect) && (!ParseInt(argv[3], nX) || !ParseInt(argv[4], nY)))
        return Usage();
    QGuiApplication application(argc, argv);
    QScreen *pScreen = QGuiApplication::primaryScreen();
    if (pScreen == nullptr) {
        std::fprintf(stderr, "screen-grab: no screen\n");
        return 1;
    }
    QImage expected;
    if (bWait || bExpect) {
        expected = QImage(QString::fromLocal8Bit(argv[2]));
        if (expected.isNull()) {
            std::fprintf(stderr, "screen-grab: cannot read %s\n", argv[2]);
            return 1;
        }
    }
    if (bWait)
        return WaitForImage(pScreen, expected, nX, nY);
    if (bArea)
        return GrabAreaToFile(pScreen, area, colour, argv[7]);
    return GrabToFile(pScreen, argv[argc - 1], argv[bExpect ? 2 : 1], bExpect ? &expected : nullptr, nX, nY);
}
