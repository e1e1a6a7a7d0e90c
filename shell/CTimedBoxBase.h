#pragma once
// What the two count-down boxes share: the form (icon, text, count, OK and
// Cancel), the icon and Cancel state by style, the fit of the text, the
// once-a-second count-down on the window timer 1 and the keys. When the
// count runs out the box answers OK when its Cancel button is disabled,
// else Cancel. Enter and Space press OK whatever has the focus. While Cancel
// is disabled the window cannot be closed or escaped. UI thread only.
#include "platform/qt/MessageLayer.h"
#include "shell/CCentredDialog.h"

#include <cstdint>
#include <string>

class QLabel;
class QPushButton;

class CTimedBoxBase : public CCentredDialog, public platform::MessageTarget {
public:
    static constexpr int kDefaultSeconds = 10;
    static constexpr uint32_t kCountTimerId = 1;
    // The form's size before the text asks for more.
    static constexpr int kFormWidth = 330;
    static constexpr int kFormHeight = 130;
    static constexpr int kTextWidth = 250;
    static constexpr int kTextHeight = 40;

    explicit CTimedBoxBase(QWidget *pParent);
    ~CTimedBoxBase() override;

    // Texts are GBK; empty captions keep "确定" and "取消".
    void SetTitle(const std::string &strTitle) { m_strTitle = strTitle; }
    void SetText(const std::string &strText) { m_strText = strText; }
    void SetCaptions(const std::string &strOk, const std::string &strCancel);
    void SetSeconds(int nSeconds) { m_nSeconds = nSeconds; }
    int GetSeconds() const { return m_nSeconds; }
    void SetStyle(uint32_t dwStyle) { m_dwStyle = dwStyle; }
    // Given sizes replace the measured fit.
    void SetExtraSize(int nExtraHeight, int nExtraWidth);
    void SetHideCancel(bool bHide) { m_bHideCancel = bHide; }
    void SetFocusOk(bool bFocus) { m_bFocusOk = bFocus; }
    void SetTextColor(uint32_t crText) { m_crText = crText; }

    bool IsCancelEnabled() const;
    QString GetCountText() const;
    QString GetShownText() const;
    QPushButton *GetOkButton() const { return m_pOk; }
    QPushButton *GetCancelButton() const { return m_pCancel; }
    int GetExtraHeight() const { return m_nExtraHeight; }

    void OnTimer(uint32_t nIDEvent) override;

protected:
    // Builds the box from the settings; called once before it shows.
    void InitDialog();
    virtual void OnOk() = 0;
    virtual void OnCancel() = 0;
    void StopCountDown();

    bool eventFilter(QObject *pObject, QEvent *pEvent) override;
    void reject() override;
    void closeEvent(QCloseEvent *pEvent) override;

private:
    void ApplyStyle();
    void FitText();
    void GrowForm();

    std::string m_strTitle;
    std::string m_strText;
    std::string m_strOk;
    std::string m_strCancel;
    int m_nSeconds = kDefaultSeconds;
    uint32_t m_dwStyle = 0;
    int m_nExtraHeight = 0;
    int m_nExtraWidth = 0;
    bool m_bHideCancel = false;
    bool m_bFocusOk = false;
    uint32_t m_crText = 0;
    bool m_bTimerRunning = false;
    bool m_bAnswered = false;

    QLabel *m_pIcon = nullptr;
    QLabel *m_pText = nullptr;
    QLabel *m_pCount = nullptr;
    QPushButton *m_pOk = nullptr;
    QPushButton *m_pCancel = nullptr;

protected:
    // Set once OK or Cancel was pressed or the count ran out.
    bool IsAnswered() const { return m_bAnswered; }
    void SetAnswered() { m_bAnswered = true; }
};
