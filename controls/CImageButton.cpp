/*
 * Turns hover, down, check and focus state into a painted face. The hover and click handlers
 * change flags and ask for an update; paintEvent then works out pressed and disabled once and
 * passes them to the background, icon and text steps, in that order because each paints over the
 * last. A marked check box counts as pressed throughout. EndHover is the shared way out of the
 * hover for leaving, losing focus, disabling and window deactivation.
 */
#include "controls/CImageButton.h"

#include "controls/PlainText.h"
#include "platform/GbkText.h"

#include <QEnterEvent>
#include <QPainter>
#include <algorithm>

using platform::COLORREF;

namespace {

// Shrinks the offset just enough to keep one channel in range: channel 250 with +10 gives 5,
// channel 20 with -30 gives -20.
int ClampOffsetForChannel(int nOffset, int nChannel)
{
    if (nChannel + nOffset > 255)
        return 255 - nChannel;
    if (nChannel + nOffset < 0)
        return -nChannel;
    return nOffset;
}

}  // namespace

CImageButton::CImageButton(QWidget *pParent, Kind eKind) : QAbstractButton(pParent), m_eKind(eKind)
{
    m_bDefault = eKind == Kind::DefaultPush;
    SetDefaultColors(false);
    setFocusPolicy(Qt::StrongFocus);
    // Connected first, so the button takes the focus and toggles its check
    // before the owner hears of the click.
    connect(this, &QAbstractButton::clicked, this, &CImageButton::OnClicked);
}

int CImageButton::SetIcons(const QImage &iconIn, const QImage &iconOut)
{
    // Both icons go before the null check, so a failed call never leaves the old pair behind.
    m_icons = {};
    if (iconIn.isNull()) {
        update();
        return kNoIconInfo;
    }
    m_icons[0] = iconIn;
    m_icons[1] = iconOut;
    update();
    return kOk;
}

int CImageButton::SetIcons(const QImage &iconIn, RestIcon eRest)
{
    return SetIcons(iconIn, eRest == RestIcon::GreyCopy ? MakeGreyCopy(iconIn) : QImage());
}

QImage CImageButton::MakeGreyCopy(const QImage &icon)
{
    if (icon.isNull())
        return QImage();
    // The loop below reads each pixel as a 32-bit QRgb, which this format guarantees. scanLine
    // detaches the copy, so the caller's icon keeps its colours.
    QImage grey = icon.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto *pRow = reinterpret_cast<QRgb *>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            QRgb rgb = pRow[x];
            if ((rgb & 0x00FFFFFF) == 0)
                continue;
            // Pure red, 255, gives 76.245 and so grey 76.
            int nGrey = static_cast<int>(0.299 * qRed(rgb) + 0.587 * qGreen(rgb) + 0.114 * qBlue(rgb));
            pRow[x] = qRgba(nGrey, nGrey, nGrey, qAlpha(rgb));
        }
    }
    return grey;
}

void CImageButton::SetDefaultColors(bool bRepaint)
{
    // Even indices are backgrounds and odd ones texts, so the enum's order matters here.
    for (int i = 0; i < kColorCount; ++i)
        m_colors[i] = platform::GetSysColor(i % 2 == 0 ? platform::COLOR_BTNFACE : platform::COLOR_BTNTEXT);
    if (bRepaint)
        update();
}

int CImageButton::SetColor(int nIndex, COLORREF crColor, bool bRepaint)
{
    if (nIndex < 0 || nIndex >= kColorCount)
        return kBadIndex;
    m_colors[nIndex] = crColor;
    if (bRepaint)
        update();
    return kOk;
}

COLORREF CImageButton::GetColor(int nIndex) const
{
    return nIndex >= 0 && nIndex < kColorCount ? m_colors[nIndex] : 0;
}

int CImageButton::OffsetColor(int nIndex, int nOffset, bool bRepaint)
{
    if (nIndex < 0 || nIndex >= kColorCount)
        return kBadIndex;
    if (nOffset < -255 || nOffset > 255)
        return kBadOffset;
    COLORREF cr = m_colors[nIndex];
    // Each pass can only bring the offset nearer to zero, so a later channel never undoes an
    // earlier limit. Channels 250, 100 and 20 with +10 all move by 5, to 255, 105 and 25, which
    // keeps the differences between them.
    for (int nShift = 0; nShift <= 16; nShift += 8)
        nOffset = ClampOffsetForChannel(nOffset, static_cast<int>((cr >> nShift) & 0xFF));
    COLORREF crNew = 0;
    for (int nShift = 0; nShift <= 16; nShift += 8)
        crNew |= static_cast<COLORREF>(static_cast<int>((cr >> nShift) & 0xFF) + nOffset) << nShift;
    return SetColor(nIndex, crNew, bRepaint);
}

void CImageButton::SetTooltipText(const char *pszGbkText, bool bActivate)
{
    if (pszGbkText == nullptr)
        return;
    SetPlainToolTip(this, bActivate ? QString::fromStdString(platform::GbkToUtf8(pszGbkText)) : QString());
}

