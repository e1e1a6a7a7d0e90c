/*
 * Turns table events, server pushes and the player's own words into lines of GBK markup, and sends
 * typed text and faces through the host. Event handlers build a line and pass it to AddLine, which
 * sends it to the pane's own window; OnMessage takes it there and appends it to the display.
 * Chosen faces and pressed links come in through OnMessage too. Typed text and faces share one
 * time stamp, so a send of one kind also holds back the other. Sending needs a host from
 * SetChatHost, and the input box stays hidden until WM_GAME_START.
 */
#include "shell/CGameChatView.h"

#include "controls/CImageButton.h"
#include "net/CWaitCursor.h"
#include "net/GamePushReader.h"
#include "platform/ChatText.h"
#include "platform/SpanReader.h"
#include "platform/GbkText.h"
#include "platform/qt/WidgetFonts.h"
#include "shell/GbkLengthValidator.h"
#include "shell/HallLayouts.h"
#include "shell/IGameChatHost.h"
#include "shell/ShellMessages.h"
#include "shell/ShellText.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <cstring>
#include <fstream>

namespace {

using platform::Gbk;

constexpr platform::COLORREF kLookerColor = 2906200;
constexpr platform::COLORREF kSpeakerColor = 8421440;
constexpr platform::COLORREF kCallColor = 32768;
constexpr platform::COLORREF kTableColor = 255;
constexpr platform::COLORREF kWelcomeColor = 10715996;
// Server message types: 2 a text shown as it is, 8 a player's words.
constexpr int32_t kServerTextAsIs = 2;
constexpr int32_t kServerPlayerWords = 8;
// Byte offsets of the texts in pushes 201210 and 211200.
using GamePush::kChatTextOffset;
constexpr size_t kServerTextOffset = 36;
constexpr int kDropHeight = 200;
// A history line as a 1024-byte read buffer takes it.
constexpr size_t kHistoryLineBytes = 1023;

// The most bytes of the history file read: its most lines at their longest.
constexpr size_t kHistoryFileBudget = CGameChatView::kMaxHistoryLines * (kHistoryLineBytes + 1);

// The lines of the input history file, without their line ends. Of a longer
// line only its first kHistoryLineBytes are kept and the rest is skipped, not
// read as lines of their own. Reading stops after kHistoryFileBudget bytes,
// dropping a line that the budget cuts, so a file of one endless line ends too.
class HistoryReader {
public:
    explicit HistoryReader(std::streambuf &file) : m_file(file) {}

    // False at the end of the file or of the budget.
    bool Next(std::string &strLine)
    {
        strLine.clear();
        // Tells the end of the file from an empty line: "a" and a line feed give one line and then
        // false, while a last line without a line feed still counts.
        bool bAny = false;
        for (;;) {
            // Peeks without taking the byte, and comes before the budget test, so a last line that
            // ends exactly at the budget is still given.
            if (Traits::eq_int_type(m_file.sgetc(), Traits::eof()))
                return bAny && TrimLineEnd(strLine);
            if (m_nBudget == 0)
                return false;
            --m_nBudget;
            bAny = true;
            const char ch = Traits::to_char_type(m_file.sbumpc());
            if (ch == '\n')
                return TrimLineEnd(strLine);
            if (strLine.size() < kHistoryLineBytes)
                strLine.push_back(ch);
        }
    }

private:
    using Traits = std::char_traits<char>;

