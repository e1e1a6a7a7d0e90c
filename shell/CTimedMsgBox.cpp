/*
 * Runs the count-down box as a question: either answer marks it answered, stops the timer and ends
 * the dialog with its result code.
 */
#include "shell/CTimedMsgBox.h"

#include "shell/CGameApp.h"

int CTimedMsgBox::RunModal()
{
    InitDialog();
    return exec();
}

void CTimedMsgBox::ShowForTest()
{
    InitDialog();
    show();
}

void CTimedMsgBox::OnOk()
{
    SetAnswered();
    StopCountDown();
    done(IDOK);
}

void CTimedMsgBox::OnCancel()
{
    SetAnswered();
    StopCountDown();
    done(IDCANCEL);
}
