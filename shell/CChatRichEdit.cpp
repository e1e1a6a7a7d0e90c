/*
 * Turns chat markup into formatted text at the end of a plain-text document. AppendRun puts in a
 * run's picture first, then its text as a link, as text searched for addresses, or as it is; all
 * three ways end in InsertRunText, which keeps the line length. A link carries only a number in
 * its href: m_linkTexts turns that back into the displayed text on a mouse press, and m_linkMap
 * gives the target for the text. RememberLinkText trims both tables together.
 */
#include "shell/CChatRichEdit.h"

#include "platform/GbkText.h"
#include "platform/qt/SystemColors.h"
#include "platform/qt/WidgetFonts.h"
#include "shell/CChatRichEditFaces.h"
#include "shell/ShellPaths.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <cstring>

namespace {

constexpr const char *kLinkScheme = "chatlink:";
// The longest face path formed; a folder from the hall that makes it longer
// skips the picture instead of cutting the name.
constexpr size_t kMaxFacePathBytes = 4096;
// The chat font: "宋体", 12 pixels high.
constexpr int32_t kChatFontHeight = -12;
// Heights are twips; widgets draw at 96 dpi, 15 twips to the pixel.
constexpr int kTwipsPerPixel = 15;

// Rounds to the nearest pixel, with 1 as the least: 187 twips give 194 / 15 = 12, 188 give 195 /
// 15 = 13, and a zero or negative height gives 1.
int TwipsToPixels(int32_t nTwips)
{
    int nPixels = (nTwips + kTwipsPerPixel / 2) / kTwipsPerPixel;
    return nPixels < 1 ? 1 : nPixels;
}

// Rich text paragraphs end with "\r\n" or a lone '\r'; the document's with '\n'.
QString ToDisplayText(std::string_view gbk)
{
    QString text = QString::fromStdString(platform::GbkToUtf8(gbk));
    // The pair has to go first; replacing the lone '\r' before it would turn each "\r\n" into two
    // line ends.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar('\r'), QChar('\n'));
    return text;
}

const QRegularExpression &UrlPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("(?:https?://|ftp://|mailto:|www\\.)[^\\s<>\"]+"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

}  // namespace

CChatRichEdit::CChatRichEdit(QWidget *pParent) : QPlainTextEdit(pParent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    document()->setMaximumBlockCount(kMaxChatLines);
    document()->documentLayout()->registerHandler(QTextFormat::ImageObject, new CChatRichEditFaces(this));
    m_defaultFormat.setForeground(QColor(Qt::black));
}

void CChatRichEdit::CreateChatFont()
{
    platform::LogFont logFont;
    logFont.lfHeight = kChatFontHeight;
    logFont.lfWeight = 400;
    logFont.lfFaceName = GetChatDefaultFace();
    QFont font = platform::CreateFontIndirect(logFont);
    setFont(font);
    document()->setDefaultFont(font);
    // MakeRunFormat starts from this format, so it needs the font as well as the widget and the
    // document.
    m_defaultFormat.setFont(font, QTextCharFormat::FontPropertiesAll);
}

void CChatRichEdit::AppendMarkup(std::string_view text)
{
    ChatMarkupOptions options;
    options.nSizeCap = m_nSizeCap;
    options.bLinksEnabled = m_bLinksEnabled;
    for (const ChatRun &run : ParseChatMarkup(text, options))
        AppendRun(run);
    ScrollToEnd();
}

void CChatRichEdit::AppendRun(const ChatRun &run)
{
    // A picture that cannot be loaded is skipped and the run's text still goes in.
    if (run.bHasFace)
        InsertFace(run.nFace);
    if (run.strText.empty())
        return;
    QTextCharFormat format = MakeRunFormat(run);
    QString text = ToDisplayText(run.strText);
    if (run.dwEffects & kChatLink) {
        // The same text stored again takes the newer target.
        m_linkMap[run.strText] = LinkRecord{run.strLink, run.bSign, m_nFirstLinkIndex + m_linkTexts.size()};
        // The record above already holds the index this call gives the link, so it has to be
        // written before the text joins m_linkTexts.
        InsertLinkText(text, format, run.strText);
    } else if (m_bAutoUrlDetect) {
        InsertDetectedUrls(text, format);
    } else {
        InsertRunText(text, format);
    }
}

QTextCharFormat CChatRichEdit::MakeRunFormat(const ChatRun &run) const
{
    QTextCharFormat format = m_defaultFormat;
    if (run.bTagged) {
        format.setFontFamilies({platform::GetFontFamilyForFace(run.strFace)});
        format.setProperty(QTextFormat::FontPixelSize, TwipsToPixels(run.nHeight));
        // The format began as a copy of the default one; a point size left in it would compete
        // with the pixel size just set.
        format.clearProperty(QTextFormat::FontPointSize);
        format.setForeground(platform::ColorrefToQColor(run.crColor));
    }
    format.setFontWeight((run.dwEffects & kChatBold) ? QFont::Bold : QFont::Normal);
    format.setFontItalic((run.dwEffects & kChatItalic) != 0);
    format.setFontUnderline((run.dwEffects & (kChatUnderline | kChatLink)) != 0);
    return format;
}

// Fills the last line up to kMaxChatLineChars and then opens a new one: with 4000 characters
// already there, 200 more go in as 96 and 104. The room is measured again on each pass, because
// newlines inside a part move the cursor to a new block.
void CChatRichEdit::InsertRunText(const QString &text, const QTextCharFormat &format)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    qsizetype nDone = 0;
    while (nDone < text.size()) {
        // A block's length counts its separator.
        qsizetype nRoom = kMaxChatLineChars - (cursor.block().length() - 1);
        if (nRoom <= 0) {
            cursor.insertBlock();
            continue;
        }
        QString part = text.mid(nDone, nRoom);
        cursor.insertText(part, format);
        nDone += part.size();
    }
}

