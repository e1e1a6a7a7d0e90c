/*
 * Keeps a label's palette, cursor and tooltip in step with a small link state. The mouse handlers
 * feed SetHovering, which on a change has ApplyTextColour write the colour chosen by GetTextColour
 * into the palette. PreSubclassWindow builds the font and tooltip from what the label holds at the
 * call.
 */
#include "controls/CHyperLinkStatic.h"

#include "controls/PlainText.h"
#include "platform/GbkText.h"

#include <QMouseEvent>

CHyperLinkStatic::CHyperLinkStatic(QWidget *pParent)
    : QLabel(pParent), m_crHover(platform::GetSysColor(platform::COLOR_HIGHLIGHT)), m_cursor(QCursor(Qt::PointingHandCursor))
{
    // Its text is a player's name as often as a fixed word of the program.
    setTextFormat(Qt::PlainText);
    setAutoFillBackground(false);
    setCursor(*m_cursor);
    ApplyTextColour();
}

void CHyperLinkStatic::PreSubclassWindow()
{
    // A text given earlier through SetLinkText wins over the label's own. It is held as GBK, so it
    // is converted here and back again for the tooltip.
    if (m_strText.empty())
        m_strText = platform::Utf8ToGbk(text().toStdString());
    QFont linkFont = font();
    linkFont.setUnderline(m_bUnderline);
    setFont(linkFont);
    SetPlainToolTip(this, QString::fromStdString(platform::GbkToUtf8(m_strText)));
    ApplyTextColour();
}

void CHyperLinkStatic::SetColours(platform::COLORREF crLink, platform::COLORREF crVisited, platform::COLORREF crHover)
{
    m_crLink = crLink;
    m_crVisited = crVisited;
    // The system colour is read once here, so a later change of it shows only after another call.
    m_crHover = crHover == kSysHighlight ? platform::GetSysColor(platform::COLOR_HIGHLIGHT) : crHover;
    ApplyTextColour();
}

void CHyperLinkStatic::SetLinkCursor(const QCursor *pCursor)
{
    if (pCursor == nullptr) {
        m_cursor.reset();
        unsetCursor();
        return;
    }
    m_cursor = *pCursor;
    setCursor(*m_cursor);
}

platform::COLORREF CHyperLinkStatic::GetTextColour() const
{
    // Hover outranks the visited state.
    if (m_bHovering)
        return m_crHover;
    return m_bVisited ? m_crVisited : m_crLink;
}

void CHyperLinkStatic::ApplyTextColour()
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, platform::ColorrefToQColor(GetTextColour()));
    setPalette(pal);
    update();
}

void CHyperLinkStatic::SetHovering(bool bHovering)
{
    if (m_bHovering == bHovering)
        return;
    m_bHovering = bHovering;
    ApplyTextColour();
    // Paints at once instead of waiting for the event loop to serve the update already asked for.
    repaint();
}

void CHyperLinkStatic::enterEvent(QEnterEvent *pEvent)
{
    QLabel::enterEvent(pEvent);
    SetHovering(true);
}

void CHyperLinkStatic::leaveEvent(QEvent *pEvent)
{
    QLabel::leaveEvent(pEvent);
    SetHovering(false);
}

// While a button is held the label keeps the mouse, as the capture did, and
// leaving its rectangle ends the hover at once.
void CHyperLinkStatic::mouseMoveEvent(QMouseEvent *pEvent)
{
    QLabel::mouseMoveEvent(pEvent);
    SetHovering(rect().contains(pEvent->position().toPoint()));
}

void CHyperLinkStatic::mouseReleaseEvent(QMouseEvent *pEvent)
{
    QLabel::mouseReleaseEvent(pEvent);
    // A press dragged off the label and released outside gives no click.
    if (pEvent->button() == Qt::LeftButton && rect().contains(pEvent->position().toPoint()))
        emit clicked();
}
