#include "engine/qt/GameHostWidget.h"

#include "engine/qt/HostKeyMap.h"
#include "platform/qt/TimerService.h"

#include <QAbstractEventDispatcher>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace engine {

namespace {

// One wheel notch; touchpads send fractions of it.
constexpr int kWheelNotch = 120;

}  // namespace

GameHostWidget::GameHostWidget(QWidget *pParent) : QWidget(pParent), platform::MessageTarget(this), m_driver(*this)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Every pixel is painted from the engine's plane; nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The stopped timers start again once anything this thread did (a reply,
    // a push, a game timer) left the scene something to do. A loop that
    // never sleeps (a test spinning processEvents) still wakes each pass.
    if (QAbstractEventDispatcher *pDispatcher = QAbstractEventDispatcher::instance()) {
        connect(pDispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { m_driver.ResumeTimers(); });
        connect(pDispatcher, &QAbstractEventDispatcher::awake, this, [this] { m_driver.ResumeTimers(); });
    }
}

GameHostWidget::~GameHostWidget()
{
    // The timers and the engine go while this is still a whole widget.
    m_driver.OnDestroy();
}

void GameHostWidget::StartEngine()
{
    m_driver.StartEngine(width(), height());
}

void GameHostWidget::SetCursorSource(CursorSource source)
{
    m_cursorSource = std::move(source);
}

// ---- host window ----

void GameHostWidget::SetTimer(uint32_t dwId, uint32_t dwPeriodMs)
{
    platform::SetTimer(GetHandle(), dwId, dwPeriodMs);
}

void GameHostWidget::KillTimer(uint32_t dwId)
{
    platform::KillTimer(GetHandle(), dwId);
}

EnginePoint GameHostWidget::GetCursorPos()
{
    QPoint point = m_cursorSource ? m_cursorSource() : QCursor::pos();
    return {point.x(), point.y()};
}

void GameHostWidget::SetCursorPos(int32_t x, int32_t y)
{
    QCursor::setPos(x, y);
}

Rect GameHostWidget::GetWindowRect()
{
    QPoint origin = mapToGlobal(QPoint(0, 0));
    return {origin.x(), origin.y(), origin.x() + width(), origin.y() + height()};
}

void GameHostWidget::SetCursorShape(uint32_t dwCursorId)
{
    setCursor(TranslateCursorId(dwCursorId));
}

void GameHostWidget::InvalidateRect(const Rect &rect)
{
    update(QRect(rect.nLeft, rect.nTop, rect.nRight - rect.nLeft, rect.nBottom - rect.nTop));
}

void GameHostWidget::AddChatText(const std::string &gbkText)
{
    if (m_chatSink)
        m_chatSink(gbkText);
}

void GameHostWidget::OnTimer(uint32_t nIDEvent)
{
    m_driver.OnTimer(nIDEvent);
}

// ---- window events ----

void GameHostWidget::showEvent(QShowEvent *pEvent)
{
    QWidget::showEvent(pEvent);
    if (!m_bUpdated) {
        m_bUpdated = true;
        m_driver.OnInitialUpdate(width(), height());
    }
}

void GameHostWidget::paintEvent(QPaintEvent *pEvent)
{
    QPainter painter(this);
    QRect area = pEvent->rect();
    const PixelPlane *pPlane = m_driver.OnPaint();
    if (pPlane == nullptr) {
        painter.fillRect(area, Qt::black);
        return;
    }
    // The plane's pixels are B, G, R, A bytes: Format_RGB32 on a little-endian
    // machine, shown in place.
    QImage image(reinterpret_cast<const uchar *>(pPlane->pPixels), pPlane->nWidth, pPlane->nHeight,
                 static_cast<qsizetype>(pPlane->nWidth) * 4, QImage::Format_RGB32);
    QRect inside = area & image.rect();
    if (!inside.isEmpty())
        painter.drawImage(inside.topLeft(), image, inside);
    // A widget larger than the plane shows black beyond it.
    QRegion rest = QRegion(area).subtracted(QRegion(image.rect()));
    for (const QRect &rect : rest)
        painter.fillRect(rect, Qt::black);
}

void GameHostWidget::resizeEvent(QResizeEvent *pEvent)
{
    QWidget::resizeEvent(pEvent);
    m_driver.OnSize(width(), height());
}