void CChatRichEdit::InsertLinkText(const QString &text, const QTextCharFormat &format,
                                   const std::string &strGbkText)
{
    QTextCharFormat linkFormat = format;
    linkFormat.setAnchor(true);
    // The href names the index the text is about to get, so it is formed before RememberLinkText,
    // which changes the size and perhaps the first index.
    linkFormat.setAnchorHref(QString::fromLatin1(kLinkScheme) +
                             QString::number(m_nFirstLinkIndex + m_linkTexts.size()));
    RememberLinkText(strGbkText);
    InsertRunText(text, linkFormat);
}

void CChatRichEdit::RememberLinkText(const std::string &strGbkText)
{
    m_linkTexts.push_back(strGbkText);
    if (m_linkTexts.size() <= m_nMaxLinks)
        return;
    // The record goes only if it still belongs to the link being dropped. With a cap of 2 and the
    // texts A, B, A, the record of A holds index 2 while the oldest entry has index 0, so the
    // record stays for the newer link.
    auto it = m_linkMap.find(m_linkTexts.front());
    if (it != m_linkMap.end() && it->second.nLinkIndex == m_nFirstLinkIndex)
        m_linkMap.erase(it);
    m_linkTexts.pop_front();
    // Moving the base up with each removal keeps the hrefs already in the document pointing at the
    // right entries.
    ++m_nFirstLinkIndex;
}

void CChatRichEdit::InsertDetectedUrls(const QString &text, const QTextCharFormat &format)
{
    qsizetype nDone = 0;
    auto matches = UrlPattern().globalMatch(text);
    while (matches.hasNext()) {
        QRegularExpressionMatch match = matches.next();
        InsertRunText(text.mid(nDone, match.capturedStart() - nDone), format);
        QString url = match.captured();
        QTextCharFormat linkFormat = format;
        linkFormat.setFontUnderline(true);
        // No m_linkMap record is made here, so FindLinkTarget has a target for this text only if a
        // markup link displayed the same one.
        InsertLinkText(url, linkFormat, platform::Utf8ToGbk(url.toStdString()));
        nDone = match.capturedEnd();
    }
    InsertRunText(text.mid(nDone), format);
}

bool CChatRichEdit::InsertFace(int32_t nFace)
{
    std::string strPath = m_strFaceFolder + std::to_string(nFace) + ".bmp";
    if (strPath.size() > kMaxFacePathBytes || !FileExists(strPath, false))
        return false;
    QImage image(QString::fromStdString(strPath), "BMP");
    if (image.isNull())
        return false;
    QUrl name(QStringLiteral("chatface:%1").arg(nFace));
    // The text holds only the picture's name and size; CChatRichEditFaces::drawObject fetches the
    // image from the document by this name.
    document()->addResource(QTextDocument::ImageResource, name, image);
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    QTextImageFormat imageFormat;
    imageFormat.setName(name.toString());
    imageFormat.setWidth(image.width());
    imageFormat.setHeight(image.height());
    cursor.insertImage(imageFormat);
    return true;
}

std::string CChatRichEdit::FindLinkTarget(const std::string &strLinkText, bool &bSign) const
{
    auto it = m_linkMap.find(strLinkText);
    if (it == m_linkMap.end())
        return {};
    bSign = it->second.bSign;
    return it->second.strTarget;
}

// Only the document is emptied; the link tables stay, and new links go on from the current index.
void CChatRichEdit::ClearText()
{
    clear();
}

std::string CChatRichEdit::GetLinkTextAt(const QPoint &point) const
{
    QString href = anchorAt(point);
    if (!href.startsWith(QLatin1String(kLinkScheme)))
        return {};
    bool bOk = false;
    qulonglong nIndex = href.mid(int(strlen(kLinkScheme))).toULongLong(&bOk);
    // With a first index of 10 and 5 texts kept, 10 to 14 pass. The lower bound is tested first
    // because the unsigned subtraction would wrap below it; a link whose text was dropped counts
    // as no link.
    if (!bOk || nIndex < m_nFirstLinkIndex || nIndex - m_nFirstLinkIndex >= m_linkTexts.size())
        return {};
    return m_linkTexts[nIndex - m_nFirstLinkIndex];
}

void CChatRichEdit::mousePressEvent(QMouseEvent *pEvent)
{
    if (pEvent->button() == Qt::LeftButton) {
        std::string strText = GetLinkTextAt(pEvent->position().toPoint());
        if (!strText.empty()) {
            emit LinkPressed(QByteArray::fromStdString(strText));
            // The press does not reach the base class, so it starts no text selection.
            pEvent->accept();
            return;
        }
    }
    QPlainTextEdit::mousePressEvent(pEvent);
}

void CChatRichEdit::mouseReleaseEvent(QMouseEvent *pEvent)
{
    // The release that ends a link press does nothing more.
    if (pEvent->button() == Qt::LeftButton && !GetLinkTextAt(pEvent->position().toPoint()).empty()) {
        pEvent->accept();
        return;
    }
    QPlainTextEdit::mouseReleaseEvent(pEvent);
}

void CChatRichEdit::ScrollToEnd()
{
    QScrollBar *pBar = verticalScrollBar();
    // The maximum grows with the inserted lines, so AppendMarkup calls this after its last run.
    pBar->setValue(pBar->maximum());
}
