// The exit request dialog, the settings dialog and Enter's way to the chat.
#include "shell/tests/StartupFixture.h"

#include "shell/CExitRequestDlg.h"
#include "shell/CGameChatViewvok.h"
#include "shell/CSettingsDlg.h"
#include "shell/CTimedMsgBox.h"
#include "shell/CSkinManager.h"

#include <QComboBox>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>

namespace startup_testing {
namespace {

using ExitRequest = StartupFixture;

// Types the text one character at a time, as a keyboard with an input
// method delivers it.
void TypeText(QWidget *pWidget, const QString &strText)
{
    // The key code is 0 and only the event's text carries the character, so the widget has to take
    // its input from the text. sendEvent delivers at once, so any limit on the length has been
    // applied before the next character comes.
    for (QChar ch : strText) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(pWidget, &press);
    }
}

// The label shows two minus the requests made and stops at 0: three made still reads (0), not
// (-1). The button goes dead at the same moment the count is used up.
TEST_F(ExitRequest, TheRequestButtonCountsDownAndDisablesAtTwo)
{
    struct Row {
        int nMade;
        std::u8string_view text;
        bool bEnabled;
    };
    const Row rows[] = {
        { 0, u8"请求退出(2)", true }, { 1, u8"请求退出(1)", true }, { 2, u8"请求退出(0)", false },
        { 3, u8"请求退出(0)", false },
    };
    SetSnapshot();
    ASSERT_TRUE(app.ParseHallCommandLine(CommandLine()));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.nMade);
        // Requests add up inside the app object, so each row needs its own; a shared one would
        // carry the count of one row into the next.
        CMainApp fresh;
        ASSERT_TRUE(fresh.ParseHallCommandLine(CommandLine()));
        for (int i = 0; i < row.nMade; ++i)
            fresh.GetExitRequests().Add(kOwnChair);
        CExitRequestDlg dialog(fresh);
        EXPECT_EQ(dialog.GetRequestButton()->text(), Q(row.text));
        EXPECT_EQ(dialog.GetRequestButton()->isEnabled(), row.bEnabled);
    }
}

// Chair numbers beyond the table must neither be counted nor reach memory outside the counters.
// Such a chair reads as having nothing left, which denies it the request instead of offering a
// full two.
TEST_F(ExitRequest, AChairFromOutsideTheTableHasNoRequestsLeft)
{
    ExitRequestCount counts;
    for (int nChair : { -1, 8, 1000 }) {
        counts.Add(nChair);
        EXPECT_EQ(counts.GetLeft(nChair), 0) << nChair;
    }
    // Chair 0 still has both requests, so the out-of-range adds did not land on a valid chair.
    EXPECT_EQ(counts.GetLeft(0), 2);
}

TEST_F(ExitRequest, WithoutForceExitOnlyRequestAndGoOnShow)
{
    CExitRequestDlg offered(app);
    EXPECT_TRUE(offered.IsForceExitOffered());
    EXPECT_FALSE(offered.GetForceButton()->isHidden());
    // Word 22 of the table state decides on the force exit: zero offers it, one withdraws it. The
    // dialog built before this change goes on offering it, as the last check shows, so the word
    // has to be set before a dialog is constructed.
    app.GetTableState()[22] = 1;
    CExitRequestDlg refused(app);
    EXPECT_FALSE(refused.IsForceExitOffered());
    EXPECT_TRUE(refused.GetForceButton()->isHidden());
    EXPECT_LT(refused.GetRequestButton()->x(), refused.GetGoOnButton()->x());
    // click() works on a hidden button as long as it is enabled, so hiding alone would not keep
    // the result at 0. This holds the dialog to refusing the force exit itself.
    refused.GetForceButton()->click();
    EXPECT_EQ(refused.result(), 0);
    offered.GetForceButton()->click();
    EXPECT_EQ(offered.result(), IDOK);
}

