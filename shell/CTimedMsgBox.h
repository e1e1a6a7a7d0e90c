#pragma once
// The modal count-down box: questions whose answer the caller needs.
// RunModal answers IDOK or IDCANCEL; the seconds left stay readable.
#include "shell/CTimedBoxBase.h"

class CTimedMsgBox : public CTimedBoxBase {
public:
    explicit CTimedMsgBox(QWidget *pParent = nullptr) : CTimedBoxBase(pParent) {}

    int RunModal();
    // For tests that drive the box without a nested loop: built and shown
    // modeless; result() holds the answer once it is given.
    void ShowForTest();

protected:
    void OnOk() override;
    void OnCancel() override;
};
