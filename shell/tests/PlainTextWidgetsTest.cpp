// Every widget that shows a text the server or the hall fills shows it as
// written: markup stays letters, and a picture it names is never opened.
// Each text goes into each widget, the widget is shown and painted, and an
// inotify watch on the named picture file records whether anything opened
// it.
#include "shell/CExitAnswerPopup.h"
#include "shell/CGameApp.h"
#include "shell/CGamePlayerView.h"
#include "shell/CLookOnRequestPopup.h"
#include "shell/CPlayerDetailsDlg.h"
#include "shell/CRequesterPopup.h"
#include "shell/CSettlementDlg.h"
#include "shell/CTimedLinkMsgBox.h"
#include "shell/ShellMessages.h"
#include "shell/testing/FakePaneAppHost.h"
#include "shell/testing/FakeSettlementGame.h"
#include "shell/testing/TestGameApp.h"

#include "controls/CColumnListCtrl.h"
#include "controls/CHyperLinkStatic.h"
#include "controls/CImageButton.h"
#include "controls/ControlText.h"
#include "mahjong/rules/CMainGameRule.h"
#include "mahjong/rules/testing/FakeRuleHost.h"
#include "platform/GbkText.h"
#include "platform/qt/TimerService.h"
#include "platform/qt/testing/FakeTimerService.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

using platform::Gbk;

// Records every open of one file, by any code of the process.
class OpenWatch {
public:
    // Non-blocking, so that TakeOpened can empty the queue without waiting for an event. The
    // descriptor is declared before the watch and therefore set first, as the watch needs it.
    explicit OpenWatch(const std::string &strPath)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
          m_wd(m_fd >= 0 ? inotify_add_watch(m_fd, strPath.c_str(), IN_OPEN | IN_ACCESS) : -1)
    {
    }
    ~OpenWatch()
    {
        // Closing the descriptor also removes its watch.
        if (m_fd >= 0)
            close(m_fd);
    }
    // Without a watch no open would ever be seen and the test would pass for nothing, so SetUp
    // insists on this.
    bool IsWatching() const { return m_wd >= 0; }
    // Whether the file was opened or read since the last call.
    bool TakeOpened()
    {
        alignas(inotify_event) char buffer[4096];
        bool bOpened = false;
        // Reads until the queue is empty, so an open caused by one widget is not charged to the
        // next. What the events say does not matter, only that some arrived.
        while (read(m_fd, buffer, sizeof buffer) > 0)
            bOpened = true;
        return bOpened;
    }

private:
    int m_fd;
    int m_wd;
};

// A text as one widget shows it and as it should read there.
struct Shown {
    // The helpers fill this struct by position, the expected text first and then the label. A
    // pointer left null or a flag left false makes ExpectShownLiterally skip that part.
    QString expected {};
    QLabel *pLabel = nullptr;
    QLineEdit *pEdit = nullptr;
    QWidget *pToolTipOf = nullptr;
    QString messageBoxText {};
    // Starts with a format the check refuses, so a box that was never looked at fails.
    Qt::TextFormat eMessageBoxFormat = Qt::AutoText;
    bool bMessageBox = false;
    QString cellText {};
    bool bCell = false;
};

QString FromGbk(const std::string &strGbk)
{
    return QString::fromStdString(platform::GbkToUtf8(strGbk));
}

// What a zero-padded field of that size keeps of the text.
template <size_t N>
QString AsField(const std::string &strGbk)
{
    // The expected text takes the same way through a field as the real one and is cut where that
    // is cut: the 19 bytes of <img src=/dev/zero> do not fit a field of 16.
    char field[N] {};
    WriteTextField(field, strGbk);
    return FromGbk(ReadTextField(field));
}

