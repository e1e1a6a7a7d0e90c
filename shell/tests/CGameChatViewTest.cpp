/*
 * Drives the real chat pane against a fake host and a manual clock, and compares the lines it
 * produces, the text it displays and what it sends. Events go in as push payloads, user records or
 * window messages; the pane looks names up in the host, and finished lines arrive as
 * WM_GAME_CHATTEXT, where a recording subclass copies them before the normal handling. Outgoing
 * text passes a shared two-second guard on its way to the host's sent list. Later cases cover
 * layout, the face picker, history files and notice links.
 */
#include "shell/CGameChatViewvok.h"

#include "controls/CImageButton.h"
#include "net/CMainNotifyHandler.h"
#include "net/testing/FakeNotifyApp.h"
#include "net/testing/FakeNotifyFrame.h"
#include "platform/GbkText.h"
#include "platform/qt/SystemColors.h"
#include "platform/testing/TempDir.h"
#include "tools/hall-standin/HallStandinFiles.h"
#include "shell/HallLayouts.h"
#include "shell/ShellMessages.h"
#include "shell/testing/FakeGameChatHost.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

using platform::Gbk;

// The pane with every chat line it is sent kept as it came.
class RecordingChatView : public CGameChatViewvok {
public:
    std::vector<std::string> lines;

    platform::LRESULT OnMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                                std::unique_ptr<platform::MessagePayload> payload) override
    {
        // The text is copied before the payload moves on, since after the std::move this override
        // no longer owns it.
        if (message == WM_GAME_CHATTEXT) {
            if (auto *pText = dynamic_cast<platform::ValuePayload<std::string> *>(payload.get()))
                lines.push_back(pText->value);
        }
        return CGameChatViewvok::OnMessage(message, wParam, lParam, std::move(payload));
    }
};

// A push payload: 32-bit words, and a text at a byte offset, with or
// without its NUL.
std::vector<uint8_t> MakePayload(std::vector<std::pair<size_t, int32_t>> words, size_t nTextOffset = 0,
                                 const std::string &strText = {}, bool bTerminate = true, size_t nMinSize = 0)
{
    // The buffer grows to the largest of three needs: the requested minimum, the text with its
    // optional NUL, and the end of the highest word. Words 0 and 4 without text give 4 * 4 + 4 =
    // 20 bytes, so a row leaves out a field by leaving out its word.
    size_t nSize = std::max(nMinSize, nTextOffset + strText.size() + (bTerminate ? 1 : 0));
    for (auto &[nIndex, nValue] : words)
        nSize = std::max(nSize, nIndex * 4 + 4);
    std::vector<uint8_t> bytes(nSize, 0);
    for (auto &[nIndex, nValue] : words)
        std::memcpy(&bytes[nIndex * 4], &nValue, 4);
    std::memcpy(bytes.data() + nTextOffset, strText.data(), strText.size());
    return bytes;
}

// The table number is zero-based: with 4 here the pane's lines name table 5.
UserRecord MakeRecord(int32_t nUserId, int32_t nTableNo)
{
    UserRecord record {};
    record.nUserId = nUserId;
    record.nServerWord3 = nTableNo;  // word 35
    return record;
}

// Users 101 (the player) and 102 are known to the host; ids such as 7 and 999 are left out so that
// rows can test failed lookups. Only 102's display name differs from the plain name, which shows
// which of the two a line uses.
class ChatViewTest : public ::testing::Test {
protected:
    ChatViewTest()
    {
        host.names = {{101, Gbk(u8"甲")}, {102, Gbk(u8"乙")}};
        host.displayNames = {{101, Gbk(u8"甲")}, {102, Gbk(u8"乙[小乙]")}};
        host.nMyUserId = 101;
        host.nTableNo = 4;
        host.strRoomName = Gbk(u8"新手房");
        host.strAreaName = Gbk(u8"南区");
        // The pane gets plain pointers to the host and the clock. Both are declared before view,
        // so they are destroyed after it and stay valid for the pane's whole life.
        view.SetChatHost(&host);
        view.SetClock(&clock);
    }

