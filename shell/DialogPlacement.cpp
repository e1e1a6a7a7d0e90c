/*
 * CentreOver gathers the frame size, the area to cover and the screen's available area, and
 * GetCentredPlace turns these into the one point the window moves to.
 */
#include "shell/DialogPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

QPoint GetCentredPlace(QSize window, const QRect &over, const QRect &screen)
{
    QPoint place(over.x() + (over.width() - window.width()) / 2, over.y() + (over.height() - window.height()) / 2);
    if (screen.isEmpty())
        return place;
    // QRect's right() is left + width - 1, hence the + 1: on a screen 1920 wide from 0, a window
    // 400 wide goes no further than x 1520. The outer max is applied last, which is why the left
    // edge wins for an oversized window.
    place.setX(std::max(screen.left(), std::min(place.x(), screen.right() + 1 - window.width())));
    place.setY(std::max(screen.top(), std::min(place.y(), screen.bottom() + 1 - window.height())));
    return place;
}

void CentreOver(QWidget *pWindow, const QWidget *pOver)
{
    if (pWindow == nullptr)
        return;
    QScreen *pScreen = pOver != nullptr ? pOver->screen() : pWindow->screen();
    if (pScreen == nullptr)
        pScreen = QGuiApplication::primaryScreen();
    const QRect screen = pScreen != nullptr ? pScreen->availableGeometry() : QRect();
    const QRect over = pOver != nullptr ? QRect(pOver->mapToGlobal(QPoint(0, 0)), pOver->size()) : screen;
    // A window's place is its frame's: with the window made, the frame's
    // borders are known wherever the system tells them before mapping.
    if (pWindow->isWindow())
        pWindow->winId();
    pWindow->move(GetCentredPlace(pWindow->frameGeometry().size(), over, screen));
}
