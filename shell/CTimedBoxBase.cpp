/*
 * Runs a small dialog that answers itself when its seconds run out. Setters only store values;
 * InitDialog turns them into widgets, starts the timer and sizes the form, so settings must be
 * made before it. From then on clicks, keys, close requests and timer ticks all lead to the
 * virtual OnOk or OnCancel. The derived class stops the count there and calls SetAnswered, and
 * that flag makes later ticks, keys and close requests harmless.
 */
#include "shell/CTimedBoxBase.h"

#include "controls/PlainText.h"
#include "platform/GbkText.h"
#include "platform/qt/TimerService.h"
#include "shell/BuiltinSound.h"
#include "shell/ShellTexts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <climits>

namespace {

constexpr uint32_t kBoxSound = 29014;
constexpr int kIconX = 14;
constexpr int kIconY = 14;
constexpr int kIconSize = 32;
constexpr int kTextX = 60;
constexpr int kTextY = 16;
constexpr int kCountX = 14;
constexpr int kCountY = 60;
constexpr int kButtonY = 90;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 24;
constexpr int kOkX = 88;
constexpr int kCancelX = 175;

// Stored texts are GBK bytes, so they pass through UTF-8 to become a QString.
QString FromGbk(const std::string &strText)
{
    return QString::fromStdString(platform::GbkToUtf8(strText));
}

using ShellTexts::FromUtf8;

}  // namespace

CTimedBoxBase::CTimedBoxBase(QWidget *pParent) : CCentredDialog(pParent), platform::MessageTarget(this)
{
    // With CustomizeWindowHint only the named parts are asked for, so the title bar requests no
    // close button. The window system can still send a close request, which closeEvent handles.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    resize(kFormWidth, kFormHeight);
    m_pIcon = NewPlainLabel(this);
    m_pIcon->setGeometry(kIconX, kIconY, kIconSize, kIconSize);
    m_pText = NewPlainLabel(this);
    m_pText->setGeometry(kTextX, kTextY, kTextWidth, kTextHeight);
    m_pText->setWordWrap(true);
    m_pText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A placeholder; InitDialog writes the real number of seconds.
    m_pCount = NewPlainLabel(this, QStringLiteral("10"));
    m_pCount->setGeometry(kCountX, kCountY, kIconSize, 20);
    m_pOk = new QPushButton(FromUtf8(ShellTexts::kOk), this);
    m_pOk->setGeometry(kOkX, kButtonY, kButtonWidth, kButtonHeight);
    m_pCancel = new QPushButton(FromUtf8(ShellTexts::kCancel), this);
    m_pCancel->setGeometry(kCancelX, kButtonY, kButtonWidth, kButtonHeight);
    // Enter is ours (it presses OK); no button may take it as the default.
    m_pOk->setAutoDefault(false);
    m_pCancel->setAutoDefault(false);
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    installEventFilter(this);
    // Key events go to the focused widget first, so each child needs the filter too. This must
    // follow the creation of the children: a widget added later is not covered.
    for (QWidget *pChild : findChildren<QWidget *>())
        pChild->installEventFilter(this);
}

CTimedBoxBase::~CTimedBoxBase()
{
    StopCountDown();
}

void CTimedBoxBase::SetCaptions(const std::string &strOk, const std::string &strCancel)
{
    m_strOk = strOk;
    m_strCancel = strCancel;
}

// Height comes first, then width. One non-zero value is enough to switch off the measuring in
// InitDialog.
void CTimedBoxBase::SetExtraSize(int nExtraHeight, int nExtraWidth)
{
    m_nExtraHeight = nExtraHeight;
    m_nExtraWidth = nExtraWidth;
}

// The order matters: the text must be set before FitText measures it, FitText must supply the
// extra height before GrowForm uses it, and OK can be centred only in the grown width. GrowForm
// adds to the current size, so a second call would enlarge the box again.
void CTimedBoxBase::InitDialog()
{
    setWindowTitle(FromGbk(m_strTitle));
    ApplyStyle();
    SetPlainText(m_pText, FromGbk(m_strText));
    QPalette palette = m_pText->palette();
    // The colour holds red in its lowest byte, then green, then blue: 0x0000FF is pure red.
    palette.setColor(QPalette::WindowText,
                     QColor(int(m_crText & 0xFF), int((m_crText >> 8) & 0xFF), int((m_crText >> 16) & 0xFF)));
    m_pText->setPalette(palette);
    if (!m_strOk.empty())
        m_pOk->setText(FromGbk(m_strOk));
    if (!m_strCancel.empty())
        m_pCancel->setText(FromGbk(m_strCancel));
    m_bTimerRunning = platform::SetTimer(GetHandle(), kCountTimerId, 1000);
    m_pCount->setText(QString::number(m_nSeconds));
    if (m_nExtraHeight == 0 && m_nExtraWidth == 0)
        FitText();
    GrowForm();
    // Hiding Cancel does not disable it, so the style still decides what the end of the count
    // answers. In an unwidened form OK moves to x = (330 - 75) / 2 = 127.
    if (m_bHideCancel) {
        m_pCancel->hide();
        m_pOk->move((width() - m_pOk->width()) / 2, m_pOk->y());
    }
    if (m_bFocusOk)
        m_pOk->setFocus();
    PlayBuiltinSound(kBoxSound);
}

