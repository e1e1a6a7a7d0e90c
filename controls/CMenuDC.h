#pragma once
// An off-screen surface of one menu item's size: drawing goes into it and
// the destructor copies the result to the item's place on the target.
#include <QImage>
#include <QPainter>
#include <QRect>

class CMenuDC {
public:
    CMenuDC(QPainter &target, const QRect &rect);
    ~CMenuDC();
    CMenuDC(const CMenuDC &) = delete;
    CMenuDC &operator=(const CMenuDC &) = delete;

    // Coordinates of the item's rectangle, as on the target.
    QPainter &GetPainter() { return m_painter; }

private:
    QPainter &m_target;
    QRect m_rect;
    QImage m_image;
    QPainter m_painter;
};
