#pragma once
// What a test reads off a screen picture: pixels of a colour in an area, an
// area that changed, a picture drawn somewhere in an area.
#include <QImage>
#include <QRect>

#include <functional>
#include <optional>

using PixelTest = std::function<bool(QRgb)>;

int CountPixels(const QImage &screen, QRect area, const PixelTest &test);
// Pixels of the area whose colours differ by more than nTolerance in a channel.
int CountChanged(const QImage &before, const QImage &after, QRect area, int nTolerance = 24);
// The smallest rectangle holding every pixel of the area that passes the
// test, or nothing when none does.
std::optional<QRect> InkBounds(const QImage &screen, QRect area, const PixelTest &test);
// The mean colour of the area.
QRgb MeanColour(const QImage &screen, QRect area);
// Where image is drawn with its top left corner inside the area, matched by
// the correlation of brightness (the table shades what it draws), or nothing.
std::optional<QPoint> FindPicture(const QImage &screen, const QImage &image, QRect area, double dMinCorrelation = 0.9);

// Text of the table's plates: white, or yellow when highlighted.
bool IsPlateText(QRgb pixel);
// Text of a highlighted plate: yellow.
bool IsYellowText(QRgb pixel);
// Anything that is not the near-white of a pane's background.
bool IsInk(QRgb pixel);
// The toolbar buttons' tan face; the cloth, the tiles and the glyphs on a
// button are none of it.
bool IsToolFace(QRgb pixel);
// A tile face of the second tile style (255, 245, 225); the first style's is
// bluer (250, 248, 235).
bool IsSecondStyleTileFace(QRgb pixel);
