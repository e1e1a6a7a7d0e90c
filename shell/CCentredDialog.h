#pragma once
// A dialog that opens centred over the window it belongs to (its parent's
// top-level window), within that window's screen, as the exit request does:
// the dialog's own placement guesses a frame where the system reports none.
// A dialog without a parent opens centred on its screen. UI thread only.
#include <QDialog>

class CCentredDialog : public QDialog {
public:
    explicit CCentredDialog(QWidget *pParent = nullptr) : QDialog(pParent) {}

protected:
    void showEvent(QShowEvent *pEvent) override;
};