    static bool TrimLineEnd(std::string &strLine)
    {
        while (!strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        return true;
    }

    std::streambuf &m_file;
    // 100 lines of 1024 bytes make 102400 bytes for the whole file, counted down across calls and
    // not per line.
    size_t m_nBudget = kHistoryFileBudget;
};

std::string ColorTag(platform::COLORREF crColor)
{
    return "<c=" + std::to_string(crColor) + ">";
}

// The real clock when a test gave none.
}  // namespace

namespace chat_payload {

bool ReadWord(std::span<const uint8_t> payload, size_t nIndex, int32_t &nValue)
{
    platform::SpanReader reader(payload);
    // The index is widened before it is multiplied, so a large one can't wrap round. Word 4 skips
    // 16 bytes and needs a payload of at least 20.
    reader.ReadBytes(uint64_t(nIndex) * 4);
    // Written even when the payload was too short, so callers must go by the return value.
    nValue = static_cast<int32_t>(reader.ReadU32());
    return reader.IsValid();
}

std::string ReadText(std::span<const uint8_t> payload, size_t nOffset)
{
    platform::SpanReader reader(payload);
    reader.ReadBytes(nOffset);
    std::span<const uint8_t> text = reader.ReadRest();
    // Text without a NUL runs to the end of the payload. memchr is not called for an empty rest,
    // whose pointer may be null.
    const void *pNul = text.empty() ? nullptr : std::memchr(text.data(), 0, text.size());
    size_t nLength = pNul ? static_cast<size_t>(static_cast<const uint8_t *>(pNul) - text.data()) : text.size();
    return std::string(reinterpret_cast<const char *>(text.data()), nLength);
}

}  // namespace chat_payload

CGameChatView::CGameChatView(QWidget *pParent)
    : CGameFormView(pParent), m_pChatText(new CChatRichEdit(this)), m_pFacePicker(new CFacePicker(this)),
      m_pClock(&platform::GetRealClock())
{
    // The font comes first because CreateInputBox uses it. The child widgets made here take the
    // pane as parent, and Qt deletes them with it.
    CreateInputFont();
    CreateFaceButton();
    CreateInputBox();
    m_pFacePicker->SetOwner(GetHandle());
    m_pChatText->setReadOnly(true);
    m_pChatText->SetMaxTextSize(kNormalTextSize);
    m_pChatText->CreateChatFont();
    m_pChatText->SetLinksEnabled(false);
    m_pInput->setFont(m_inputFont);
    m_pInput->setFocus();
    m_pFaceButton->setFont(m_inputFont);
    QObject::connect(m_pChatText, &CChatRichEdit::LinkPressed, this, [this](const QByteArray &text) {
        platform::SendMessage(GetHandle(), WM_GAME_CHATLINK, 0, 0,
                              std::make_unique<platform::ValuePayload<std::string>>(text.toStdString()));
    });
}

CGameChatView::~CGameChatView() = default;

void CGameChatView::SetChatHost(IGameChatHost *pHost)
{
    m_pHost = pHost;
    // A null host leaves the former face folder in place. Nothing is put between root and folder
    // name, so the root must end with its own separator.
    if (m_pHost != nullptr)
        SetFaceFolder(m_pHost->GetHallRootDir() + "Share/Image/face/");
}

void CGameChatView::SetClock(const platform::IClock *pClock)
{
    m_pClock = pClock ? pClock : &platform::GetRealClock();
}

void CGameChatView::CreateInputFont()
{
    m_inputFont = platform::CreateFontIndirect(platform::GetDefaultGuiLogFont());
}

void CGameChatView::CreateInputBox()
{
    m_pInput = new QComboBox(this);
    m_pInput->setEditable(true);
    // Enter must not add the text by itself: FinishSend adds it once it has been sent, and debug
    // commands stay out of the list.
    m_pInput->setInsertPolicy(QComboBox::NoInsert);
    // A send carries kInputBytes: what would not go out is refused as it is
    // typed, never dropped silently when the line is sent.
    m_pInput->setValidator(new GbkLengthValidator(kInputBytes, m_pInput));
    m_pInput->setFont(m_inputFont);
    m_pInput->view()->setMaximumHeight(kDropHeight);
    m_pInput->resize(m_pInput->width(), m_pInput->sizeHint().height());
    m_pInput->hide();
    QObject::connect(m_pInput->lineEdit(), &QLineEdit::returnPressed, this, [this] { SendInput(); });
}

void CGameChatView::CreateFaceButton()
{
    m_pFaceButton = new CImageButton(this);
    QObject::connect(m_pFaceButton, &CImageButton::clicked, this, [this] { OnFaceButton(); });
}

std::string CGameChatView::ReadInput() const
{
    std::string strText = platform::Utf8ToGbk(m_pInput->currentText().toStdString());
    // The limit counts GBK bytes, not characters: of 31 two-byte characters only 30 stay, 60
    // bytes, because the last would end at byte 62.
    strText.resize(platform::GbkCutLength(strText, kInputBytes));
    return strText;
}

bool CGameChatView::IsSendGuarded() const
{
    // 0 stands for no send yet. After a send at tick 5000 the guard holds up to 6999 and opens at
    // 7000.
    return m_dwLastSendTime != 0 && m_pClock->GetTickCount() - m_dwLastSendTime < kSendGuardMs;
}

void CGameChatView::AddHistoryItem(const std::string &strText)
{
    AddHistoryItems({QString::fromStdString(platform::GbkToUtf8(strText))});
}

void CGameChatView::AddHistoryItems(const QStringList &items)
{
    if (items.isEmpty())
        return;
    // Adding to the list leaves the edit field as it was; a combo box would
    // otherwise select its first item.
    QString edit = m_pInput->currentText();
    m_pInput->addItems(items);
    m_pInput->setCurrentIndex(-1);
    m_pInput->setEditText(edit);
}

void CGameChatView::FinishSend(const std::string &strText)
{
    // Cleared first: AddHistoryItem saves and restores the field, so it then puts back an empty
    // one.
    m_pInput->clearEditText();
    AddHistoryItem(strText);
    m_dwLastSendTime = m_pClock->GetTickCount();
}

void CGameChatView::SendInputWithEcho()
{
    std::string strText = ReadInput();
    if (strText.empty() || IsSendGuarded() || m_pHost == nullptr)
        return;
    m_pHost->SendChatText(strText);
    // SendChatText is followed by a local line; SendInput, which uses Send201211, adds none. The
    // text goes in unescaped, so its markup takes effect here.
    AddLine(Gbk(u8" 我说：") + ColorTag(kSpeakerColor) + strText + "<>\r\n");
    FinishSend(strText);
}

void CGameChatView::SendInput()
{
    std::string strText = ReadInput();
    if (strText.empty() || m_pHost == nullptr)
        return;
    // The engine's debug commands are typed here too; they never reach the
    // table and leave the send guard alone.
    if (m_pHost->OnDebugCommand(strText) == 1) {
        m_pInput->clearEditText();
        return;
    }
    // Tested only after the debug commands, which therefore work within the two seconds too.
    if (IsSendGuarded())
        return;
    m_pHost->Send201211(strText);
    FinishSend(strText);
}

void CGameChatView::SendFace(int nFace)
{
    if (IsSendGuarded() || m_pHost == nullptr)
        return;
    // The face goes out as markup text through the ordinary chat request. It starts the guard but
    // adds nothing to the history and leaves half-typed input alone.
    std::string strText = "<><z=" + std::to_string(nFace) + ">";
    m_pHost->SendChatText(strText);
    AddLine(Gbk(u8" 我说：") + strText + "\r\n");
    m_dwLastSendTime = m_pClock->GetTickCount();
}

void CGameChatView::AppendNotice(const std::string &strText)
{
    // The larger limit and the links have to hold while the line is being appended, so this
    // depends on AddLine finishing the append before it returns. Afterwards both go back to the
    // values set in the constructor.
    SetMaxTextSize(kNoticeTextSize);
    EnableLinks(true);
    AddLine(strText);
    EnableLinks(false);
    SetMaxTextSize(kNormalTextSize);
}

void CGameChatView::AddLine(const std::string &strMarkup)
{
    platform::SendMessage(GetHandle(), WM_GAME_CHATTEXT, 0, 0,
                          std::make_unique<platform::ValuePayload<std::string>>(strMarkup));
}

std::string CGameChatView::GetChatName(int32_t nUserId) const
{
    // Escaping keeps markup in a name from changing the line. The result is empty without a host,
    // which OnChatText takes as a reason to drop the line.
    return m_pHost ? platform::EscapeChatText(m_pHost->GetUserName(nUserId)) : std::string();
}

void CGameChatView::OnLookerEnter(const UserRecord &record)
{
    AddLine(" " + ColorTag(kLookerColor) + GetChatName(record.nUserId) + Gbk(u8"进入旁观 \r\n"));
}

void CGameChatView::OnLookerLeave(UserRecord &record)
{
    AddLine(" " + ColorTag(kLookerColor) + GetChatName(record.nUserId) + Gbk(u8"退出旁观 \r\n"));
}

void CGameChatView::OnChatText(Payload payload)
{
    int32_t nUserId = 0;
    if (!chat_payload::ReadWord(payload, 0, nUserId) || payload.size() < kChatTextOffset)
        return;
    std::string strName = GetChatName(nUserId);
    if (strName.empty())
        return;
    AddLine(" " + strName + Gbk(u8"说：") + ColorTag(kSpeakerColor) +
            chat_payload::ReadText(payload, kChatTextOffset) + "\r\n");
}

void CGameChatView::OnServerMessage(Payload payload)
{
    int32_t nUserId = 0;
    int32_t nType = 0;
    // Word 2 is bytes 8 to 11. The text starts at byte 36, so a shorter payload is dropped
    // whatever its type.
    if (!chat_payload::ReadWord(payload, 0, nUserId) || !chat_payload::ReadWord(payload, 2, nType) ||
        payload.size() < kServerTextOffset)
        return;
    std::string strText = chat_payload::ReadText(payload, kServerTextOffset);
    if (nType == kServerTextAsIs) {
        AddLine(strText);
        return;
    }
    if (nType != kServerPlayerWords || m_pHost == nullptr)
        return;
    // The player's own id needs no name lookup, so this line appears even when the name is empty.
    std::string strName = nUserId == m_pHost->GetMyUserId() ? Gbk(u8"我") : GetChatName(nUserId);
    // No line end: the server's text brings its own when it wants one.
    if (!strName.empty())
        AddLine(" " + strName + Gbk(u8"说：") + strText);
}

void CGameChatView::OnCallPlayer(Payload payload)
{
    int32_t nCaller = 0;
    int32_t nCalled = 0;
    if (!chat_payload::ReadWord(payload, 0, nCaller) || !chat_payload::ReadWord(payload, 4, nCalled))
        return;
    AddLine(" " + GetChatName(nCaller) + Gbk(u8"呼叫 ") + ColorTag(kCallColor) + GetChatName(nCalled) + "\r\n");
}

// Tables count from 0 in the record and from 1 on the screen: 0 is shown as 1. The sum is made in
// 64 bits, so the largest 32-bit number doesn't overflow.
void CGameChatView::AddTableLine(const UserRecord &record, const char8_t *pszVerb)
{
    // Word 35 of the record is the table number.
    AddLine(" " + ColorTag(kTableColor) + GetChatName(record.nUserId) + Gbk(pszVerb) +
            std::to_string(int64_t(record.nServerWord3) + 1) + Gbk(u8"桌 \r\n"));
}

void CGameChatView::OnPlayerEnter(UserRecord &record)
{
    AddTableLine(record, u8"进入第");
}

void CGameChatView::OnPlayerLeave(UserRecord &record)
{
    AddTableLine(record, u8"离开第");
}

void CGameChatView::OnRandomSeat()
{
    if (m_pHost == nullptr)
        return;
    AddLine(" <c=255>" + Gbk(u8"您已经被随机分配到第") + std::to_string(int64_t(m_pHost->GetTableNo()) + 1) +
            Gbk(u8"桌\r\n"));
}

void CGameChatView::SetMaxTextSize(int nSize)
{
    m_pChatText->SetMaxTextSize(nSize);
}

void CGameChatView::SetFaceButtonIcon(const QImage &icon)
{
    m_pFaceButton->SetIcons(icon, CImageButton::RestIcon::None);
}

void CGameChatView::SetFaceFolder(const std::string &strFolder)
{
    m_pFacePicker->SetFolder(strFolder);
    m_pChatText->SetFaceFolder(strFolder);
}

bool CGameChatView::LoadInputHistory(const std::string &strPath)
{
    std::ifstream file(strPath, std::ios::binary);
    if (!file)
        return false;
    HistoryReader reader(*file.rdbuf());
    QStringList lines;
    std::string strLine;
    // The count is tested first, so nothing is read beyond the hundredth line. Empty lines count
    // towards it and become empty entries.
    while (lines.size() < qsizetype(kMaxHistoryLines) && reader.Next(strLine)) {
        TrimSpaces(strLine);
        // The entry is there to be sent again, and a send takes no more
        // than this of the input: cutting keeps what would go out.
        strLine.resize(platform::GbkCutLength(strLine, kInputBytes));
        lines.push_back(QString::fromStdString(platform::GbkToUtf8(strLine)));
    }
    AddHistoryItems(lines);
    return true;
}

void CGameChatView::EnableLinks(bool bEnable)
{
    m_pChatText->SetLinksEnabled(bEnable);
    m_pChatText->SetAutoUrlDetect(bEnable);
}

void CGameChatView::ShowFaceButton(bool bShow)
{
    m_bFaceButtonShown = bShow;
    LayoutControls(GetClientWidth(), GetClientHeight());
}

void CGameChatView::OnLayout()
{
    LayoutControls(GetClientWidth(), GetClientHeight());
}

void CGameChatView::LayoutControls(int cx, int cy)
{
    if (cx == 0 || cy == 0)
        return;
    int h = m_pInput->height();
    if (h == 0)
        h = kDefaultInputHeight;
    // In a pane of 400 by 300 with h 24 the display gets 400 by 276, the input 376 by 24 below it,
    // and the face button a 24 by 24 square at x 376.
    m_pChatText->setGeometry(0, 0, cx, cy - h);
    if (m_bFaceButtonShown) {
        m_pInput->setGeometry(0, cy - h, cx - h, h);
        m_pFaceButton->setGeometry(cx - h, cy - h, h, h);
    } else {
        m_pInput->setGeometry(0, cy - h, cx, h);
        // The button isn't hidden but shrunk to nothing at the pane's lower right corner.
        m_pFaceButton->setGeometry(cx, cy, 0, 0);
    }
}

void CGameChatView::OnFaceButton()
{
    if (!m_pFacePicker->IsCreated()) {
        CWaitCursor wait;
        m_pFacePicker->Create();
    }
    int nWidth = 0;
    int nHeight = 0;
    m_pFacePicker->GetSize(nWidth, nHeight);
    QPoint topRight = m_pFaceButton->mapToGlobal(QPoint(m_pFaceButton->width(), 0));
    // The picker's lower right corner meets the button's upper right one: a 300 by 200 picker for
    // a corner at (900, 700) goes to (600, 500).
    m_pFacePicker->setGeometry(topRight.x() - nWidth, topRight.y() - nHeight, nWidth, nHeight);
    m_pFacePicker->show();
}

void CGameChatView::OpenLink(const std::string &strLinkText)
{
    if (m_pHost == nullptr)
        return;
    bool bSign = false;
    std::string strTarget = m_pChatText->FindLinkTarget(strLinkText, bSign);
    // Link text for which the display gives no target is taken as the address itself.
    if (strTarget.empty())
        strTarget = strLinkText;
    TrimSpaces(strTarget);
    CWaitCursor wait;
    m_pHost->OpenUrl(strTarget, bSign);
}

void CGameChatView::OnGameStart()
{
    m_pInput->show();
    if (m_pHost == nullptr)
        return;
    AddLine(Gbk(u8" 欢迎来到<s=180,c=") + std::to_string(kWelcomeColor) + ",e=b>" +
            platform::EscapeChatText(m_pHost->GetRoomName()) + Gbk(u8"\r\n<> 您的位置：") +
            platform::EscapeChatText(m_pHost->GetAreaName()) + Gbk(u8" 第") +
            std::to_string(int64_t(m_pHost->GetTableNo()) + 1) + Gbk(u8"桌\r\n"));
    m_pHost->StartNoticeDownload();
}

void CGameChatView::SetChatBackground(const QColor &color)
{
    // Works on a copy of the display's palette, so its other colours stay; Base is the role Qt
    // fills a text field with.
    QPalette palette = m_pChatText->palette();
    palette.setColor(QPalette::Base, color);
    m_pChatText->setPalette(palette);
}

void CGameChatView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}

platform::LRESULT CGameChatView::OnMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                                           std::unique_ptr<platform::MessagePayload> payload)
{
    // Borrowed from the payload, so it must not be used once the payload is moved on in the
    // default case. A missing payload or one of another type gives null, and the text messages
    // then do nothing.
    auto *pText = dynamic_cast<platform::ValuePayload<std::string> *>(payload.get());
    switch (message) {
    case WM_GAME_START:
        OnGameStart();
        return 0;
    case WM_GAME_CHATCLEAR:
        m_pChatText->ClearText();
        return 0;
    case WM_GAME_CHATTEXT:
        if (pText != nullptr)
            m_pChatText->AppendMarkup(pText->value);
        return 0;
    case WM_GAME_CHATINPUT:
        if (pText != nullptr)
            m_pInput->setEditText(
                QString::fromStdString(platform::GbkToUtf8(platform::GbkTruncate(pText->value, kInputBytes))));
        return 0;
    case WM_GAME_FACESELECTED:
        SendFace(static_cast<int>(wParam));
        return 0;
    case WM_GAME_CHATLINK:
        if (pText != nullptr)
            OpenLink(pText->value);
        return 0;
    default:
        return CGameFormView::OnMessage(message, wParam, lParam, std::move(payload));
    }
}