// The dialog opens centred over the window it belongs to, with its note
// wrapped and whole above the reason and the buttons, whichever buttons show.
TEST_F(ExitRequest, OpensCentredOverTheMainWindowWithItsNoteWhole)
{
    QWidget main;
    // The window stands off the origin, so a dialog left at the screen's corner would miss its
    // centre by far more than the one pixel allowed below.
    main.setGeometry(60, 40, 700, 500);
    main.show();
    // Positions are compared only after the window system has shown the window, because geometry
    // may still change until then.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    for (int nWord22 : {0, 1}) {
        SCOPED_TRACE(nWord22);
        app.GetTableState()[22] = nWord22;
        CExitRequestDlg dialog(app, &main);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        const QPoint centre = dialog.geometry().center();
        const QPoint mainCentre = main.geometry().center();
        // One pixel of difference is allowed because an odd remainder cannot be halved evenly.
        EXPECT_LE(std::abs(centre.x() - mainCentre.x()), 1);
        EXPECT_LE(std::abs(centre.y() - mainCentre.y()), 1);

        QLabel *pNote = dialog.findChild<QLabel *>();
        ASSERT_NE(pNote, nullptr);
        EXPECT_TRUE(pNote->wordWrap());
        EXPECT_GE(pNote->height(), pNote->heightForWidth(pNote->width())) << "the note's last line cut off";
        // The text is measured a second time straight from the font, in a box 10000 high so that
        // only the width limits it. That catches a label too low for its text even if its own
        // height hint were wrong.
        const QRect needed = pNote->fontMetrics().boundingRect(QRect(0, 0, pNote->width(), 10000), Qt::TextWordWrap,
                                                                pNote->text());
        EXPECT_LE(needed.height(), pNote->height());
        for (QWidget *pControl : std::initializer_list<QWidget *>{dialog.GetReasonEdit(), dialog.GetRequestButton(),
                                                                  dialog.GetForceButton(), dialog.GetGoOnButton()}) {
            // With word 22 set the force button is hidden, and the place of a hidden control says
            // nothing about the layout.
            if (pControl->isHidden())
                continue;
            EXPECT_TRUE(dialog.rect().contains(pControl->geometry()));
            EXPECT_GE(pControl->y(), pNote->geometry().bottom());
        }
        EXPECT_TRUE(dialog.rect().contains(pNote->geometry()));
    }
}

TEST_F(ExitRequest, EnterNeverPressesForceExit)
{
    CExitRequestDlg dialog(app);
    dialog.show();
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter would click the
    // one that has the focus. Each button gets both Return and the keypad's Enter, which are
    // separate key codes in Qt.
    for (QPushButton *pButton : { dialog.GetForceButton(), dialog.GetGoOnButton(), dialog.GetRequestButton() }) {
        pButton->setFocus();
        QTest::keyClick(pButton, Qt::Key_Return);
        QTest::keyClick(pButton, Qt::Key_Enter);
    }
    // A plain reject() also leaves the result at 0, so only the visibility check after this one
    // proves that no key closed the dialog.
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_TRUE(dialog.isVisible());
}

// Return in the reason box does what the request button beside it does:
// the request goes out with the reason and the dialog ends as "继续游戏"
// would; with no request left it does nothing.
TEST_F(ExitRequest, ReturnInTheReasonSendsTheRequestWhileOneIsLeft)
{
    // The request is looked for at the server further down, so the program must be connected and
    // seated before the dialog opens.
    StartAndEnter();
    CExitRequestDlg dialog(app);
    dialog.show();
    TypeText(dialog.GetReasonEdit(), Q(u8"有事"));
    QTest::keyClick(dialog.GetReasonEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), IDCANCEL);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(app.GetExitRequests().Get(kOwnChair), 1);
    // The dialog is finished before the server has the message, so the arrival is waited for
    // instead of being checked at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return HasRequest(400006); }, kBoundMs));

    // The first dialog used one request and this uses the second, so the next dialog opens with
    // none left.
    app.GetExitRequests().Add(kOwnChair);
    CExitRequestDlg spent(app);
    spent.show();
    TypeText(spent.GetReasonEdit(), Q(u8"有事"));
    QTest::keyClick(spent.GetReasonEdit(), Qt::Key_Return);
    EXPECT_EQ(spent.result(), 0);
    EXPECT_TRUE(spent.isVisible());
    // The count stands at 2, not 3: Return with nothing left must not even record an attempt.
    EXPECT_EQ(app.GetExitRequests().Get(kOwnChair), 2);
}

TEST_F(ExitRequest, TheReasonHoldsSixtyGbkBytes)
{
    CExitRequestDlg dialog(app);
    QString strReason;
    // The character takes two bytes in GBK, so 30 of them fill the 60 bytes exactly and the 31st
    // would need 62. The limit counts encoded bytes, not characters, and is met here while typing.
    for (int i = 0; i < 31; ++i)
        strReason += QChar(0x4E2D);
    TypeText(dialog.GetReasonEdit(), strReason);
    EXPECT_EQ(dialog.GetReasonEdit()->text().size(), 30);
}

