/*
 * Maps target coordinates onto a white image of at least one pixel, so painting works even for an
 * empty rectangle, which is never copied.
 */
#include "controls/CMenuDC.h"

CMenuDC::CMenuDC(QPainter &target, const QRect &rect)
    : m_target(target), m_rect(rect), m_image(rect.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32)
{
    m_image.fill(Qt::white);
    m_painter.begin(&m_image);
    m_painter.translate(-rect.topLeft());
}

CMenuDC::~CMenuDC()
{
    m_painter.end();
    if (!m_rect.isEmpty())
        m_target.drawImage(m_rect.topLeft(), m_image);
}