    void Type(const std::string &strUtf8) { view.GetInputBox()->setEditText(QString::fromStdString(strUtf8)); }
    std::string InputText() const { return view.GetInputBox()->currentText().toStdString(); }

    FakeGameChatHost host;
    // Starting at 1000, below the guard's 2000 ms, makes the first send of a test prove that a
    // last-send time of 0 does not count as a recent send.
    platform::ManualClock clock {1000};
    RecordingChatView view;
};

// Unknown users are not handled alike: chat text or server words from one are dropped, while a
// call keeps its line with an empty name. Server type 2 is passed on unchanged, type 8 gets a
// speaker prefix but no added line end, and type 5 gives no line.
TEST_F(ChatViewTest, LinesOfTableEvents)
{
    struct Row {
        const char *name;
        std::function<void()> act;
        std::vector<std::string> expected;
    };
    // Chat text starts at byte 48 after the speaker in word 0; server text starts at byte 36 with
    // its type in word 2. The short payloads stop just before a needed field: 47 bytes for a text
    // at 48, 16 bytes for a word 4 that ends at byte 20, 20 bytes for a word 5 that ends at 24.
    // They must yield no line.
    const std::vector<Row> rows = {
        {"onlooker enters", [&] { UserRecord record = MakeRecord(102, 0); view.OnLookerEnter(record); },
         {Gbk(u8" <c=2906200>乙进入旁观 \r\n")}},
        {"onlooker leaves", [&] { UserRecord record = MakeRecord(102, 0); view.OnLookerLeave(record); },
         {Gbk(u8" <c=2906200>乙退出旁观 \r\n")}},
        {"chat text", [&] { view.OnChatText(MakePayload({{0, 102}}, 48, "hi<z=3>")); },
         {Gbk(u8" 乙说：<c=8421440>hi<z=3>\r\n")}},
        {"chat text without its NUL ends with the payload",
         [&] { view.OnChatText(MakePayload({{0, 102}}, 48, "abc", false)); },
         {Gbk(u8" 乙说：<c=8421440>abc\r\n")}},
        {"chat text of an unknown speaker", [&] { view.OnChatText(MakePayload({{0, 999}}, 48, "x")); }, {}},
        {"chat payload shorter than its text offset", [&] { view.OnChatText(MakePayload({{0, 102}}, 0, "", false, 47)); },
         {}},
        {"server text as it is", [&] { view.OnServerMessage(MakePayload({{0, 0}, {2, 2}}, 36, "notice\r\n")); },
         {"notice\r\n"}},
        {"server words of the own user, no line end",
         [&] { view.OnServerMessage(MakePayload({{0, 101}, {2, 8}}, 36, "hey")); }, {Gbk(u8" 我说：hey")}},
        {"server words of another", [&] { view.OnServerMessage(MakePayload({{0, 102}, {2, 8}}, 36, "yo")); },
         {Gbk(u8" 乙说：yo")}},
        {"server words of an unknown user", [&] { view.OnServerMessage(MakePayload({{0, 7}, {2, 8}}, 36, "yo")); },
         {}},
        {"server message of another type", [&] { view.OnServerMessage(MakePayload({{0, 102}, {2, 5}}, 36, "x")); },
         {}},
        {"call", [&] { view.OnCallPlayer(MakePayload({{0, 101}, {4, 102}})); },
         {Gbk(u8" 甲呼叫 <c=32768>乙\r\n")}},
        {"call from an unknown user keeps an empty name", [&] { view.OnCallPlayer(MakePayload({{0, 7}, {4, 102}})); },
         {Gbk(u8" 呼叫 <c=32768>乙\r\n")}},
        {"call payload without the called user", [&] { view.OnCallPlayer(MakePayload({{0, 101}, {3, 0}})); }, {}},
        {"player enters", [&] { UserRecord record = MakeRecord(102, 4); view.OnPlayerEnter(record); },
         {Gbk(u8" <c=255>乙进入第5桌 \r\n")}},
        {"player leaves", [&] { UserRecord record = MakeRecord(102, 4); view.OnPlayerLeave(record); },
         {Gbk(u8" <c=255>乙离开第5桌 \r\n")}},
        {"random seat", [&] { view.OnRandomSeat(); }, {Gbk(u8" <c=255>您已经被随机分配到第5桌\r\n")}},
        {"game started", [&] { view.AddGameStartedLine(MakePayload({{0, 102}})); },
         {Gbk(u8"<c=8421504> 乙[小乙] 已经开始\r\n")}},
        {"look-on allowed", [&] { view.AddLookOnPermissionLine(MakePayload({{0, 101}, {4, 102}, {5, 1}})); },
         {Gbk(u8" <c=2906200>甲允许乙看牌 \r\n")}},
        {"look-on refused", [&] { view.AddLookOnPermissionLine(MakePayload({{0, 101}, {4, 102}, {5, 0}})); },
         {Gbk(u8" <c=2906200>甲禁止乙看牌 \r\n")}},
        {"look-on payload without its permission",
         [&] { view.AddLookOnPermissionLine(MakePayload({{0, 101}, {4, 102}})); }, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        view.lines.clear();
        row.act();
        EXPECT_EQ(view.lines, row.expected);
    }
}

// Names and room names come from the hall and the server. Whatever markup
// they hold, the chat shows them as every other pane does, in the colour
// and weight of the line they stand in; the line's own markup still works.
TEST_F(ChatViewTest, NamesAndRoomsWithMarkupReadAsTheyAre)
{
    // The names hold angle brackets, a face tag and a link tag. A link tag taken as markup would
    // vanish from the shown text and turn the name into an anchor; the checks below look for both.
    const std::string strMarked = "<b>B</b>";
    host.names[102] = strMarked;
    host.displayNames[102] = strMarked + "[<z=1>]";
    host.names[103] = "<e=l,l=http://x/>a";
    host.strRoomName = strMarked;
    host.strAreaName = Gbk(u8"<c=255>南区");
    struct Row {
        const char *name;
        std::function<void()> act;
        std::u8string_view shown;
        // The name's text in the line and the colour it must have there
        // (-1: the display's default, where the line has no tag before it).
        std::u8string_view nameShown;
        int64_t nColour;
        bool bBold;
    };
    // The room name is the same marked text, so the welcome row finds it first as the room. Its
    // colour and bold weight come from the tag the pane itself puts before the room name
    // (c=10715996, e=b), while the colour tag inside the area name must appear as text.
    const std::vector<Row> rows = {
        {"onlooker enters", [&] { view.OnLookerEnter(MakeRecord(102, 0)); }, u8" <b>B</b>进入旁观 \n",
         u8"<b>B</b>", 2906200, false},
        {"chat text", [&] { view.OnChatText(MakePayload({{0, 102}}, 48, "hi")); }, u8" <b>B</b>说：hi\n",
         u8"<b>B</b>", -1, false},
        {"server words", [&] { view.OnServerMessage(MakePayload({{0, 102}, {2, 8}}, 36, "yo\r\n")); },
         u8" <b>B</b>说：yo\n", u8"<b>B</b>", -1, false},
        {"call", [&] { view.OnCallPlayer(MakePayload({{0, 103}, {4, 102}})); },
         u8" <e=l,l=http://x/>a呼叫 <b>B</b>\n", u8"<b>B</b>", 32768, false},
        {"player enters", [&] { UserRecord record = MakeRecord(102, 4); view.OnPlayerEnter(record); },
         u8" <b>B</b>进入第5桌 \n", u8"<b>B</b>", 255, false},
        {"game started", [&] { view.AddGameStartedLine(MakePayload({{0, 102}})); },
         u8" <b>B</b>[<z=1>] 已经开始\n", u8"<b>B</b>[<z=1>]", 8421504, false},
        {"look-on allowed", [&] { view.AddLookOnPermissionLine(MakePayload({{0, 103}, {4, 102}, {5, 1}})); },
         u8" <e=l,l=http://x/>a允许<b>B</b>看牌 \n", u8"<e=l,l=http://x/>a", 2906200, false},
        {"welcome", [&] { platform::SendMessage(view.GetHandle(), WM_GAME_START, 0, 0); },
         u8" 欢迎来到<b>B</b>\n 您的位置：<c=255>南区 第5桌\n", u8"<b>B</b>", 10715996, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        platform::SendMessage(view.GetHandle(), WM_GAME_CHATCLEAR, 0, 0);
        row.act();
        const QString shown = view.GetChatText()->toPlainText();
        EXPECT_EQ(shown, QString::fromUtf8(row.shown.data(), qsizetype(row.shown.size())));
        const QString name = QString::fromUtf8(row.nameShown.data(), qsizetype(row.nameShown.size()));
        const qsizetype nAt = shown.indexOf(name);
        ASSERT_GE(nAt, 0);
        for (qsizetype n = nAt; n < nAt + name.size(); ++n) {
            QTextCursor cursor(view.GetChatText()->document());
            // QTextCursor::charFormat describes the character before the cursor, so position n + 1
            // gives the format of character n. Checking one character at a time catches a format
            // that changes partway through the name.
            cursor.setPosition(int(n + 1));
            const QTextCharFormat format = cursor.charFormat();
            if (row.nColour >= 0)
                EXPECT_EQ(format.foreground().color(), platform::ColorrefToQColor(platform::COLORREF(row.nColour)))
                    << n;
            EXPECT_EQ(format.fontWeight() == QFont::Bold, row.bBold) << n;
            EXPECT_FALSE(format.isAnchor()) << n;
        }
    }
}

// The notification layers' frame, with the real pane as its chat.
class PaneFrame : public FakeNotifyFrame {
public:
    PaneFrame(NotifyCallLog &log, IGameChatView &chat) : FakeNotifyFrame(log), m_chat(chat) {}
    IGameChatView *GetChatView() override { return &m_chat; }

private:
    IGameChatView &m_chat;
};

TEST_F(ChatViewTest, PushesReachThePaneThroughTheNotificationLayers)
{
    NotifyCallLog log;
    FakeNotifyApp app(log);
    PaneFrame frame(log, view);
    app.m_pFrame = &frame;
    CMainNotifyHandler handler(app);

    // A chat push whose text fills the payload without its NUL.
    std::vector<uint8_t> payload = MakePayload({{0, 102}}, 48, std::string(80, 'w'), false);
    // The payload is 48 + 80 = 128 bytes with no NUL. One of the field's 80 bytes goes to the
    // terminator, so 79 letters arrive, and the line end is still added after them.
    handler.Dispatch(201210, payload);
    // The layers hand on the text within its 80-byte field, terminated.
    EXPECT_EQ(view.lines, std::vector<std::string>{Gbk(u8" 乙说：<c=8421440>") + std::string(79, 'w') + "\r\n"});
}

TEST_F(ChatViewTest, RuleTextsAndTheStartMessage)
{
    host.strHandResult = "<c=255>result\r\n";
    host.strRoundSummary = "summary\r\n";
    view.AddHandResultLine();
    view.AddRoundSummaryLine();
    EXPECT_EQ(view.lines, (std::vector<std::string>{"<c=255>result\r\n", "summary\r\n"}));

    view.lines.clear();
    platform::SendMessage(view.GetHandle(), WM_GAME_CHATCLEAR, 0, 0);
    host.bHandRunning = true;
    host.strExtraText = "extra\r\n";
    // isVisibleTo asks whether the box would show if the pane did. isVisible would be false in
    // both checks, because this test does not show the pane itself.
    EXPECT_FALSE(view.GetInputBox()->isVisibleTo(&view));
    platform::SendMessage(view.GetHandle(), WM_GAME_START, 0, 0);
    EXPECT_TRUE(view.GetInputBox()->isVisibleTo(&view));
    EXPECT_EQ(view.lines, (std::vector<std::string>{
                              Gbk(u8" 欢迎来到<s=180,c=10715996,e=b>新手房\r\n<> 您的位置：南区 第5桌\r\n"),
                              "extra\r\n", "summary\r\n"}));
    EXPECT_EQ(host.nNoticeDownloads, 1);
    EXPECT_EQ(view.GetChatText()->toPlainText(),
              QString::fromUtf8(u8" 欢迎来到新手房\n 您的位置：南区 第5桌\nextra\nsummary\n"));
}

TEST_F(ChatViewTest, EnterSendsTheInputOnceTheGuardHasRun)
{
    Type("hello");
    QTest::keyClick(view.GetInputBox()->lineEdit(), Qt::Key_Return);
    // The fake records the message number before the text: 201211 for typed input, where the pane
    // adds no line of its own, and 201210 for sends the pane echoes itself.
    EXPECT_EQ(host.sent, std::vector<std::string>{"201211:hello"});
    EXPECT_TRUE(view.lines.empty());  // the server's push echoes it
    EXPECT_EQ(InputText(), "");
    ASSERT_EQ(view.GetInputBox()->count(), 1);
    EXPECT_EQ(view.GetInputBox()->itemText(0), "hello");

    // The send at tick 1000 blocks further ones until 2000 ms have passed. At 1999 ms both tries
    // are refused, and they do not restart the wait, since 1 ms more is enough.
    clock.Advance(1999);
    Type("again");
    view.SendInput();
    view.SendFace(3);  // the guard is shared with faces
    EXPECT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(InputText(), "again");  // a refused text stays

    clock.Advance(1);
    view.SendInput();
    EXPECT_EQ(host.sent.back(), "201211:again");
    EXPECT_EQ(InputText(), "");

    view.SendInput();  // nothing typed
    EXPECT_EQ(host.sent.size(), 2u);
}

TEST_F(ChatViewTest, GuardAcrossTheWrapOfTheTickCount)
{
    // The first send is 0x100 ms before the wrap, so the counter later reads 1000, below the
    // stored time. An unsigned 32-bit difference still gives 256 + 1000 = 1256 ms, and another 744
    // makes the required 2000.
    clock.Set(0xFFFFFF00u);
    Type("a");
    view.SendInput();
    clock.Advance(0x100 + 1000);  // wrapped: 1256 ms later
    Type("b");
    view.SendInput();
    EXPECT_EQ(host.sent.size(), 1u);
    clock.Advance(744);
    view.SendInput();
    EXPECT_EQ(host.sent.size(), 2u);
}

TEST_F(ChatViewTest, DebugCommandsReachTheEngineAndAreNotSent)
{
    host.handledCommands = {"/showfps"};
    Type("/showfps");
    view.SendInput();
    EXPECT_EQ(host.debugCommands, std::vector<std::string>{"/showfps"});
    EXPECT_TRUE(host.sent.empty());
    EXPECT_EQ(InputText(), "");
    EXPECT_EQ(view.GetLastSendTime(), 0u);  // the guard is not armed

    // Sent at the same tick as the command, so an armed guard would refuse it.
    Type("hi");
    view.SendInput();
    EXPECT_EQ(host.sent, std::vector<std::string>{"201211:hi"});
}

TEST_F(ChatViewTest, InputIsCutToWholeCharacters)
{
    // The limit is 61 bytes of GBK, not 61 characters. 31 characters of two bytes make 62, and a
    // cut at 61 would split the last one, so the send stops at 30 characters, 60 bytes.
    std::string strAscii(70, 'x');
    Type(strAscii);
    view.SendInput();
    EXPECT_EQ(host.sent.back(), "201211:" + std::string(61, 'x'));

    clock.Advance(2000);
    std::string strWide;
    for (int i = 0; i < 31; ++i)
        strWide += "\xE5\xAD\x97";  // U+5B57 in UTF-8
    Type(strWide);  // 62 GBK bytes
    view.SendInput();
    std::string strExpected;
    for (int i = 0; i < 30; ++i)
        strExpected += Gbk(u8"字");
    EXPECT_EQ(host.sent.back(), "201211:" + strExpected);  // 60 bytes, not half a character
}

// Typed key by key, as a player does: the box takes what one send carries
// (61 GBK bytes, whole characters only) and refuses the rest, so the line
// sent is the whole line shown.
TEST_F(ChatViewTest, TypingStopsAtWhatASendCarries)
{
    struct Row {
        const char *pszName;
        QString typed;
        std::string strKept;  // GBK
    };
    std::string strThirty;
    for (int i = 0; i < 30; ++i)
        strThirty += Gbk(u8"字");
    // Each row meets the limit in a different way. After 60 letters one byte is left, too little
    // for a two-byte character, so 60 stay; after 30 Chinese characters the same single byte takes
    // the 'a', and the 'b' is refused.
    const Row rows[] = {
        {"300 letters", QString(300, QChar('x')), std::string(61, 'x')},
        {"61 letters exactly", QString(61, QChar('y')), std::string(61, 'y')},
        {"31 Chinese characters", QString(31, QChar(0x5B57)), strThirty},
        {"a Chinese character over the 61st byte", QString(60, QChar('z')) + QChar(0x5B57), std::string(60, 'z')},
        {"a letter after 30 Chinese characters", QString(30, QChar(0x5B57)) + "ab", strThirty + "a"},
    };
    QLineEdit *pEdit = view.GetInputBox()->lineEdit();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pszName);
        clock.Advance(2000);
        view.GetInputBox()->clearEditText();
        for (QChar ch : row.typed) {
            // Key code 0 is enough because the line edit inserts the event's text; this way a
            // Chinese character can be typed without an input method.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(pEdit, &press);
        }
        EXPECT_EQ(platform::Utf8ToGbk(InputText()), row.strKept);
        QTest::keyClick(pEdit, Qt::Key_Return);
        EXPECT_EQ(host.sent.back(), "201211:" + row.strKept);
        EXPECT_EQ(InputText(), "");
    }
}

