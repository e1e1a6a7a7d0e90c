#pragma once
// Fails the running test when a label (a message box's text among them) is
// shown with a text whose format is not Qt::PlainText, or a tooltip with
// markup other than the one paragraph that wraps escaped text (what
// controls/PlainText.h makes). Qt guesses rich text in any other format and
// then opens the files an <img> names; text from the server, the hall or a
// page reaches the screen only as written. The Qt test main installs one
// on the application for every test; scripts/check-plain-text checks the
// same rule in the source.
#include <QObject>
#include <QString>

class QLabel;

namespace platform::testing {

class PlainTextShowCheck : public QObject {
public:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;

    // Why the label shows its text other than as written; empty when it
    // shows it as written (or has none).
    static QString FindRichText(const QLabel &label);
};

}  // namespace platform::testing