// The style is compared as a whole value, not bit by bit: a value not listed shows no icon and
// leaves Cancel enabled. The Cancel state set here also decides whether the box can be escaped and
// which answer the run-out count gives.
void CTimedBoxBase::ApplyStyle()
{
    QStyle::StandardPixmap eIcon = QStyle::SP_MessageBoxInformation;
    bool bHasIcon = true;
    bool bCancel = true;
    switch (m_dwStyle) {
    case 0: bCancel = false; break;
    case 16: eIcon = QStyle::SP_MessageBoxCritical; bCancel = false; break;
    case 48: eIcon = QStyle::SP_MessageBoxWarning; bCancel = false; break;
    case 33: eIcon = QStyle::SP_MessageBoxQuestion; break;
    case 65: break;
    default: bHasIcon = false; break;
    }
    if (bHasIcon)
        m_pIcon->setPixmap(style()->standardIcon(eIcon).pixmap(kIconSize, kIconSize));
    m_pCancel->setEnabled(bCancel);
}

// Measures the text wrapped at the label's present width and asks only for the height that is
// lacking. Text 64 high in the 40 high label gives an extra height of 24; shorter text changes
// nothing.
void CTimedBoxBase::FitText()
{
    QFontMetrics metrics(m_pText->font());
    QRect bounds = metrics.boundingRect(QRect(0, 0, m_pText->width(), INT_MAX), Qt::TextWordWrap, m_pText->text());
    if (bounds.height() > m_pText->height())
        m_nExtraHeight = bounds.height() - m_pText->height();
}

// An extra height of 24 takes the form from 130 to 154, the text from 40 to 64, the buttons from y
// 90 to 114 and the count from 60 to 84. The icon stays where it is.
void CTimedBoxBase::GrowForm()
{
    resize(width() + m_nExtraWidth, height() + m_nExtraHeight);
    m_pText->resize(m_pText->width() + m_nExtraWidth, m_pText->height() + m_nExtraHeight);
    for (QWidget *pMoved : { static_cast<QWidget *>(m_pOk), static_cast<QWidget *>(m_pCancel),
                             static_cast<QWidget *>(m_pCount) })
        pMoved->move(pMoved->x() + m_nExtraWidth, pMoved->y() + m_nExtraHeight);
}

bool CTimedBoxBase::IsCancelEnabled() const
{
    return m_pCancel->isEnabled();
}

QString CTimedBoxBase::GetCountText() const
{
    return m_pCount->text();
}

QString CTimedBoxBase::GetShownText() const
{
    return m_pText->text();
}

// May be called repeatedly: the flag lets only the first call after a start kill the timer.
void CTimedBoxBase::StopCountDown()
{
    if (m_bTimerRunning)
        platform::KillTimer(GetHandle(), kCountTimerId);
    m_bTimerRunning = false;
}

void CTimedBoxBase::OnTimer(uint32_t nIDEvent)
{
    if (nIDEvent != kCountTimerId || m_bAnswered)
        return;
    // From 10, the first tick shows 9. The tick that finds 1 leaves "1" on the label, brings the
    // count to 0 and answers, so the box lasts ten ticks.
    int nOld = m_nSeconds--;
    if (nOld > 1)
        m_pCount->setText(QString::number(m_nSeconds));
    // A start of 0 or less counts as run out at the first tick.
    if (m_nSeconds > 0)
        return;
    if (IsCancelEnabled())
        OnCancel();
    else
        OnOk();
}

// Accepting ShortcutOverride makes Qt deliver the key as an ordinary KeyPress instead of a
// shortcut. OnOk runs on the KeyPress alone, so the pair of events gives one answer.
bool CTimedBoxBase::eventFilter(QObject *pObject, QEvent *pEvent)
{
    if (pEvent->type() == QEvent::KeyPress || pEvent->type() == QEvent::ShortcutOverride) {
        int nKey = static_cast<QKeyEvent *>(pEvent)->key();
        if (nKey == Qt::Key_Return || nKey == Qt::Key_Enter || nKey == Qt::Key_Space) {
            if (pEvent->type() == QEvent::KeyPress && !m_bAnswered)
                OnOk();
            pEvent->accept();
            return true;
        }
    }
    // A space released on a focused button would click it as well.
    if (pEvent->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(pEvent)->key() == Qt::Key_Space)
        return true;
    return QDialog::eventFilter(pObject, pEvent);
}

void CTimedBoxBase::reject()
{
    // Escape and the window's close button count as Cancel, only while it
    // is enabled.
    if (IsCancelEnabled() && !m_bAnswered)
        OnCancel();
}

void CTimedBoxBase::closeEvent(QCloseEvent *pEvent)
{
    // Once answered the box goes; QDialog's own handling would ask reject()
    // again and keep it.
    if (m_bAnswered) {
        pEvent->accept();
        return;
    }
    // The request itself closes nothing; reject() decides whether it becomes a Cancel.
    pEvent->ignore();
    reject();
}
