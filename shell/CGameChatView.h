#pragma once
// The chat pane of the main window, generic layer: the chat display, the
// input box with its history and the face button with its picker; the lines
// of table events, and sending text and faces.
//
// Payloads of pushes come with their length and are read only within it: a
// text in a payload ends at its first NUL or at the end of the payload. A
// payload too short for the words a line needs gives no line. Every line is
// sent to the pane itself as WM_GAME_CHATTEXT, as other parts of the program
// add theirs. The mahjong layer writes the lines of the mahjong pushes, so
// only the last layers are complete. Names and room names come from the hall
// and the server: they go into the lines escaped, so they read as in every
// other pane; a player's chat text and the server's notices stay markup.
// UI thread only.
#include "net/IGameChatView.h"
#include "platform/TickClock.h"
#include "shell/CChatRichEdit.h"
#include "shell/CFacePicker.h"
#include "shell/CGameFormView.h"

#include <QFont>
#include <QStringList>
#include <cstdint>
#include <span>
#include <string>

class CImageButton;
class IGameChatHost;
class QComboBox;
struct UserRecord;

class CGameChatView : public CGameFormView, public IGameChatView {
public:
    // The input as the system's 62-character read gives it.
    static constexpr size_t kInputBytes = 61;
    // The most lines a history file adds. The list itself has no limit (every
    // send adds its text), but the drop-down shows some ten rows: a hundred
    // earlier lines are more than a player scrolls through, and a larger
    // file is no history the program wrote.
    static constexpr size_t kMaxHistoryLines = 100;
    // Texts and faces go out at most once in this many milliseconds.
    static constexpr uint32_t kSendGuardMs = 2000;
    static constexpr int kDefaultInputHeight = 20;
    static constexpr int kNormalTextSize = 300;
    static constexpr int kNoticeTextSize = 3000;

    explicit CGameChatView(QWidget *pParent = nullptr);
    ~CGameChatView() override;

    // The host is not owned and must outlive the pane; null drops every
    // line that needs it and sends nothing. Setting it gives the picker and
    // the display the hall's face folder.
    void SetChatHost(IGameChatHost *pHost);
    IGameChatHost *GetChatHost() const { return m_pHost; }
    // The clock of the send guard; not owned. The real tick count by default.
    void SetClock(const platform::IClock *pClock);

    virtual void SendInputWithEcho();
    virtual void SendInput();
    virtual void SendFace(int nFace);
    virtual void AppendNotice(const std::string &strText);
    virtual void OnLookerEnter(const UserRecord &record);
    void OnLookerLeave(UserRecord &record) override;
    void OnChatText(Payload payload) override;
    void OnServerMessage(Payload payload) override;
    void OnCallPlayer(Payload payload) override;
    void OnPlayerEnter(UserRecord &record) override;
    void OnPlayerLeave(UserRecord &record) override;
    void OnRandomSeat() override;
    virtual void SetMaxTextSize(int nSize);
    virtual void SetFaceButtonIcon(const QImage &icon);
    virtual void SetFaceFolder(const std::string &strFolder);
    // Adds the file's lines to the input list: blanks trimmed, each cut to
    // what the input box sends (whole characters), at most kMaxHistoryLines.
    // False when the file cannot be read.
    virtual bool LoadInputHistory(const std::string &strPath);
    virtual void EnableLinks(bool bEnable);
    virtual void ShowFaceButton(bool bShow);

    platform::LRESULT OnMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                                std::unique_ptr<platform::MessagePayload> payload) override;

    CChatRichEdit *GetChatText() const { return m_pChatText; }
    QComboBox *GetInputBox() const { return m_pInput; }
    CImageButton *GetFaceButton() const { return m_pFaceButton; }
    CFacePicker *GetFacePicker() const { return m_pFacePicker; }
    uint32_t GetLastSendTime() const { return m_dwLastSendTime; }

    // The face button's command: the picker above the button.
    void OnFaceButton();
    // Sends one markup line to the pane itself.
    void AddLine(const std::string &strMarkup);

protected:
    virtual void OnGameStart();
    void OnLayout() override;
    void LayoutControls(int cx, int cy);
    void SetChatBackground(const QColor &color);
    void paintEvent(QPaintEvent *pEvent) override;

    IGameChatHost *m_pHost = nullptr;

private:
    void CreateInputFont();
    void CreateInputBox();
    void CreateFaceButton();
    // The input cut to whole characters; empty when there is nothing to send.
    std::string ReadInput() const;
    bool IsSendGuarded() const;
    void FinishSend(const std::string &strText);
    void AddHistoryItem(const std::string &strText);
    void AddHistoryItems(const QStringList &items);
    void OpenLink(const std::string &strLinkText);
    // The user's name as text of a chat line: shown as it is, whatever
    // markup it holds, in the format of the tag before it.
    std::string GetChatName(int32_t nUserId) const;
    void AddTableLine(const UserRecord &record, const char8_t *pszVerb);

    uint32_t m_dwLastSendTime = 0;
    bool m_bFaceButtonShown = true;
    CChatRichEdit *m_pChatText;
    QComboBox *m_pInput = nullptr;
    CImageButton *m_pFaceButton = nullptr;
    CFacePicker *m_pFacePicker;
    QFont m_inputFont;
    const platform::IClock *m_pClock;
};

// Reading a push payload within its length.
namespace chat_payload {
// Word nIndex (32-bit, little-endian); false when the payload ends first.
bool ReadWord(std::span<const uint8_t> payload, size_t nIndex, int32_t &nValue);
// The bytes from nOffset to the first NUL or the end; empty past the end.
std::string ReadText(std::span<const uint8_t> payload, size_t nOffset);
}  // namespace chat_payload
