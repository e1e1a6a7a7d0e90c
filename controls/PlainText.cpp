/*
 * Puts text into labels, tooltips and message boxes so that Qt never reads it as markup. Labels
 * and boxes get the plain text format, while tooltips get escaped text.
 */
#include "controls/PlainText.h"

#include <QLabel>
#include <QWidget>

QLabel *NewPlainLabel(QWidget *pParent, const QString &text)
{
    auto *pLabel = new QLabel(pParent);
    SetPlainText(pLabel, text);
    return pLabel;
}

void SetPlainText(QLabel *pLabel, const QString &text)
{
    // Set before the text, so that the new text is never taken as rich text.
    pLabel->setTextFormat(Qt::PlainText);
    pLabel->setText(text);
}

QString MakePlainToolTip(const QString &text)
{
    // Wrapping an empty text would give a non-empty tooltip, and the old one would not be removed.
    if (text.isEmpty())
        return QString();
    // Line breaks and runs of spaces stay as they are in plain text.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void SetPlainToolTip(QWidget *pWidget, const QString &text)
{
    pWidget->setToolTip(MakePlainToolTip(text));
}

QMessageBox::StandardButton ShowPlainMessageBox(QWidget *pParent, QMessageBox::Icon eIcon, const QString &title,
                                                const QString &text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(eIcon, title, text, buttons, pParent);
    box.setTextFormat(Qt::PlainText);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

bool AskPlainQuestion(QWidget *pParent, const QString &title, const QString &text)
{
    return ShowPlainMessageBox(pParent, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}
