// In-place label editing of the tab control. Instead of a private message
// loop, an application-wide event filter decides while the edit is open
// which clicks and keys end the editing, which are dropped and which go on.
#include "controls/CCustomTabCtrl.h"

#include "platform/GbkText.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QValidator>

namespace {

class CTabEditFilter : public QObject {
public:
    explicit CTabEditFilter(CCustomTabCtrl &tab) : QObject(&tab), m_tab(tab) {}

protected:
    bool eventFilter(QObject *pReceiver, QEvent *pEvent) override { return m_tab.FilterEditEvent(pReceiver, pEvent); }

private:
    CCustomTabCtrl &m_tab;
};

// The edit's limit counts GBK bytes, as the system's narrow edit did.
class CGbkLengthValidator : public QValidator {
public:
    CGbkLengthValidator(size_t nMaxBytes, QObject *pParent) : QValidator(pParent), m_nMaxBytes(nMaxBytes) {}

    State validate(QString &input, int &) const override
    {
        return platform::Utf8ToGbk(input.toStdString()).size() <= m_nMaxBytes ? Acceptable : Invalid;
    }

private:
    size_t m_nMaxBytes;
};

std::string GetEditText(const QLineEdit &edit)
{
    return platform::GbkTruncate(platform::Utf8ToGbk(edit.text().toStdString()), CCustomTabCtrl::kMaxEditBytes);
}

}  // namespace

int CCustomTabCtrl::EditLabel(int nIndex, bool bReleaseCapture)
{
    if (!(m_dwStyle & kStyleEditLabels))
        return kErrorNoEditLabelStyle;
    if (nIndex < 0 || nIndex != m_nSelected)
        return kErrorItemNotSelected;
    if (m_pEdit)
        return kErrorAlreadyEditing;
    if (IsVertical())
        return kErrorEditNotSupported;
    CTabItem &item = *m_items[static_cast<size_t>(nIndex)];
    m_strLabelBeforeEdit = item.strLabel;
    m_pEdit = new QLineEdit(this);
    m_pEdit->setObjectName("tabLabelEdit");
    m_pEdit->setFont(m_fontBold);
    m_pEdit->setFrame(false);
    m_pEdit->setValidator(new CGbkLengthValidator(kMaxEditBytes, m_pEdit));
    m_pEdit->setText(QString::fromStdString(platform::GbkToUtf8(item.strLabel)));
    QObject::connect(m_pEdit, &QLineEdit::textChanged, this, [this] { OnEditUpdate(); });
    PositionEdit();
    m_pEdit->show();
    m_pEdit->setFocus();
    m_pEdit->selectAll();
    if (bReleaseCapture && mouseGrabber() == this)
        releaseMouse();
    m_pEditFilter = new CTabEditFilter(*this);
    qApp->installEventFilter(m_pEditFilter);
    return kOk;
}

// The label follows the edit as it is typed.
void CCustomTabCtrl::OnEditUpdate()
{
    if (!m_pEdit || m_nSelected < 0)
        return;
    m_items[static_cast<size_t>(m_nSelected)]->strLabel = GetEditText(*m_pEdit);
    RecalcLayout(kActionEdit, m_nSelected);
    update();
}

// The edit covers the text rectangle from 2 pixels in, one text line high in
// its middle, and as wide as the label and one more letter; the strip
// scrolls so that it fits, and it is cut at the strip's end.
void CCustomTabCtrl::PositionEdit()
{
    if (!m_pEdit || m_nSelected < 0)
        return;
    const CTabItem &item = *m_items[static_cast<size_t>(m_nSelected)];
    const QSize text = m_measure(m_fontBold, item.strLabel + "X");
    while (item.rcText.left + text.width() + 4 > m_nLimit && m_nSelected > m_nFirstVisible) {
        ++m_nFirstVisible;
        Place();
    }
    TabRect rect = item.rcText;
    rect.left += 2;
    rect.right = std::min(rect.left + text.width() + 2, m_nLimit);
    const int nSpare = rect.Height() - text.height();
    if (nSpare > 0) {
        rect.top += nSpare / 2;
        rect.bottom -= (rect.Height() - text.height()) / 2;
    }
    m_pEdit->setGeometry(rect.left, rect.top, std::max(0, rect.Width()), std::max(0, rect.Height()));
    if (m_pEdit->cursorPosition() == m_pEdit->text().size() && !m_pEdit->hasSelectedText()) {
        const int nEnd = m_pEdit->cursorPosition();
        m_pEdit->setCursorPosition(0);
        m_pEdit->setCursorPosition(nEnd);
    }
}

