#include "platform/qt/testing/PlainTextShowCheck.h"

#include <QEvent>
#include <QLabel>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace platform::testing {
namespace {

// Qt's tooltip window: a QLabel of a private class, always of Qt::AutoText.
bool IsToolTipLabel(const QLabel &label)
{
    return qstrcmp(label.metaObject()->className(), "QTipLabel") == 0;
}

// A tooltip has no text format of its own: it shows as written when Qt
// guesses no markup in it, or when its one markup is a paragraph around
// text whose every '<' is escaped.
bool IsPlainToolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return true;
    static const QRegularExpression wrapped(QStringLiteral("^<p( [^<>]*)?>([^<]*)</p>$"));
    return wrapped.match(text).hasMatch();
}

}  // namespace

QString PlainTextShowCheck::FindRichText(const QLabel &label)
{
    const QString text = label.text();
    if (text.isEmpty())
        return {};
    if (IsToolTipLabel(label))
        return IsPlainToolTip(text) ? QString() : QStringLiteral("a tooltip with markup of its own");
    if (label.textFormat() != Qt::PlainText)
        return label.textFormat() == Qt::RichText ? QStringLiteral("a label of rich text")
                                                  : QStringLiteral("a label whose format Qt guesses");
    return {};
}

bool PlainTextShowCheck::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    if (pEvent->type() != QEvent::Show)
        return false;
    const auto *pLabel = qobject_cast<const QLabel *>(pWatched);
    if (pLabel == nullptr)
        return false;
    const QString why = FindRichText(*pLabel);
    if (!why.isEmpty())
        ADD_FAILURE() << why.toStdString() << " was shown (" << pLabel->metaObject()->className() << " \""
                      << pLabel->objectName().toStdString() << "\"): \"" << pLabel->text().toStdString()
                      << "\"; text reaches the screen through controls/PlainText.h";
    return false;
}

}  // namespace platform::testing
