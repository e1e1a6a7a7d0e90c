#pragma once
// The dialog a seated player gets when closing during a running hand: leave
// by force ("强行退出", only while the table allows it), go on playing, or
// ask the others for leave with a reason of at most 60 GBK bytes (two
// requests in all). Enter presses no button; in the reason box it sends the
// request. It opens centred over its parent's window with its note wrapped
// whole. UI thread only.
#include <QDialog>

class CMainApp;
class QLineEdit;
class QPushButton;

class CExitRequestDlg : public QDialog {
public:
    static constexpr size_t kReasonBytes = 60;
    // The colour of the request's chat line (COLORREF, written in decimal).
    static constexpr int kChatColor = 0x2C5858;

    CExitRequestDlg(CMainApp &app, QWidget *pParent = nullptr);

    QPushButton *GetForceButton() const { return m_pForce; }
    QPushButton *GetGoOnButton() const { return m_pGoOn; }
    QPushButton *GetRequestButton() const { return m_pRequest; }
    QLineEdit *GetReasonEdit() const { return m_pReason; }
    bool IsForceExitOffered() const { return m_bForceOffered; }

private:
    void OnForceExit();
    void OnRequestExit();

    CMainApp &m_app;
    bool m_bForceOffered = true;
    QPushButton *m_pForce;
    QPushButton *m_pGoOn;
    QPushButton *m_pRequest;
    QLineEdit *m_pReason;
};