void CCustomTabCtrl::DestroyEdit()
{
    if (m_pEditFilter != nullptr) {
        qApp->removeEventFilter(m_pEditFilter);
        m_pEditFilter->deleteLater();
        m_pEditFilter = nullptr;
    }
    if (m_pEdit) {
        QLineEdit *pEdit = m_pEdit;
        m_pEdit = nullptr;
        pEdit->disconnect(this);
        pEdit->hide();
        // The filter may be deciding about an event of the edit itself.
        pEdit->deleteLater();
    }
}

// The parent may refuse the edited text (a non-zero answer); the edit then
// stays open.
bool CCustomTabCtrl::TryCommitEdit()
{
    if (!m_pEdit || m_nSelected < 0)
        return false;
    if (Notify(kNotifyLabelUpdate, m_nSelected, QPoint(0, 0)) != 0)
        return false;
    m_items[static_cast<size_t>(m_nSelected)]->strLabel = GetEditText(*m_pEdit);
    DestroyEdit();
    RecalcLayout(kActionFit, m_nSelected);
    update();
    return true;
}

// Escape brings back the label from before the editing, although every
// change of the edit already reached it.
void CCustomTabCtrl::CancelEdit()
{
    if (m_nSelected >= 0)
        m_items[static_cast<size_t>(m_nSelected)]->strLabel = m_strLabelBeforeEdit;
    DestroyEdit();
    RecalcLayout(kActionFit, m_nSelected);
    update();
}

bool CCustomTabCtrl::FilterEditEvent(QObject *pReceiver, QEvent *pEvent)
{
    auto *pWidget = qobject_cast<QWidget *>(pReceiver);
    if (!m_pEdit || pWidget == nullptr)
        return false;
    const bool bOnEdit = pWidget == m_pEdit || m_pEdit->isAncestorOf(pWidget);
    const bool bOnStrip = pWidget == this;
    switch (pEvent->type()) {
    case QEvent::MouseButtonPress: {
        auto *pMouse = static_cast<QMouseEvent *>(pEvent);
        if (pMouse->button() == Qt::RightButton)
            return true;
        if (pMouse->button() != Qt::LeftButton || bOnEdit)
            return false;
        if (bOnStrip) {
            const int nHit = HitTest(pMouse->position().toPoint());
            if (nHit == m_nSelected)
                return true;
            if (nHit < 0)
                return false;
            return !TryCommitEdit();
        }
        // A click elsewhere ends the editing but does not reach its window.
        TryCommitEdit();
        return true;
    }
    case QEvent::NonClientAreaMouseButtonPress:
        return !TryCommitEdit();
    case QEvent::MouseButtonRelease: {
        auto *pMouse = static_cast<QMouseEvent *>(pEvent);
        return pMouse->button() == Qt::RightButton || (!bOnEdit && !bOnStrip);
    }
    case QEvent::MouseButtonDblClick:
        return static_cast<QMouseEvent *>(pEvent)->button() == Qt::LeftButton;
    case QEvent::KeyPress: {
        auto *pKey = static_cast<QKeyEvent *>(pEvent);
        if (pKey->key() == Qt::Key_Escape) {
            CancelEdit();
            return true;
        }
        if (pKey->key() == Qt::Key_Return || pKey->key() == Qt::Key_Enter) {
            TryCommitEdit();
            return true;
        }
        return pKey->key() == Qt::Key_F4 && (pKey->modifiers() & Qt::AltModifier);
    }
    default:
        return false;
    }
}