TEST_F(ExitRequest, ARequestGoesOutCountsWritesTheChatLineAndEndsTheDialog)
{
    StartAndEnter();
    CExitRequestDlg dialog(app);
    TypeText(dialog.GetReasonEdit(), Q(u8"有事"));
    ASSERT_EQ(dialog.GetReasonEdit()->text(), Q(u8"有事"));
    dialog.GetRequestButton()->click();
    // A sent request ends the dialog with the cancel code, since the player stays in the game
    // until it is answered; IDOK is what the force exit returns.
    EXPECT_EQ(dialog.result(), IDCANCEL);
    EXPECT_EQ(app.GetExitRequests().Get(kOwnChair), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return HasRequest(400006); }, kBoundMs));
    // Waiting only proves that a 400006 has arrived at some time. The next check makes sure that
    // the last message, whose body is searched here, is that one.
    std::vector<uint8_t> body = server.GetRequests().back().data;
    ASSERT_EQ(server.GetRequests().back().dwCode, 400006u);

    // "事" ends in a byte of the lead-byte range: the whole character goes out.
    std::string strReason = G(u8"有事");
    // The terminating zero belongs to the needle, so a reason followed by stray bytes would not
    // match.
    strReason.push_back('\0');
    std::vector<uint8_t> needle(strReason.begin(), strReason.end());
    EXPECT_NE(std::search(body.begin(), body.end(), needle.begin(), needle.end()), body.end());
    const auto &lines = Frame()->GetChatView()->GetLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), " <c=2906200>me" + G(u8"请求退出") + " \r\n");
    // A new dialog starts from the count kept in the app, so closing and reopening does not give
    // the used request back.
    CExitRequestDlg again(app);
    EXPECT_EQ(again.GetRequestButton()->text(), Q(u8"请求退出(1)"));
}

TEST_F(ExitRequest, EnterMovesTheFocusToTheChatUnlessTheSmallChatStands)
{
    StartAndEnter();
    // The pointer is used only until the small chat is switched on, because from then on the frame
    // has no chat view to give.
    CGameChatViewvok *pChat = Frame()->GetChatView();
    Frame()->GetTableView()->setFocus();
    QTest::keyClick(Frame()->GetTableView(), Qt::Key_Return);
    EXPECT_EQ(Frame()->focusWidget(), pChat->GetInputBox());
    app.SetSmallChat(true);
    EXPECT_EQ(Frame()->GetChatView(), nullptr);
    Frame()->GetTableView()->setFocus();
    QTest::keyClick(Frame()->GetTableView(), Qt::Key_Return);
    // With no chat view to go to, Enter has to leave the focus where it was.
    EXPECT_EQ(Frame()->focusWidget(), Frame()->GetTableView());
}

// GetSettings() answers with what was set until accept() copies the boxes. A box ticked before
// reject() therefore leaves no trace, and the caller can read the settings after either ending.
TEST(SettingsDialog, OkTakesTheBoxesAndTurnsTheDialectOffCancelKeepsAll)
{
    GameSettings given { 0, 1, 1, 1 };  // silence, reject, quick catch, dialect
    {
        CSettingsDlg dialog;
        dialog.SetSettings(given);
        EXPECT_TRUE(dialog.GetQuickCatchBox()->isChecked());
        EXPECT_TRUE(dialog.GetRejectBox()->isChecked());
        EXPECT_FALSE(dialog.GetSilenceBox()->isChecked());
        // The dialect box is hidden although the given settings have the dialect on, so the player
        // cannot see or change that value here.
        EXPECT_TRUE(dialog.GetDialectBox()->isHidden());
        dialog.GetSilenceBox()->setChecked(true);
        dialog.reject();
        EXPECT_EQ(dialog.GetSettings().nSilence, 0);
        EXPECT_EQ(dialog.GetSettings().nFangyan, 1);
    }
    CSettingsDlg dialog;
    dialog.SetSettings(given);
    dialog.GetSilenceBox()->setChecked(true);
    dialog.GetQuickCatchBox()->setChecked(false);
    dialog.accept();
    const GameSettings &taken = dialog.GetSettings();
    EXPECT_EQ(taken.nSilence, 1);
    EXPECT_EQ(taken.nRejectKanPaiAsk, 1);
    EXPECT_EQ(taken.nQuickCatch, 0);
    // Accepting clears the dialect even though nobody touched its box, while cancelling above left
    // it at 1.
    EXPECT_EQ(taken.nFangyan, 0);
}