TEST_F(ChatViewTest, EchoedTextFacesAndTheInputMessage)
{
    Type("hi");
    view.SendInputWithEcho();
    EXPECT_EQ(host.sent, std::vector<std::string>{"201210:hi"});
    EXPECT_EQ(view.lines, std::vector<std::string>{Gbk(u8" 我说：<c=8421440>hi<>\r\n")});

    clock.Advance(2000);
    view.lines.clear();
    Type("kept");
    platform::SendMessage(view.GetHandle(), WM_GAME_FACESELECTED, 12, 0);
    EXPECT_EQ(host.sent.back(), "201210:<><z=12>");
    EXPECT_EQ(view.lines, std::vector<std::string>{Gbk(u8" 我说：<><z=12>\r\n")});
    EXPECT_EQ(InputText(), "kept");  // a face leaves the input alone

    platform::SendMessage(view.GetHandle(), WM_GAME_CHATINPUT, 0, 0,
                          std::make_unique<platform::ValuePayload<std::string>>(Gbk(u8"乙")));
    EXPECT_EQ(InputText(), std::string(reinterpret_cast<const char *>(u8"乙")));

    platform::SendMessage(view.GetHandle(), WM_GAME_CHATCLEAR, 0, 0);
    EXPECT_TRUE(view.GetChatText()->toPlainText().isEmpty());
}

