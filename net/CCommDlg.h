#pragma once
// The waiting dialog: a small frameless window with one line of text and the
// waiting bar, shown over everything while the program connects or waits,
// and given its texts by the relay thread (WM_COMM_WAITTEXT).
//
// It lives on the UI thread and registers itself as BlockingWait's waiting
// dialog, so its messages and its own and the bar's timers pass a blocking
// wait: the text shows and the bar turns while the UI thread waits for a
// reply. It takes no input. Its look comes from the skin ini the application
// names: [BitmapResource] CommDlgBK, a bitmap beside the ini stretched over
// the whole dialog, and [CommColors] WaitBarfg / WaitBarbg, the bar's colours.
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <string>

#include "platform/qt/MessageLayer.h"

class CWaitingBar;
class ICommDlgApp;
class QLabel;

class CCommDlg : public QWidget, public platform::MessageTarget {
public:
    // wParam 0, payload a TextPayload: the skin ini's path (GBK).
    static constexpr platform::UINT WM_COMM_SETSKINPATH = platform::WM_USER + 33204;
    static constexpr uint32_t kHideTimerId = 100;
    static constexpr uint32_t kBarPeriodMs = 200;

    explicit CCommDlg(ICommDlgApp &app, QWidget *pParent = nullptr);
    ~CCommDlg() override;

    // Shows the text (GBK) in front of everything; with nSeconds above 0 the
    // dialog hides itself that much later, with 0 it stays until hidden.
    void ShowText(const std::string &gbkText, int64_t nSeconds);

    platform::LRESULT OnMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                                std::unique_ptr<platform::MessagePayload> payload) override;
    void OnTimer(uint32_t nIDEvent) override;

    QString GetText() const;
    const QImage &GetBackground() const { return m_background; }
    CWaitingBar &GetWaitingBar() const { return *m_pWaitingBar; }
    const std::string &GetSkinPath() const { return m_strSkinPath; }

protected:
    void paintEvent(QPaintEvent *pEvent) override;
    void showEvent(QShowEvent *pEvent) override;
    void hideEvent(QHideEvent *pEvent) override;

private:
    void CreateControls();
    void OnSetSkinPath(std::string strSkinPath);
    void LoadBackground();
    void LoadBarColors();
    void StopHideTimer();
    void CentreOnScreen();

    ICommDlgApp &m_app;
    CWaitingBar *m_pWaitingBar = nullptr;  // child widget
    QLabel *m_pText = nullptr;             // child widget
    uint32_t m_nHideTimer = 0;             // 0 when none runs
    QImage m_background;                   // null: the button-face fill
    std::string m_strSkinPath;
};