// The settings dialog and the modal count-down box open where the exit
// request does: centred over the main window, not where the dialog's own
// guess at a frame puts them.
TEST_F(ExitRequest, SettingsAndTheCountDownBoxOpenCentredOverTheMainWindow)
{
    QWidget main;
    main.setGeometry(60, 40, 700, 500);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    CSettingsDlg settings(&main);
    CTimedMsgBox box(&main);
    box.SetText(G(u8"确实要退出吗？"));
    // Each entry shows its own dialog and returns it, so the same position checks serve both. The
    // entries capture by reference and must not outlive the two dialogs.
    const std::pair<const char *, std::function<QWidget *()>> dialogs[] = {
        {"settings", [&] { settings.show(); return &settings; }},
        {"count-down box", [&] { box.ShowForTest(); return &box; }},
    };
    for (const auto &[pszName, showDialog] : dialogs) {
        SCOPED_TRACE(pszName);
        QWidget *pDialog = showDialog();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pDialog));
        const QPoint centre = pDialog->frameGeometry().center(), mainCentre = main.frameGeometry().center();
        EXPECT_LE(std::abs(centre.x() - mainCentre.x()), 1) << "at " << pDialog->x() << "," << pDialog->y();
        EXPECT_LE(std::abs(centre.y() - mainCentre.y()), 1) << "at " << pDialog->x() << "," << pDialog->y();
        // The first dialog is taken away before the next one opens, so only one is on the screen
        // at a time.
        pDialog->hide();
    }
}

TEST_F(ExitRequest, ConfirmedSettingsReachTheIniAtExit)
{
    std::string strIni = exeDir.GetPath() + "Ruvo.ini";
    platform::WritePrivateProfileString("GAMESET", "fangyan", "1", strIni);
    app.ReadSettings();
    EXPECT_TRUE(app.IsDialectVoice());
    // ShowSettingsDialog() does not return until its dialog is closed, so the accept has to be
    // queued beforehand. The timer fires inside the dialog's own event loop and finds it among the
    // top-level widgets, as the app hands out no pointer to it.
    QTimer::singleShot(0, [] {
        for (QWidget *pWidget : QApplication::topLevelWidgets()) {
            if (auto *pDialog = dynamic_cast<CSettingsDlg *>(pWidget); pDialog != nullptr && pDialog->isVisible())
                pDialog->accept();
        }
    });
    app.ShowSettingsDialog();
    EXPECT_FALSE(app.IsDialectVoice());
    // Accepting changes only the running program's settings at first; this call is what the test
    // relies on to have them in the file.
    app.ExitInstance();
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(platform::GetPrivateProfileInt("GAMESET", "fangyan", -1, strIni), 0);
}

}  // namespace
}  // namespace startup_testing

namespace startup_testing {
namespace {

using SkinChange = StartupFixture;

// A menu command is the first skin's number plus the index in the scanned list. Choosing another
// skin only starts a timer, and the change happens when that timer fires.
TEST_F(SkinChange, TheSameSkinDoesNothingAnotherIsAppliedByTimerFourTheWebEntryOpensThePage)
{
    for (const char *pszSkin : { "a", "b" }) {
        std::filesystem::create_directories(exeDir.GetPath() + "skins/" + pszSkin);
        std::ofstream(exeDir.GetPath() + "skins/" + pszSkin + "/skin.ini") << "[SKIN]\n";
    }
    StartAndEnter();
    CSkinManager *pSkins = app.GetSkinManager();
    pSkins->ScanSkins();
    ASSERT_EQ(pSkins->GetSkinCount(), 2);
    pSkins->SetSkinPath(pSkins->GetSkinPathAt(0));
    // Both skins are picked by index, so the test does not depend on the order in which the scan
    // finds the folders.
    const std::string strOther = pSkins->GetSkinPathAt(1);

    // Offset 0 is the skin already in use, so no timer may start.
    Frame()->OnSkinCommand(CGameFrameWnd::kFirstSkinCommand);
    EXPECT_FALSE(timers.IsTimerRunning(Frame()->GetHandle(), CGameFrameWnd::kTimerApplySkin));
    Frame()->OnSkinCommand(CGameFrameWnd::kFirstSkinCommand + 1);
    EXPECT_TRUE(timers.IsTimerRunning(Frame()->GetHandle(), CGameFrameWnd::kTimerApplySkin));
    timers.Advance(10);
    // The timer has to stop after one firing, or the skin would be applied again and again.
    EXPECT_FALSE(timers.IsTimerRunning(Frame()->GetHandle(), CGameFrameWnd::kTimerApplySkin));
    EXPECT_TRUE(pSkins->IsCurrentSkin(strOther));
    // The dialog held by the communication thread keeps its own copy of the skin path, which must
    // follow the change as well.
    EXPECT_EQ(app.GetCommThread()->GetDialog()->GetSkinPath(), strOther);

    Frame()->OnSkinCommand(CGameFrameWnd::kSkinWebCommand);
    EXPECT_EQ(app.vecOpened, std::vector<std::string> { app.GetSkinWebPath() });
    EXPECT_TRUE(pSkins->IsCurrentSkin(strOther));
}

}  // namespace
}  // namespace startup_testing
