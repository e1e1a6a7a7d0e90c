#pragma once
// The chat display: a read-only text view that appends chat markup at its
// end, with emoticons from the face folder as inline pictures and links that
// remember their targets by their displayed text. Only the owner pane opens
// a link: a press on one emits LinkPressed with its displayed text (GBK).
//
// It lays its lines out as a plain-text view does, line by line: a line that
// comes or goes costs the same however many lines are kept. The rich-text
// layout would place every kept line again each time the oldest one leaves,
// which made a storm of chat at the line cap cost seconds.
//
// UI thread only.
#include "shell/ChatMarkup.h"

#include <QTextCharFormat>
#include <QPlainTextEdit>
#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

class CChatRichEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    // Lines (paragraphs) the display keeps; past this the oldest go, so a
    // long session or a chatty peer cannot grow the document without end.
    static constexpr int kMaxChatLines = 1000;
    // Characters one line holds: the longest text a push carries (2047 bytes)
    // fits whole; a peer that never ends its lines continues on a new one, so
    // the lines' cap bounds the document's size as well as its line count.
    static constexpr int kMaxChatLineChars = 4096;
    // Link texts remembered for the links shown; the oldest go first, with
    // their lines long gone from the display at any rate of chat.
    static constexpr size_t kMaxChatLinks = 4 * kMaxChatLines;

    explicit CChatRichEdit(QWidget *pParent = nullptr);

    void AppendMarkup(std::string_view text);
    void SetMaxTextSize(int32_t nCap) { m_nSizeCap = nCap; }
    // kMaxChatLinks unless a test asks for fewer.
    void SetMaxLinks(size_t nCap) { m_nMaxLinks = std::min(nCap, kMaxChatLinks); }
    int32_t GetMaxTextSize() const { return m_nSizeCap; }
    void SetLinksEnabled(bool bEnabled) { m_bLinksEnabled = bEnabled; }
    bool GetLinksEnabled() const { return m_bLinksEnabled; }
    // While set, addresses in appended text become links of their own text.
    void SetAutoUrlDetect(bool bDetect) { m_bAutoUrlDetect = bDetect; }
    bool GetAutoUrlDetect() const { return m_bAutoUrlDetect; }
    // A file-system folder ending with '/'.
    void SetFaceFolder(const std::string &strFolder) { m_strFaceFolder = strFolder; }
    const std::string &GetFaceFolder() const { return m_strFaceFolder; }
    // "宋体" at 12 pixels, weight 400, for the untagged text.
    void CreateChatFont();
    // The target remembered for a link text; empty, with bSign untouched,
    // when none is.
    std::string FindLinkTarget(const std::string &strLinkText, bool &bSign) const;
    // False when the picture was skipped (no such file, not a bitmap, a path
    // too long).
    bool InsertFace(int32_t nFace);
    void ClearText();

    // The displayed text (GBK) of the link at a point of the viewport; empty
    // where there is none.
    std::string GetLinkTextAt(const QPoint &point) const;

signals:
    void LinkPressed(const QByteArray &gbkText);

protected:
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseReleaseEvent(QMouseEvent *pEvent) override;

private:
    struct LinkRecord {
        std::string strTarget;
        bool bSign = false;
        // The newest link shown with this text; the record goes with it.
        uint64_t nLinkIndex = 0;
    };

    void AppendRun(const ChatRun &run);
    QTextCharFormat MakeRunFormat(const ChatRun &run) const;
    void InsertRunText(const QString &text, const QTextCharFormat &format);
    void InsertDetectedUrls(const QString &text, const QTextCharFormat &format);
    void InsertLinkText(const QString &text, const QTextCharFormat &format, const std::string &strGbkText);
    void RememberLinkText(const std::string &strGbkText);
    void ScrollToEnd();

    int32_t m_nSizeCap = 2000;
    bool m_bLinksEnabled = true;
    bool m_bAutoUrlDetect = false;
    std::string m_strFaceFolder;
    QTextCharFormat m_defaultFormat;
    std::unordered_map<std::string, LinkRecord> m_linkMap;
    // A link's href is its index, counted from m_nFirstLinkIndex for the
    // oldest kept; the entry is its displayed text.
    std::deque<std::string> m_linkTexts;
    uint64_t m_nFirstLinkIndex = 0;
    size_t m_nMaxLinks = kMaxChatLinks;
};
