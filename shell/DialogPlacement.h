#pragma once
// Where the program's own dialogs open: centred over the window they belong
// to and kept on its screen. A top-level window that is moved keeps that
// place; one that was given none would open at the screen's corner. UI
// thread only.
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// The top left corner that centres a window of that size over the area,
// moved inward as little as needed to lie within the screen area (its top
// left corner wins when the window is larger than the screen).
QPoint GetCentredPlace(QSize window, const QRect &over, const QRect &screen);

// Moves the top-level window so that it is centred over pOver (in screen
// coordinates), within the available part of pOver's screen. With no pOver
// it is centred on the available part of its own screen.
void CentreOver(QWidget *pWindow, const QWidget *pOver);