void GameHostWidget::enterEvent(QEnterEvent *pEvent)
{
    QWidget::enterEvent(pEvent);
    m_driver.OnSetCursor();
    m_driver.OnPointerCrossed();
}

void GameHostWidget::leaveEvent(QEvent *pEvent)
{
    QWidget::leaveEvent(pEvent);
    m_driver.OnPointerCrossed();
}

// ---- mouse ----

void GameHostWidget::mouseMoveEvent(QMouseEvent *pEvent)
{
    QPoint point = pEvent->position().toPoint();
    // Windows delivers no moves outside the window without a capture.
    if (!rect().contains(point))
        return;
    m_driver.OnSetCursor();
    m_driver.OnMouseMove(MakeMouseFlags(pEvent->buttons(), pEvent->modifiers()), point.x(), point.y());
}

void GameHostWidget::ForwardPress(QMouseEvent *pEvent)
{
    QPoint point = pEvent->position().toPoint();
    uint32_t dwFlags = MakeMouseFlags(pEvent->buttons(), pEvent->modifiers());
    switch (pEvent->button()) {
    case Qt::LeftButton:
        m_driver.OnLButtonDown(dwFlags, point.x(), point.y());
        break;
    case Qt::RightButton:
        m_driver.OnRButtonDown(dwFlags, point.x(), point.y());
        break;
    case Qt::MiddleButton:
        m_driver.OnMButtonDown(dwFlags, point.x(), point.y());
        break;
    default:
        break;
    }
}

void GameHostWidget::mousePressEvent(QMouseEvent *pEvent)
{
    ForwardPress(pEvent);
}

void GameHostWidget::mouseDoubleClickEvent(QMouseEvent *pEvent)
{
    // The host forwards only the left double click, as a second press.
    if (pEvent->button() == Qt::LeftButton)
        ForwardPress(pEvent);
}

void GameHostWidget::mouseReleaseEvent(QMouseEvent *pEvent)
{
    QPoint point = pEvent->position().toPoint();
    // Without a capture a release outside never arrives; the leave poll
    // releases the buttons instead.
    if (!rect().contains(point))
        return;
    uint32_t dwFlags = MakeMouseFlags(pEvent->buttons(), pEvent->modifiers());
    switch (pEvent->button()) {
    case Qt::LeftButton:
        m_driver.OnLButtonUp(dwFlags, point.x(), point.y());
        break;
    case Qt::RightButton:
        m_driver.OnRButtonUp(dwFlags, point.x(), point.y());
        break;
    case Qt::MiddleButton:
        m_driver.OnMButtonUp(dwFlags, point.x(), point.y());
        break;
    default:
        break;
    }
}

void GameHostWidget::wheelEvent(QWheelEvent *pEvent)
{
    m_nWheelRest += pEvent->angleDelta().y();
    QPoint point = pEvent->position().toPoint();
    uint32_t dwFlags = MakeMouseFlags(pEvent->buttons(), pEvent->modifiers());
    while (m_nWheelRest >= kWheelNotch || m_nWheelRest <= -kWheelNotch) {
        int nNotch = m_nWheelRest > 0 ? kWheelNotch : -kWheelNotch;
        m_nWheelRest -= nNotch;
        m_driver.OnMouseWheel(dwFlags, nNotch, point.x(), point.y());
    }
    pEvent->accept();
}

// ---- keys ----

void GameHostWidget::keyPressEvent(QKeyEvent *pEvent)
{
    uint32_t dwKey = TranslateQtKey(pEvent->key(), pEvent->modifiers());
    if (dwKey != 0)
        m_driver.OnKeyDown(dwKey, 1, MakeKeyFlags(pEvent->isAutoRepeat(), false));
    QWidget::keyPressEvent(pEvent);
}

void GameHostWidget::keyReleaseEvent(QKeyEvent *pEvent)
{
    // X11 pairs every repeated press with a release; Windows repeats downs only.
    uint32_t dwKey = TranslateQtKey(pEvent->key(), pEvent->modifiers());
    if (dwKey != 0 && !pEvent->isAutoRepeat())
        m_driver.OnKeyUp(dwKey, 1, MakeKeyFlags(false, true));
    QWidget::keyReleaseEvent(pEvent);
}

}  // namespace engine
