#include "shell/CChatRichEdit.h"

#include "platform/GbkText.h"
#include "platform/testing/TempDir.h"
#include "platform/qt/WidgetFonts.h"
#include "tools/hall-standin/HallStandinFiles.h"

#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Fragment {
    QString text;
    QTextCharFormat format;
};

// Every fragment of the document, images included (as U+FFFC).
std::vector<Fragment> Fragments(const QTextDocument &document)
{
    std::vector<Fragment> out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            out.push_back({it.fragment().text(), it.fragment().charFormat()});
    }
    return out;
}

void WriteBmp(const platform::testing::TempDir &dir, const std::string &strName, int nSize)
{
    std::vector<uint8_t> bmp = MakeBmp(nSize, nSize, 0xFFFFFF, 0xFF0000);
    dir.Write(strName, std::string_view(reinterpret_cast<const char *>(bmp.data()), bmp.size()));
}

class ChatRichEditTest : public ::testing::Test {
protected:
    ChatRichEditTest() { edit.CreateChatFont(); }
    CChatRichEdit edit;
};

TEST_F(ChatRichEditTest, RunsTakeTheirFormats)
{
    edit.SetMaxTextSize(300);
    edit.AppendMarkup("abc<c=255>def<>ghi<s=5000,c=32768,e=bui,f=Arial>big\r\nnext");
    std::vector<Fragment> frags = Fragments(*edit.document());
    ASSERT_EQ(frags.size(), 5u);

    EXPECT_EQ(frags[0].text, "abc");  // the control's default format
    EXPECT_EQ(frags[0].format.foreground().color(), QColor(Qt::black));
    EXPECT_EQ(frags[0].format.property(QTextFormat::FontPixelSize).toInt(), 12);
    EXPECT_FALSE(frags[0].format.fontUnderline());

    EXPECT_EQ(frags[1].text, "def");
    EXPECT_EQ(frags[1].format.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(frags[1].format.property(QTextFormat::FontPixelSize).toInt(), 12);  // 180 twips

    EXPECT_EQ(frags[2].text, "ghi");
    EXPECT_EQ(frags[2].format.foreground().color(), QColor(Qt::black));
    EXPECT_EQ(frags[2].format.fontFamilies().toStringList(),
              QStringList{platform::GetFontFamilyForFace(GetChatDefaultFace())});

    EXPECT_EQ(frags[3].text, "big");  // 300 twips at the cap: 20 pixels
    EXPECT_EQ(frags[3].format.property(QTextFormat::FontPixelSize).toInt(), 20);
    EXPECT_EQ(frags[3].format.foreground().color(), QColor(0, 128, 0));
    EXPECT_EQ(frags[3].format.fontWeight(), QFont::Bold);
    EXPECT_TRUE(frags[3].format.fontItalic());
    EXPECT_TRUE(frags[3].format.fontUnderline());
    EXPECT_EQ(frags[4].text, "next");  // "\r\n" is a paragraph break
    EXPECT_EQ(edit.document()->blockCount(), 2);
}

TEST_F(ChatRichEditTest, GbkTextShowsAsItsCharacters)
{
    edit.AppendMarkup(platform::Gbk(u8" 甲说：<c=8421440>你好"));
    EXPECT_EQ(edit.toPlainText(), QString::fromUtf8(u8" 甲说：你好"));
    std::vector<Fragment> frags = Fragments(*edit.document());
    ASSERT_EQ(frags.size(), 2u);
    EXPECT_EQ(frags[1].format.foreground().color(), QColor(0x40, 0x80, 0x80));
}

TEST_F(ChatRichEditTest, FacesAreInsertedFromTheFolder)
{
    platform::testing::TempDir dir;
    WriteBmp(dir, "12.bmp", 20);
    dir.Write("13.bmp", "not a bitmap");
    edit.SetFaceFolder(dir.GetPath());

    edit.AppendMarkup("a<z=12>b<z=13>c<z=99>d");
    std::vector<Fragment> frags = Fragments(*edit.document());
    ASSERT_EQ(frags.size(), 3u);  // a, the picture, then b, c and d in one format
    EXPECT_EQ(frags[0].text, "a");
    ASSERT_TRUE(frags[1].format.isImageFormat());
    QString name = frags[1].format.toImageFormat().name();
    QVariant image = edit.document()->resource(QTextDocument::ImageResource, QUrl(name));
    EXPECT_EQ(image.value<QImage>().size(), QSize(20, 20));
    EXPECT_EQ(frags[2].text, "bcd");  // 13.bmp does not load, 99.bmp does not exist

    // A folder that would make the path too long skips the picture.
    edit.SetFaceFolder(dir.GetPath() + std::string(5000, 'x') + "/");
    EXPECT_FALSE(edit.InsertFace(12));
}

// Pixels of one colour in the display as it paints itself.
int CountChatPixels(CChatRichEdit &edit, QRgb rgb)
{
    const QImage picture = edit.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int nCount = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            nCount += (picture.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF);
    }
    return nCount;
}

