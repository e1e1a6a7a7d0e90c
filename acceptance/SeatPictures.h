#pragma once
// Checks of what the table draws beside a seat, read off a screen picture:
// where its ink lies, and whether a plate shows its name whole.
#include <QImage>
#include <QRect>

#include <string>

#include "ScreenPicture.h"
#include "TableLayout.h"

std::string Describe(const QRect &r);

// Where the ink of a picture lies within search: at least nMin pixels of it,
// all within nSlack of expected, and none on the pane's outermost pixels (a
// picture cut by the pane's edge shows there). Empty when so, else why not.
std::string CheckInk(const QImage &screen, QRect search, QRect expected, QRect pane, const PixelTest &ink, int nMin,
                     int nSlack = 3);

// A plate's name (the stand-in's names are two characters), whole: beside
// its seat as the layout says, as long and as deep as it is drawn. Empty
// when so, else why not.
std::string CheckPlate(const QImage &screen, const TableLayout &layout, int nSeat,
                       const PixelTest &ink = IsYellowText);
