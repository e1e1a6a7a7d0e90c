/*
 * Centres the dialog after QDialog::showEvent, whose own placement would otherwise win.
 */
#include "shell/CCentredDialog.h"

#include "shell/DialogPlacement.h"

void CCentredDialog::showEvent(QShowEvent *pEvent)
{
    QDialog::showEvent(pEvent);
    CentreOver(this, parentWidget() != nullptr ? parentWidget()->window() : nullptr);
}