// The pictures are drawn in their line at their size, also after the
// display was cleared.
TEST_F(ChatRichEditTest, FacesAreDrawnInTheirLine)
{
    platform::testing::TempDir dir;
    std::vector<uint8_t> bmp = MakeBmp(20, 20, 0x00FF00, 0xFF0000);
    dir.Write("12.bmp", std::string_view(reinterpret_cast<const char *>(bmp.data()), bmp.size()));
    edit.SetFaceFolder(dir.GetPath());
    edit.resize(200, 100);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit, 60000));
    for (int nRound = 0; nRound < 2; ++nRound) {
        SCOPED_TRACE(nRound);
        edit.AppendMarkup("a<z=12>b\r\n");
        EXPECT_EQ(CountChatPixels(edit, qRgb(0, 255, 0)), 20 * 20 - 10 * 10);
        EXPECT_EQ(CountChatPixels(edit, qRgb(255, 0, 0)), 10 * 10);
        edit.ClearText();
        EXPECT_EQ(CountChatPixels(edit, qRgb(255, 0, 0)), 0);
    }
}

TEST_F(ChatRichEditTest, LinksRememberTheirTargetsByText)
{
    edit.SetLinksEnabled(true);
    edit.AppendMarkup("<e=l,l=http://one/>here<e=lp,l=http://two/>there");
    std::vector<Fragment> frags = Fragments(*edit.document());
    ASSERT_EQ(frags.size(), 2u);
    EXPECT_TRUE(frags[0].format.isAnchor());
    bool bSign = true;
    EXPECT_EQ(edit.FindLinkTarget("here", bSign), "http://one/");
    EXPECT_FALSE(bSign);
    EXPECT_EQ(edit.FindLinkTarget("there", bSign), "http://two/");
    EXPECT_TRUE(bSign);

    // The same text stored again takes the new target.
    edit.AppendMarkup("<e=l,l=http://three/>here");
    EXPECT_EQ(edit.FindLinkTarget("here", bSign), "http://three/");
    // Not found: empty, and the flag stays as it was.
    bSign = true;
    EXPECT_EQ(edit.FindLinkTarget("nowhere", bSign), "");
    EXPECT_TRUE(bSign);

    edit.SetLinksEnabled(false);
    edit.AppendMarkup("<e=l,l=http://four/>off");
    EXPECT_FALSE(Fragments(*edit.document()).back().format.isAnchor());
    EXPECT_EQ(edit.FindLinkTarget("off", bSign), "");
}