TEST_F(ChatViewTest, LayoutWithAndWithoutTheFaceButton)
{
    view.resize(200, 300);
    view.show();
    // The box's height depends on the widget style, so the expected rectangles are worked out from
    // it. The button is an h by h square in the lower right corner and the box takes the other 200
    // - h pixels; hiding the button gives the box all 200.
    const int h = view.GetInputBox()->height();
    ASSERT_GT(h, 0);
    EXPECT_EQ(view.GetChatText()->geometry(), QRect(0, 0, 200, 300 - h));
    EXPECT_EQ(view.GetInputBox()->geometry(), QRect(0, 300 - h, 200 - h, h));
    EXPECT_EQ(view.GetFaceButton()->geometry(), QRect(200 - h, 300 - h, h, h));

    view.ShowFaceButton(false);
    EXPECT_EQ(view.GetInputBox()->geometry(), QRect(0, 300 - h, 200, h));
    EXPECT_EQ(view.GetFaceButton()->geometry().size(), QSize(0, 0));
    EXPECT_EQ(view.GetFaceButton()->geometry().topLeft(), QPoint(200, 300));
}

TEST_F(ChatViewTest, FaceButtonOpensThePickerAboveIt)
{
    platform::testing::TempDir hall;
    std::filesystem::create_directories(hall.GetPath() + "Share/Image/face");
    std::vector<uint8_t> bmp = MakeBmp(20, 20, 0xFFFFFF, 0xFF0000);
    hall.Write("Share/Image/face/4.bmp", std::string_view(reinterpret_cast<const char *>(bmp.data()), bmp.size()));
    host.strHallRoot = hall.GetPath();
    // The fixture handed over the host before its hall root was set, so it is handed over again
    // with the root in place.
    view.SetChatHost(&host);
    view.resize(300, 200);
    view.show();

    QTest::mouseClick(view.GetFaceButton(), Qt::LeftButton);
    CFacePicker *pPicker = view.GetFacePicker();
    ASSERT_TRUE(pPicker->isVisible());
    EXPECT_EQ(pPicker->GetFaceCount(), 1);
    QPoint corner = view.GetFaceButton()->mapToGlobal(QPoint(view.GetFaceButton()->width(), 0));
    EXPECT_EQ(pPicker->geometry(), QRect(corner.x() - 240, corner.y() - 24, 240, 24));

    QTest::mouseClick(pPicker->GetButton(0), Qt::LeftButton);
    EXPECT_FALSE(pPicker->isVisible());
    // The first button sends 4, not 0: the face number comes from the file name 4.bmp, not from
    // the button's position.
    EXPECT_EQ(host.sent, std::vector<std::string>{"201210:<><z=4>"});
    EXPECT_EQ(view.lines, std::vector<std::string>{Gbk(u8" 我说：<><z=4>\r\n")});
}