// What a tooltip shows: Qt reads it as rich text when it guesses so.
QString ShownToolTip(const QString &tip)
{
    // A tooltip has no text format to ask for, so the outcome of Qt's guess is worked out here. A
    // raw <b>B</b> comes back as "B" and fails, while a tip with its markup escaped comes back
    // with all its letters.
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

void ShowAndPaint(QWidget *pWidget)
{
    pWidget->show();
    // A picture named in rich text may be read only at layout or painting, so both are forced
    // before the file watch is asked.
    QApplication::processEvents();
    (void)pWidget->sizeHint();
    (void)pWidget->grab();
}

void ExpectShownLiterally(const Shown &shown)
{
    if (shown.pLabel != nullptr) {
        // The format is checked as well as the text, since text() returns the markup unchanged
        // even when the label draws it as rich text.
        EXPECT_EQ(shown.pLabel->textFormat(), Qt::PlainText);
        // A label may hold more than the outside text, so containing it is enough.
        EXPECT_TRUE(shown.pLabel->text().contains(shown.expected)) << shown.pLabel->text().toStdString();
    }
    if (shown.pEdit != nullptr)
        EXPECT_EQ(shown.pEdit->text(), shown.expected);
    if (shown.pToolTipOf != nullptr)
        EXPECT_EQ(ShownToolTip(shown.pToolTipOf->toolTip()).toStdString(), shown.expected.toStdString());
    if (shown.bMessageBox) {
        EXPECT_EQ(shown.eMessageBoxFormat, Qt::PlainText);
        EXPECT_EQ(shown.messageBoxText, shown.expected);
    }
    if (shown.bCell)
        EXPECT_EQ(shown.cellText, shown.expected);
}

template <class T>
T *FindTopLevel()
{
    // Returns the first match in Qt's list. The test deletes its widgets after every round, so an
    // earlier box of the same type is not found again.
    for (QWidget *pWidget : QApplication::topLevelWidgets()) {
        if (auto *p = dynamic_cast<T *>(pWidget))
            return p;
    }
    return nullptr;
}

// A hand result that shows chair 0 first, as the settlement test lays it.
std::array<int32_t, CSettlementDlg::kHandResultWords> MakeHandResult()
{
    std::array<int32_t, CSettlementDlg::kHandResultWords> words {};
    words[169] = -1;
    words[170] = -1;
    return words;
}

// Each helper puts one text where the server or the hall would, builds the widget and returns what
// it shows. The returned rows hold raw pointers into widgets kept by m_owned or m_dialogs, so they
// must be checked before those are cleared.
class PlainTextWidgets : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The service is used through a plain pointer to a member of this fixture, so TearDown has
        // to take it back before the fixture goes.
        platform::SetTimerService(&m_timers);
        char szPath[] = "/tmp/mjpXXXXXX";
        // mkstemp writes the final name into the array, which is why it cannot be a string
        // literal.
        const int fd = mkstemp(szPath);
        ASSERT_GE(fd, 0);
        // The file begins like a GIF, so that it passes for a picture at first sight. It is
        // written and closed before the watch starts, so the test's own access is not recorded.
        ASSERT_EQ(write(fd, "GIF89a", 6), 6);
        close(fd);
        m_strPicture = szPath;
        m_pWatch = std::make_unique<OpenWatch>(m_strPicture);
        ASSERT_TRUE(m_pWatch->IsWatching());
        host.nMyUserId = 101;
        host.nMyChair = 0;
        host.pRule = &m_rule;
        std::vector<uint8_t> state(CMainGameRule::kTableStateBodyBytes, 0);
        int32_t nBanker = 1;
        // Puts the int32 at word 11, bytes 44 to 47 of an otherwise zero state; copying bytes
        // avoids any question of alignment.
        std::memcpy(state.data() + 11 * 4, &nBanker, 4);
        m_rule.SetTableState(state);
    }
    void TearDown() override
    {
        platform::SetTimerService(nullptr);
        std::remove(m_strPicture.c_str());
    }

    // Each widget of the table, given a GBK text where the server or the
    // hall would put it; returns what it shows, with the widget shown.
    using Row = std::function<std::vector<Shown>(const std::string &strGbk)>;

    std::vector<Shown> TimedNotice(const std::string &strGbk)
    {
        app.ShowTimedMessage(strGbk, "", "", 10, 0);
        auto *pBox = FindTopLevel<CTimedLinkMsgBox>();
        if (pBox == nullptr)
            return {};
        // From here the box belongs to the fixture and is deleted when m_owned is cleared.
        m_owned.emplace_back(pBox);
        ShowAndPaint(pBox);
        Shown shown {FromGbk(strGbk)};
        for (QLabel *pLabel : pBox->findChildren<QLabel *>()) {
            // Passes over labels of one or two characters; the shortest text used, <b>B</b>, has
            // eight.
            if (pLabel->text().size() > 2)
                shown.pLabel = pLabel;
        }
        return {shown};
    }

    std::vector<Shown> MessageBox(const std::string &strGbk)
    {
        Shown shown {FromGbk(strGbk)};
        shown.bMessageBox = true;
        // Looks once the box's own loop runs, and ends it.
        QTimer look;
        // ShowMessageBox does not return while the box is open, so the look inside is set up
        // beforehand and runs from the box's own event loop. It repeats every 10 ms until a box is
        // active.
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (auto *pBox = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                look.stop();
                (void)pBox->grab();
                // Text and format are copied out because the rows are checked after the call has
                // returned, when the box may be gone.
                shown.messageBoxText = pBox->text();
                shown.eMessageBoxFormat = pBox->textFormat();
                // Ends the box's loop; without it the call below would never return.
                pBox->accept();
            }
        });
        look.start(10);
        app.ShowMessageBox(strGbk);
        return {shown};
    }

    std::vector<Shown> LookOnRequest(const std::string &strGbk)
    {
        // The name goes into the host first, since the pop-up is given only the host, the chair
        // and the user id.
        host.SetLooker(0, 201, strGbk, 0);
        auto *pPopup = new CLookOnRequestPopup(host, 0, 201);
        if (!ShowPopup(pPopup, 160, 80))
            return {};
        return NameLinkRows(strGbk, pPopup->GetNameLink());
    }

    std::vector<Shown> ExitRequest(const std::string &strGbk)
    {
        host.SetSeat(1, 102, strGbk);
        std::vector<uint8_t> reason(64, 0);
        // At most 63 of the 64 bytes are filled, so a zero always ends the reason. The expected
        // text of the edit is cut at the same place.
        std::memcpy(reason.data(), strGbk.data(), std::min<size_t>(strGbk.size(), 63));
        auto *pPopup = new CExitAnswerPopup(host, 0, 102, reason);
        if (!ShowPopup(pPopup, 215, 125))
            return {};
        std::vector<Shown> rows = NameLinkRows(strGbk, pPopup->GetNameLink());
        Shown edit {FromGbk(strGbk.substr(0, 63))};
        edit.pEdit = pPopup->GetReasonEdit();
        rows.push_back(edit);
        return rows;
    }

    // A request pop-up made, kept until the test ends, shown and painted.
    bool ShowPopup(CRequesterPopup *pPopup, int nWidth, int nHeight)
    {
        pPopup->SetSize(nWidth, nHeight);
        if (!pPopup->Create(nullptr))
            return false;
        // Takes ownership only once the window has been created.
        m_owned.emplace_back(pPopup);
        ShowAndPaint(pPopup);
        return true;
    }

    // A name link shows the name, at most a name field's bytes, and its
    // tooltip says it whole.
    static std::vector<Shown> NameLinkRows(const std::string &strGbk, QLabel *pLink)
    {
        // The longest text tried, 29 bytes, fits the 32-byte name field, so the link and its
        // tooltip both have to show it whole.
        Shown name {AsField<32>(strGbk), pLink};
        Shown tip {AsField<32>(strGbk)};
        tip.pToolTipOf = pLink;
        return {name, tip};
    }

    std::vector<Shown> Settlement(const std::string &strGbk)
    {
        // All four seats get the text, so it shows whichever player the dialog puts first.
        for (int c = 0; c < 4; ++c)
            host.SetSeat(c, 100 + c, strGbk);
        auto pDialog = std::make_shared<CSettlementDlg>(m_game, host);
        // The dialog is held here because the returned rows point into its window.
        m_dialogs.push_back(pDialog);
        const auto words = MakeHandResult();
        const std::array<int32_t, 44> seat {};
        pDialog->SetHandResult({reinterpret_cast<const uint8_t *>(words.data()), sizeof words});
        // A seat's result is 44 words of four bytes, hence 176.
        for (size_t c = 0; c < 4; ++c)
            pDialog->SetSeatResult(c, {reinterpret_cast<const uint8_t *>(seat.data()), 176});
        pDialog->Open(nullptr);
        ShowAndPaint(pDialog->GetWindow());
        Shown name {AsField<32>(strGbk), pDialog->GetWindow()->pName};
        Shown cell {AsField<32>(strGbk)};
        cell.bCell = true;
        cell.cellText = FromGbk(pDialog->GetWindow()->pPlayerList->GetItemText(0, 0));
        return {name, cell};
    }

    std::vector<Shown> PlayerDetails(const std::string &strGbk)
    {
        auto *pDialog = new CPlayerDetailsDlg(host, nullptr);
        m_owned.emplace_back(pDialog);
        UserRecord record {};
        record.nUserId = 55;
        WriteTextField(record.szName, strGbk);
        // The nick name field holds 16 bytes, so longer texts are expected back cut.
        WriteTextField(record.szNickName, strGbk);
        // This title and the watched name are not read back below; a picture opened through them
        // would still show in the file watch.
        WriteTextField(record.szLevelTitle, strGbk);
        WriteTextField(record.szWatchedName, strGbk);
        pDialog->SetUser(record);
        ShowAndPaint(pDialog);
        Shown name {AsField<32>(strGbk)};
        name.bCell = true;
        name.cellText = FromGbk(pDialog->GetFieldText(CPlayerDetailsDlg::kName));
        Shown nick {AsField<16>(strGbk)};
        nick.bCell = true;
        nick.cellText = FromGbk(pDialog->GetFieldText(CPlayerDetailsDlg::kNickName));
        return {name, nick};
    }

    std::vector<Shown> PlayerList(const std::string &strGbk)
    {
        // SetSeat returns the host's own record, so the fields set here are in place when the
        // start message below makes the view fill its list.
        UserRecord &seat = host.SetSeat(1, 102, strGbk);
        WriteTextField(seat.szNickName, strGbk);
        WriteTextField(seat.szLevelTitle, strGbk);
        auto *pView = new CGamePlayerView(host);
        m_owned.emplace_back(pView);
        pView->resize(500, 300);
        platform::SendMessage(pView->GetHandle(), WM_GAME_START, 0, 0);
        ShowAndPaint(pView);
        CColumnListCtrl &list = pView->GetList();
        const int nRow = list.FindItemByData(102);
        std::vector<Shown> shown;
        for (int nCol = 0; nCol < list.columnCount(); ++nCol) {
            const QString cell = FromGbk(list.GetItemText(nRow, nCol));
            // Every text tried begins with "<", which tells the cells that show it from the
            // others.
            if (cell.startsWith(u'<')) {
                // A cell that shows the name field's text is expected to be just that; any other
                // must equal the text cut to 16 bytes. For a short one like <b>B</b> the two are
                // the same.
                Shown one {cell == AsField<32>(strGbk) ? AsField<32>(strGbk) : AsField<16>(strGbk)};
                one.bCell = true;
                one.cellText = cell;
                shown.push_back(one);
            }
        }
        return shown;
    }

    std::vector<Shown> ImageButtonTip(const std::string &strGbk)
    {
        auto *pButton = new CImageButton;
        m_owned.emplace_back(pButton);
        pButton->SetTooltipText(strGbk.c_str(), true);
        ShowAndPaint(pButton);
        Shown tip {FromGbk(strGbk)};
        tip.pToolTipOf = pButton;
        return {tip};
    }

    platform::FakeTimerService m_timers;
    std::string m_strPicture;
    std::unique_ptr<OpenWatch> m_pWatch;
    FakeRuleHost m_ruleHost;
    // Built on m_ruleHost, which therefore has to be declared before it.
    CMainGameRule m_rule {m_ruleHost};
    FakePaneAppHost host;
    FakeSettlementGame m_game;
    CTestGameApp app;
    // Declared after the host, the rule and the game, so that on destruction the widgets go before
    // the objects they were given.
    std::vector<std::unique_ptr<QWidget>> m_owned;
    std::vector<std::shared_ptr<CSettlementDlg>> m_dialogs;
};