// A peer that never ends its lines, or names a new link in each, grows
// neither a line nor the remembered links past their caps; the newest link
// still answers and the oldest lines' links are forgotten.
TEST_F(ChatRichEditTest, LongLinesAndManyLinksStayWithinTheirCaps)
{
    const std::string strChunk(1000, 'x');
    for (int i = 0; i < 20; ++i)
        edit.AppendMarkup(strChunk);
    const QTextDocument &document = *edit.document();
    EXPECT_EQ(document.characterCount() - document.blockCount(), 20 * 1000);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        EXPECT_LE(block.text().size(), CChatRichEdit::kMaxChatLineChars);

    edit.ClearText();
    edit.SetLinksEnabled(true);
    const size_t nLinks = CChatRichEdit::kMaxChatLinks + 10;
    for (size_t i = 0; i < nLinks; ++i)
        edit.AppendMarkup("<e=l,l=http://t/" + std::to_string(i) + ">n" + std::to_string(i) + "<>\r\n");
    edit.resize(400, 300);
    edit.show();
    bool bSign = false;
    EXPECT_EQ(edit.FindLinkTarget("n0", bSign), "");
    EXPECT_EQ(edit.FindLinkTarget("n" + std::to_string(nLinks - 1), bSign),
              "http://t/" + std::to_string(nLinks - 1));
    QTextBlock last = document.lastBlock().previous();
    QTextCursor cursor(last);
    QPoint point = edit.cursorRect(cursor).center() + QPoint(2, 0);
    EXPECT_EQ(edit.GetLinkTextAt(point), "n" + std::to_string(nLinks - 1));
}

// A peer's lines full of links of new texts: the display forgets the oldest
// past its cap, keeps the newest, and a text linked again lately stays.
TEST_F(ChatRichEditTest, LinksPastTheCapForgetTheOldest)
{
    edit.SetLinksEnabled(true);
    edit.SetMaxLinks(200);
    edit.AppendMarkup("<e=l,l=http://old/>kept<e=l,l=http://old/>first");
    const size_t nLinks = 200 + 40;
    bool bRelinked = false;
    for (size_t n = 0; n < nLinks;) {
        std::string strLine;
        for (size_t nRun = 0; nRun < 40 && n < nLinks; ++nRun, ++n)
            strLine += "<e=l,l=http://n/>t" + std::to_string(n);
        if (!bRelinked && n >= nLinks / 2) {
            strLine += "<e=l,l=http://new/>kept";
            bRelinked = true;
        }
        edit.AppendMarkup(strLine);
    }
    bool bSign = false;
    EXPECT_EQ(edit.FindLinkTarget("first", bSign), "");
    EXPECT_EQ(edit.FindLinkTarget("t0", bSign), "");
    EXPECT_EQ(edit.FindLinkTarget("kept", bSign), "http://new/");
    EXPECT_EQ(edit.FindLinkTarget("t" + std::to_string(nLinks - 1), bSign), "http://n/");
}

TEST_F(ChatRichEditTest, AddressesBecomeLinksOnlyWhileDetecting)
{
    edit.SetAutoUrlDetect(true);
    edit.AppendMarkup("see http://a.example/x?y=1 now");
    edit.SetAutoUrlDetect(false);
    edit.AppendMarkup(" and http://b.example/");
    std::vector<Fragment> frags = Fragments(*edit.document());
    std::vector<QString> anchors;
    for (const Fragment &frag : frags) {
        if (frag.format.isAnchor())
            anchors.push_back(frag.text);
    }
    EXPECT_EQ(anchors, std::vector<QString>{"http://a.example/x?y=1"});
    EXPECT_EQ(edit.toPlainText(), "see http://a.example/x?y=1 now and http://b.example/");
}

// Each chat event appends one line ending in "\r\n"; past the cap the oldest
// lines leave, also after the display was cleared.
TEST_F(ChatRichEditTest, KeepsOnlyTheNewestLines)
{
    const int nCap = CChatRichEdit::kMaxChatLines;
    for (int nRound = 0; nRound < 2; ++nRound) {
        SCOPED_TRACE(nRound);
        const int nLines = nCap + 200;
        for (int i = 0; i < nLines; ++i)
            edit.AppendMarkup("<c=255>line " + std::to_string(i) + "\r\n");
        const QTextDocument &document = *edit.document();
        // The empty block after the last line end counts as one.
        ASSERT_EQ(document.blockCount(), nCap);
        EXPECT_EQ(document.firstBlock().text(), QString("line %1").arg(nLines - (nCap - 1)));
        EXPECT_EQ(document.lastBlock().previous().text(), QString("line %1").arg(nLines - 1));
        edit.ClearText();
    }
}

}  // namespace