TEST_F(ChatViewTest, InputHistoryFromAFile)
{
    platform::testing::TempDir dir;
    Type("typing");
    std::string strPath = dir.Write("history.txt", "  first  \r\n" + Gbk(u8"第二") + "\nlast");
    EXPECT_TRUE(view.LoadInputHistory(strPath));
    QComboBox *pInput = view.GetInputBox();
    ASSERT_EQ(pInput->count(), 3);
    EXPECT_EQ(pInput->itemText(0), "first");
    EXPECT_EQ(pInput->itemText(1), QString::fromUtf8(u8"第二"));
    EXPECT_EQ(pInput->itemText(2), "last");
    // Qt makes the first item put into an empty combo box the current one, which would place its
    // text in the edit field. Loading a history has to leave what the player was typing.
    EXPECT_EQ(InputText(), "typing");
    EXPECT_FALSE(view.LoadInputHistory(dir.GetPath() + "missing.txt"));
    EXPECT_EQ(pInput->count(), 3);
}

// A history line keeps what a send of it would send: blanks trimmed, then cut
// to the input's 61 bytes at a whole character; the rest of a long line adds
// no entry of its own. A file adds at most kMaxHistoryLines lines and is read
// no further than that many lines of the read buffer's length.
TEST_F(ChatViewTest, InputHistoryKeepsWhatTheInputBoxSends)
{
    const std::string a61(61, 'a');
    const std::string zhong = Gbk(u8"中");
    std::string many;
    for (int i = 0; i < 150; ++i)
        many += "line" + std::to_string(i) + "\n";
    std::vector<std::string> first100;
    for (int i = 0; i < 100; ++i)
        first100.push_back("line" + std::to_string(i));
    struct Row {
        const char *name;
        std::string file;
        std::vector<std::string> expected;  // GBK
    };
    // The 2000-letter line has an end, so it gives its first 61 bytes and reading goes on with the
    // next line. The unbroken 200 * 1024 = 204800 bytes reach the read limit before a line end and
    // add no entry, though the load still reports success.
    const Row rows[] = {
        {"61 bytes stay whole", a61 + "\n", {a61}},
        {"62 bytes are cut to 61", a61 + "b\n", {a61}},
        {"a character across the limit goes whole", std::string(60, 'a') + zhong + "\n", {std::string(60, 'a')}},
        {"blanks are trimmed before the cut", "   " + a61 + "   \r\n", {a61}},
        {"the rest of a long line is no entry", std::string(2000, 'x') + "\nnext", {std::string(61, 'x'), "next"}},
        {"empty lines are entries", "\n\r\n", {"", ""}},
        {"the first hundred lines", many, first100},
        {"one endless line adds nothing", std::string(200 * 1024, 'y'), {}},
    };
    platform::testing::TempDir dir;
    QComboBox *pInput = view.GetInputBox();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        pInput->clear();
        ASSERT_TRUE(view.LoadInputHistory(dir.Write("history.txt", row.file)));
        std::vector<std::string> items;
        for (int i = 0; i < pInput->count(); ++i)
            items.push_back(platform::Utf8ToGbk(pInput->itemText(i).toStdString()));
        EXPECT_EQ(items, row.expected);
    }
}

