#pragma once
// The settings dialog over the four [GAMESET] settings. The dialect check
// box is created hidden, so confirming the dialog turns the dialect voice
// off; Cancel changes nothing. UI thread only.
#include "shell/CCentredDialog.h"
#include "shell/CMainApp.h"

class QCheckBox;

class CSettingsDlg : public CCentredDialog {
public:
    explicit CSettingsDlg(QWidget *pParent = nullptr);

    void SetSettings(const GameSettings &settings);
    // What OK took over; the values given before OK otherwise.
    const GameSettings &GetSettings() const { return m_settings; }

    QCheckBox *GetQuickCatchBox() const { return m_pQuickCatch; }
    QCheckBox *GetRejectBox() const { return m_pReject; }
    QCheckBox *GetSilenceBox() const { return m_pSilence; }
    QCheckBox *GetDialectBox() const { return m_pDialect; }

    void accept() override;

private:
    GameSettings m_settings;
    QCheckBox *m_pQuickCatch;
    QCheckBox *m_pReject;
    QCheckBox *m_pSilence;
    QCheckBox *m_pDialect;
};
