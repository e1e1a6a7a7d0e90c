#pragma once
// The modeless count-down notice that ends the program: it may carry a web
// address that OK opens; whichever way it goes (OK, Cancel, the end of its
// count) it closes the main window by the normal exit order afterwards and
// deletes itself. The caller keeps no pointer.
#include "shell/CTimedBoxBase.h"

#include <string>

class CGameApp;

class CTimedLinkMsgBox : public CTimedBoxBase {
public:
    CTimedLinkMsgBox(CGameApp &app, QWidget *pParent);
    ~CTimedLinkMsgBox() override;

    void SetLink(const std::string &strLink, bool bSigned);
    void ShowModeless();

protected:
    void OnOk() override;
    void OnCancel() override;

private:
    void Finish();

    CGameApp &m_app;
    std::string m_strLink;
    bool m_bSigned = false;
};