TEST_F(PlainTextWidgets, EveryOutsideTextIsShownAsWrittenAndOpensNoFile)
{
    const std::vector<std::pair<const char *, Row>> widgets = {
        {"timed notice", [this](const std::string &s) { return TimedNotice(s); }},
        {"message box", [this](const std::string &s) { return MessageBox(s); }},
        {"look-on request", [this](const std::string &s) { return LookOnRequest(s); }},
        {"exit request", [this](const std::string &s) { return ExitRequest(s); }},
        {"settlement", [this](const std::string &s) { return Settlement(s); }},
        {"player details", [this](const std::string &s) { return PlayerDetails(s); }},
        {"player list", [this](const std::string &s) { return PlayerList(s); }},
        {"image button tip", [this](const std::string &s) { return ImageButtonTip(s); }},
    };
    // /dev/zero last: a widget that still guesses rich text fails on the
    // file first and the endless one is never given to it.
    const std::string texts[] = {"<b>B</b>", "<img src=\"" + m_strPicture + "\">", "<img src=" + m_strPicture + ">",
                                 "<img src=/dev/zero>", "<img src=\"/dev/zero\"><b>B</b>"};
    for (const std::string &strText : texts) {
        if (strText.find("/dev/zero") != std::string::npos && HasFailure())
            return;
        for (const auto &[pszWidget, row] : widgets) {
            SCOPED_TRACE(std::string(pszWidget) + " <- " + strText);
            const std::vector<Shown> shown = row(strText);
            // A helper returns no rows when its widget could not be made or showed the text
            // nowhere, and that must not pass as success.
            EXPECT_FALSE(shown.empty());
            for (const Shown &one : shown)
                ExpectShownLiterally(one);
            // Asked after each widget, so a failure names the widget that opened the file and
            // leaves the queue empty for the next.
            EXPECT_FALSE(m_pWatch->TakeOpened()) << m_strPicture << " was opened";
            // Only now are the pointers in the rows no longer needed. Clearing each round also
            // keeps an old timed box from being found in place of the new one.
            m_owned.clear();
            m_dialogs.clear();
        }
    }
}

}  // namespace