void CImageButton::SetCheck(int nState, bool bRepaint)
{
    // Push buttons keep m_nCheck at 0, and OnClicked holds to the same rule.
    if (!IsCheckBox())
        return;
    m_nCheck = nState == 1 || nState == 2 ? 1 : 0;
    if (bRepaint)
        update();
}

void CImageButton::OnClicked()
{
    setFocus();
    if (IsCheckBox()) {
        m_nCheck = m_nCheck != 0 ? 0 : 1;
        update();
    }
}

void CImageButton::EndHover()
{
    if (!m_bHovering)
        return;
    m_bHovering = false;
    update();
}

void CImageButton::enterEvent(QEnterEvent *pEvent)
{
    QAbstractButton::enterEvent(pEvent);
    if (!m_bHovering) {
        m_bHovering = true;
        update();
    }
}

void CImageButton::leaveEvent(QEvent *pEvent)
{
    QAbstractButton::leaveEvent(pEvent);
    EndHover();
}

// The hover ends even if the pointer is still over the button; it lights again at the next enter
// event.
void CImageButton::focusOutEvent(QFocusEvent *pEvent)
{
    QAbstractButton::focusOutEvent(pEvent);
    EndHover();
}

void CImageButton::changeEvent(QEvent *pEvent)
{
    QAbstractButton::changeEvent(pEvent);
    if ((pEvent->type() == QEvent::EnabledChange && !isEnabled()) ||
        (pEvent->type() == QEvent::ActivationChange && !isActiveWindow()))
        EndHover();
}

// Treats the second press as an ordinary one, so the button goes down again and its release gives
// a second click.
void CImageButton::mouseDoubleClickEvent(QMouseEvent *pEvent)
{
    mousePressEvent(pEvent);
}

void CImageButton::paintEvent(QPaintEvent * /*pEvent*/)
{
    QPainter painter(this);
    bool bPressed = isDown() || (IsCheckBox() && m_nCheck != 0);
    bool bDisabled = !isEnabled();
    DrawBackground(painter, bPressed, hasFocus());
    DrawIcon(painter, bPressed, bDisabled);
    DrawText(painter, bPressed, bDisabled);
}

void CImageButton::DrawBackground(QPainter &painter, bool bPressed, bool bFocused) const
{
    // The active colour wins over the focus colour, which shows only while the button is neither
    // hovered nor pressed.
    int nIndex = IsActive(bPressed) ? kColorActiveBack : bFocused ? kColorFocusBack : kColorRestBack;
    painter.fillRect(rect(), platform::ColorrefToQColor(m_colors[nIndex]));
}

void CImageButton::DrawIcon(QPainter &painter, bool bPressed, bool bDisabled) const
{
    // A check box chooses its icon by its mark or a held press, not by hover: hovering an unmarked
    // one changes its colours but leaves the "out" icon. Without an "out" icon the "in" icon
    // serves both states.
    bool bUseIn = IsCheckBox() ? bPressed : IsActive(bPressed);
    const QImage &icon = bUseIn || m_icons[1].isNull() ? m_icons[0] : m_icons[1];
    if (icon.isNull())
        return;
    // An icon alone is centred, so one 16 wide on a button 100 wide starts at 42; beside text it
    // sits at the left margin.
    int x = text().isEmpty() ? (width() - icon.width()) / 2 : m_imageMargin.x();
    int y = (height() - icon.height()) / 2;
    // A check box does not shift, or it would stay displaced for as long as it is marked.
    if (bPressed && !IsCheckBox()) {
        x += m_pressedOffset.x();
        y += m_pressedOffset.y();
    }
    if (bDisabled) {
        painter.setOpacity(0.5);
        painter.drawImage(x, y, MakeGreyCopy(icon));
        painter.setOpacity(1.0);
        return;
    }
    painter.drawImage(x, y, icon);
}

void CImageButton::DrawText(QPainter &painter, bool bPressed, bool bDisabled) const
{
    if (text().isEmpty())
        return;
    QRect textRect = rect();
    // Measured from the "in" icon whichever is drawn, so the text does not jump on hover. With
    // margin 3 and width 16 the text area starts at 19.
    if (!m_icons[0].isNull())
        textRect.setLeft(m_imageMargin.x() + m_icons[0].width());
    if (bPressed && !IsCheckBox())
        textRect.translate(m_pressedOffset);
    const int nFlags = Qt::AlignCenter | Qt::TextWordWrap;
    if (bDisabled) {
        // Disabled text looks engraved: the light copy goes down first, one pixel right and below,
        // and the dark text must follow to lie on top.
        painter.setPen(platform::ColorrefToQColor(platform::GetSysColor(platform::COLOR_3DHIGHLIGHT)));
        painter.drawText(textRect.translated(1, 1), nFlags, text());
        painter.setPen(platform::ColorrefToQColor(platform::GetSysColor(platform::COLOR_3DSHADOW)));
        painter.drawText(textRect, nFlags, text());
        return;
    }
    int nText = IsActive(bPressed) ? kColorActiveText : kColorRestText;
    painter.setPen(platform::ColorrefToQColor(m_colors[nText]));
    painter.drawText(textRect, nFlags, text());
}