// Presses the left button on the first character of the document whose text
// is strUtf8.
void ClickText(CChatRichEdit &edit, const QString &text)
{
    // The caret is set after the first character, so the centre of its rectangle lies between the
    // first two. cursorRect is in viewport coordinates, hence the click on the viewport. A failed
    // ASSERT leaves only this helper, not the calling test.
    int nAt = edit.toPlainText().indexOf(text);
    ASSERT_GE(nAt, 0);
    QTextCursor cursor(edit.document());
    cursor.setPosition(nAt + 1);
    QPoint point = edit.cursorRect(cursor).center();
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, {}, point);
}

TEST_F(ChatViewTest, NoticeLinksOpenTheirTargetsThroughTheOpener)
{
    view.resize(400, 300);
    view.show();
    // AppendNotice has links on while it writes and off again when it returns, so the line added
    // afterwards gives no working link. Turning links off does not disable those already written.
    view.AppendNotice("<e=lp,l= http://target.example/a ,c=255>open me<> and www.example.cn\r\n");
    view.AddLine("<e=l,l=http://late/>late link\r\n");
    EXPECT_EQ(view.GetChatText()->GetMaxTextSize(), 300);
    EXPECT_FALSE(view.GetChatText()->GetLinksEnabled());

    ClickText(*view.GetChatText(), "open me");
    ClickText(*view.GetChatText(), "www.example.cn");
    ClickText(*view.GetChatText(), "late link");  // written while links were off
    ASSERT_EQ(host.opened.size(), 2u);
    // The blanks around the target are trimmed. The flag is true for the link written with e=lp
    // and false for the bare address found in the text.
    EXPECT_EQ(host.opened[0], std::make_pair(std::string("http://target.example/a"), true));
    EXPECT_EQ(host.opened[1], std::make_pair(std::string("www.example.cn"), false));
}

}  // namespace
