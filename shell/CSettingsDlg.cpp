/*
 * Builds the settings form in code and carries values between a GameSettings copy and its check
 * boxes. SetSettings fills both; accept writes the boxes back to the copy, which the caller then
 * reads.
 */
#include "shell/CSettingsDlg.h"

#include "shell/ShellTexts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using ShellTexts::FromUtf8;

}  // namespace

CSettingsDlg::CSettingsDlg(QWidget *pParent) : CCentredDialog(pParent)
{
    setWindowTitle(FromUtf8(ShellTexts::kSettingsTitle));
    auto *pGroup = new QGroupBox(FromUtf8(ShellTexts::kSettingsGroup), this);
    m_pQuickCatch = new QCheckBox(FromUtf8(ShellTexts::kQuickCatch), pGroup);
    m_pReject = new QCheckBox(FromUtf8(ShellTexts::kRejectLookOn), pGroup);
    m_pSilence = new QCheckBox(FromUtf8(ShellTexts::kSilence), pGroup);
    m_pDialect = new QCheckBox(FromUtf8(ShellTexts::kDialect), pGroup);
    // The form has always made the dialect box hidden.
    m_pDialect->setVisible(false);
    auto *pGroupLayout = new QVBoxLayout(pGroup);
    for (QCheckBox *pBox : { m_pQuickCatch, m_pReject, m_pSilence, m_pDialect })
        pGroupLayout->addWidget(pBox);
    auto *pOk = new QPushButton(FromUtf8(ShellTexts::kOk), this);
    auto *pCancel = new QPushButton(FromUtf8(ShellTexts::kCancel), this);
    // accept is virtual, so this pointer to the base version still runs the override below.
    connect(pOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *pLayout = new QVBoxLayout(this);
    pLayout->addWidget(pGroup);
    pLayout->addWidget(pOk);
    pLayout->addWidget(pCancel);
}

void CSettingsDlg::SetSettings(const GameSettings &settings)
{
    m_settings = settings;
    m_pQuickCatch->setChecked(settings.nQuickCatch != 0);
    m_pSilence->setChecked(settings.nSilence != 0);
    m_pReject->setChecked(settings.nRejectKanPaiAsk != 0);
    // isHidden reports an explicit hide, so it also holds before the dialog is shown, when
    // isVisible is false for every box.
    if (!m_pDialect->isHidden())
        m_pDialect->setChecked(settings.nFangyan != 0);
}

void CSettingsDlg::accept()
{
    // Flags come back as 0 or 1: an nQuickCatch of 5 ticks the box and is stored as 1.
    m_settings.nQuickCatch = m_pQuickCatch->isChecked() ? 1 : 0;
    m_settings.nSilence = m_pSilence->isChecked() ? 1 : 0;
    m_settings.nRejectKanPaiAsk = m_pReject->isChecked() ? 1 : 0;
    m_settings.nFangyan = !m_pDialect->isHidden() && m_pDialect->isChecked() ? 1 : 0;
    // Comes last because it closes the dialog and emits accepted, whose receivers may read the
    // settings.
    QDialog::accept();
}
