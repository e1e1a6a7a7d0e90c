#pragma once
// The one way text from outside the program (the server, the hall, an ini
// or file the program did not write, a page) reaches a label, a tooltip or
// a message box. Qt guesses rich text wherever a text starts with a tag it
// knows, and its rich-text document then opens every <img src=...> it
// names as a local file; every text set through these is shown as written.
// A fixed text of the program that needs markup goes to the widget
// directly, named in scripts/plain-text-exceptions.
#include <QMessageBox>
#include <QString>

class QLabel;
class QWidget;

// A label that shows every text it is given as plain text.
QLabel *NewPlainLabel(QWidget *pParent, const QString &text = QString());
void SetPlainText(QLabel *pLabel, const QString &text);

// The tooltip of a widget, shown as written; an empty text removes it.
// Tooltips have no text format of their own: the text is escaped and
// marked as rich text, so that the markup a guess would find is the
// escaping's own.
QString MakePlainToolTip(const QString &text);
void SetPlainToolTip(QWidget *pWidget, const QString &text);

// A modal message box whose title and text are shown as written; returns
// the button pressed.
QMessageBox::StandardButton ShowPlainMessageBox(QWidget *pParent, QMessageBox::Icon eIcon, const QString &title,
                                                const QString &text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Ok);
// The same with the buttons Yes and No: whether Yes was pressed.
bool AskPlainQuestion(QWidget *pParent, const QString &title, const QString &text);
