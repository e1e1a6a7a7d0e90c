#include "controls/page/CFixHtmlView.h"

#include "controls/page/AdvertHostList.h"
#include "controls/page/CHtmlPageBuilder.h"
#include "controls/page/CHtmlPageReader.h"
#include "controls/page/CNetworkHtmlLoader.h"
#include "controls/ControlText.h"
#include "controls/page/PageDecoding.h"
#include "controls/page/PagePicture.h"
#include "controls/page/WebUrl.h"
#include "net/channel/ZelLog.h"
#include "platform/GbkText.h"
#include "platform/qt/TimerService.h"
#include "platform/qt/WidgetFonts.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStringConverter>
#include <QTextBlock>
#include <QTextImageFormat>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

struct PagePayload : platform::MessagePayload {
    std::string strUrl;
    std::string strTargetFrame;
    HtmlResponse response;
};

struct PicturePayload : platform::MessagePayload {
    QUrl url;
    HtmlResponse response;
};

bool IsJavascriptUrl(const std::string &strUrl)
{
    return LowerAscii(std::string_view(strUrl).substr(0, 11)) == "javascript:";
}

QUrl ToQUrl(const std::string &strUrl)
{
    return ParseAdvertUrl(platform::GbkToUtf8(strUrl));
}

// The text of an address Qt already parsed, which parses strictly back to
// the same address.
std::string ToGbkText(const QUrl &url)
{
    return platform::Utf8ToGbk(url.toString(QUrl::FullyEncoded).toStdString());
}

// An address from a page may be long (a data address) or hold line breaks;
// the log gets one short line of it.
constexpr size_t kMaxLoggedUrlBytes = 200;

void LogRefusedUrl(const char *pszWhat, const QUrl &url, const char *pszWhy)
{
    std::string strUrl = url.toString(QUrl::FullyEncoded).toStdString();
    if (strUrl.size() > kMaxLoggedUrlBytes)
        strUrl = strUrl.substr(0, kMaxLoggedUrlBytes) + "...";
    for (char &c : strUrl) {
        if (static_cast<unsigned char>(c) < 0x20)
            c = '?';
    }
    ZelLog::Log("HtmlView: %s %s refused: %s", pszWhat, strUrl.c_str(), pszWhy);
}

}  // namespace

CFixHtmlView::CFixHtmlView(QWidget *pParent, std::unique_ptr<IHtmlLoader> pLoader)
    : QTextBrowser(pParent), platform::MessageTarget(this), m_pLoader(std::move(pLoader)),
      m_pPictureBodies(std::make_shared<HtmlBodyBudget>(kMaxPagePictureBodyBytes))
{
    if (!m_pLoader)
        m_pLoader = std::make_unique<CNetworkHtmlLoader>();
    // A page that names no font gets the dialog font of the system, as the
    // browser of a Chinese desktop shows it.
    document()->setDefaultFont(platform::CreateFontIndirect(platform::GetDefaultGuiLogFont()));
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &CFixHtmlView::OnAnchorClicked);
}

CFixHtmlView::~CFixHtmlView() = default;

void CFixHtmlView::Navigate(const std::string &strUrl, uint32_t dwFlags, const char *pszTargetFrame,
                            const char *pszHeaders, const char *pPostData, uint32_t nPostLength)
{
    const QUrl url = ToQUrl(strUrl);
    HtmlRequest request;
    request.url = url;
    request.strUrl = strUrl;
    request.strHeaders = pszHeaders != nullptr ? pszHeaders : "";
    request.allowRedirect = MakeRedirectCheck();
    if (pPostData != nullptr) {
        size_t nLength = nPostLength != 0 ? nPostLength : std::strlen(pPostData);
        request.postData.assign(pPostData, pPostData + nLength);
        request.bPost = true;
    }
    std::string strTarget = pszTargetFrame != nullptr ? pszTargetFrame : "";
    bool bCancel = false;
    m_navigationUrl = url;
    OnBeforeNavigate2(strUrl, dwFlags, strTarget, request.postData, request.strHeaders, bCancel);
    if (bCancel || IsJavascriptUrl(strUrl))
        return;
    uint64_t nNavigation = ++m_nNavigation;
    m_strLocationUrl = strUrl;
    m_requestedPictures.clear();
    m_nPicturesAwaited = 0;
    m_nPagePicturePixels = 0;
    m_bPicturesToLayOut = false;
    StopPictureLayoutTimer();
    if (LowerAscii(strUrl) == "about:blank") {
        HtmlResponse blank;
        blank.bOk = true;
        blank.nStatusCode = 200;
        ShowPage(strUrl, strTarget, blank);
        return;
    }
    // As the loader fails an address it cannot fetch: no status.
    if (!IsWebUrl(url)) {
        LogRefusedUrl("page", url, "not an http or https address");
        HtmlResponse refused;
        ShowPage(strUrl, strTarget, refused);
        return;
    }
    platform::HWND hWnd = GetHandle();
    m_pLoader->Load(request, [hWnd, nNavigation, strUrl, strTarget](HtmlResponse response) {
        auto payload = std::make_unique<PagePayload>();
        payload->strUrl = strUrl;
        payload->strTargetFrame = strTarget;
        payload->response = std::move(response);
        platform::PostMessage(hWnd, WM_HTML_PAGELOADED, static_cast<platform::WPARAM>(nNavigation), 0,
                              std::move(payload));
    });
}

void CFixHtmlView::OnBeforeNavigate2(const std::string & /*strUrl*/, uint32_t /*dwFlags*/,
                                     const std::string & /*strTargetFrame*/,
                                     const std::vector<uint8_t> & /*postData*/, const std::string & /*strHeaders*/,
                                     bool &bCancel)
{
    if (m_nUrlFilter != 0 && !IsUrlAllowed(m_navigationUrl))
        bCancel = true;
}

void CFixHtmlView::OnNavigateError(const std::string & /*strUrl*/, const std::string & /*strTargetFrame*/,
                                   int /*nStatusCode*/, bool & /*bCancel*/)
{
}

void CFixHtmlView::OnDocumentComplete(const std::string & /*strUrl*/)
{
}

bool CFixHtmlView::IsUrlAllowed(const QUrl &url)
{
    return IsUrlAllowedByHostList(url, [this]() {
        std::vector<std::string> list;
        LoadUrlList(list);
        return list;
    });
}

// A redirect leads where a link or picture of the page could: the same
// rules as the address it came from, checked when it comes.
std::function<bool(const QUrl &)> CFixHtmlView::MakeRedirectCheck()
{
    return [pView = QPointer<CFixHtmlView>(this)](const QUrl &url) {
        return pView && (pView->m_nUrlFilter == 0 || pView->IsUrlAllowed(url));
    };
}

int CFixHtmlView::LoadUrlList(std::vector<std::string> &list)
{
    std::vector<std::string> hosts = ReadAdvertHostListFile(m_strUrlListFile);
    list.insert(list.end(), hosts.begin(), hosts.end());
    return static_cast<int>(list.size());
}

platform::LRESULT CFixHtmlView::OnMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                                          std::unique_ptr<platform::MessagePayload> payload)
{
    if (message == WM_HTML_PAGELOADED) {
        auto *pPage = dynamic_cast<PagePayload *>(payload.get());
        if (pPage != nullptr && wParam == static_cast<platform::WPARAM>(m_nNavigation))
            ShowPage(pPage->strUrl, pPage->strTargetFrame, pPage->response);
        return 0;
    }
    if (message == WM_HTML_PICTURELOADED) {
        auto *pPicture = dynamic_cast<PicturePayload *>(payload.get());
        if (pPicture != nullptr && wParam == static_cast<platform::WPARAM>(m_nNavigation))
            StorePicture(pPicture->url, pPicture->response);
        return 0;
    }
    return platform::MessageTarget::OnMessage(message, wParam, lParam, std::move(payload));
}

void CFixHtmlView::OnTimer(uint32_t nIDEvent)
{
    if (nIDEvent == kPictureLayoutTimerId)
        LayOutPictures();
    else
        platform::MessageTarget::OnTimer(nIDEvent);
}

void CFixHtmlView::StartPictureLayoutTimer()
{
    m_bPictureLayoutTimerSet = platform::SetTimer(GetHandle(), kPictureLayoutTimerId, kPictureLayoutDelayMs);
}

void CFixHtmlView::StopPictureLayoutTimer()
{
    if (m_bPictureLayoutTimerSet)
        platform::KillTimer(GetHandle(), kPictureLayoutTimerId);
    m_bPictureLayoutTimerSet = false;
}

void CFixHtmlView::ShowPage(const std::string &strUrl, const std::string &strTargetFrame,
                            const HtmlResponse &response)
{
    if (!response.bOk) {
        bool bCancel = false;
        OnNavigateError(strUrl, strTargetFrame, response.nStatusCode, bCancel);
        return;
    }
    // The last page's pictures go with it.
    document()->clear();
    m_nPictureLayouts = 0;
    m_bShownSizesRead = false;
    m_shownSizes.clear();
    // Links and pictures resolve against where the page came from, after
    // its redirects.
    document()->setBaseUrl(response.finalUrl.isValid() ? response.finalUrl : ToQUrl(strUrl));
    CHtmlPageBuilder::Build(CHtmlPageReader::Read(DecodePage(response.body)), *document());
    OnDocumentComplete(strUrl);
}

void CFixHtmlView::resizeEvent(QResizeEvent *pEvent)
{
    QTextBrowser::resizeEvent(pEvent);
    if (pEvent->size().width() == pEvent->oldSize().width())
        return;
    // The text edit lays a page out again at a new width bit by bit on its
    // timer, and until the last bit the page keeps the width it had: its
    // bars are set from that. A page that brings the vertical bar, or a pane
    // made narrower, then showed a sideways bar of the difference until the
    // layout caught up. The layout is finished here and its size reported
    // at once, so the bars span the page as laid out at this width. When the
    // vertical bar's own appearance brought the resize, the text edit is
    // still setting its bars and reads the finished size itself.
    QAbstractTextDocumentLayout *pLayout = document()->documentLayout();
    emit pLayout->documentSizeChanged(pLayout->documentSize());
}

void CFixHtmlView::StorePicture(const QUrl &url, const HtmlResponse &response)
{
    m_nPicturesAwaited = std::max(m_nPicturesAwaited - 1, 0);
    if (response.bOk) {
        const QImage image = DecodePicture(url, response.body);
        if (!image.isNull()) {
            document()->addResource(QTextDocument::ImageResource, url, image);
            m_bPicturesToLayOut = true;
        }
    }
    // The layout asked for the pictures before they came; the page is laid
    // out again once for all of them, not once for each.
    if (m_nPicturesAwaited == 0)
        LayOutPictures();
    else if (m_bPicturesToLayOut && !m_bPictureLayoutTimerSet)
        StartPictureLayoutTimer();
}

void CFixHtmlView::LayOutPictures()
{
    StopPictureLayoutTimer();
    if (!m_bPicturesToLayOut)
        return;
    m_bPicturesToLayOut = false;
    ++m_nPictureLayouts;
    // Backgrounds took their brush while the page was written; they are
    // tiled with what has come in the same pass.
    CHtmlPageBuilder::SetBackgroundBrushes(*document());
    document()->markContentsDirty(0, document()->characterCount());
}

// Reads the size the file declares before any pixel is decoded and holds
// it to the budgets; the picture is stored at the size shown when that is
// smaller.
QImage CFixHtmlView::DecodePicture(const QUrl &url, const std::vector<uint8_t> &body)
{
    PagePictureHeader header;
    if (!ReadPagePictureHeader(body, header)) {
        LogRefusedUrl("picture", url, "not a PNG, JPEG, GIF or BMP file");
        return QImage();
    }
    const QSize fileSize = header.declared;
    if (int64_t{fileSize.width()} * fileSize.height() > kMaxPicturePixels)
        return QImage();
    const QSize shown = GetShownSize(url, fileSize);
    const int64_t nPixels = int64_t{shown.width()} * shown.height();
    if (m_nPagePicturePixels + nPixels > kMaxPagePicturePixels)
        return QImage();
    QImage image = DecodePagePicture(body, header);
    if (image.isNull())
        return image;
    if (shown != fileSize)
        image = image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_nPagePicturePixels += int64_t{image.width()} * image.height();
    return image;
}

// The largest size the page shows the picture at, within the file's own;
// the file's size where it is shown without one (or as a background).
QSize CFixHtmlView::GetShownSize(const QUrl &url, const QSize &fileSize)
{
    if (!m_bShownSizesRead)
        ReadShownSizes();
    const auto found = m_shownSizes.constFind(url);
    if (found == m_shownSizes.cend())
        return fileSize;
    QSize shown;
    for (const QSizeF &size : *found) {
        const double fWidth = size.width();
        const double fHeight = size.height();
        if (fWidth <= 0 && fHeight <= 0)
            return fileSize;
        const double fScale = fWidth > 0 ? fWidth / fileSize.width() : fHeight / fileSize.height();
        shown = shown.expandedTo(QSize(fWidth > 0 ? static_cast<int>(std::ceil(fWidth)) : static_cast<int>(std::ceil(fileSize.width() * fScale)),
                                       fHeight > 0 ? static_cast<int>(std::ceil(fHeight)) : static_cast<int>(std::ceil(fileSize.height() * fScale))));
    }
    return shown.boundedTo(fileSize).expandedTo(QSize(1, 1));
}

// The sizes every picture of the page is shown at, read in one walk of the
// document when the first picture arrives: a walk for each picture cost
// the page's every fragment (a format copy and a block's position each)
// times its pictures.
void CFixHtmlView::ReadShownSizes()
{
    m_bShownSizesRead = true;
    m_shownSizes.clear();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QTextImageFormat image = format.toImageFormat();
            m_shownSizes[ResolveAgainstPage(QUrl(image.name()))].append(QSizeF(image.width(), image.height()));
        }
    }
}

QUrl CFixHtmlView::ResolveAgainstPage(const QUrl &url) const
{
    QUrl base = document()->baseUrl();
    return url.isRelative() && base.isValid() ? base.resolved(url) : url;
}

QVariant CFixHtmlView::loadResource(int nType, const QUrl &name)
{
    // Anything null here makes the document open the name as a local file
    // itself; an empty array is a style sheet or page with nothing in it.
    if (nType != QTextDocument::ImageResource)
        return QByteArray();
    // Without a picture the browser looks for the address as a file (and
    // its high-resolution variants) every time it lays out or paints the
    // picture, and then paints a broken-picture icon; the document keeps
    // what is returned here until the picture itself arrives.
    static const QImage s_placeholder = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        return image;
    }();
    QUrl url = ResolveAgainstPage(name);
    // The reader holds the page's pictures to its limit; backgrounds named
    // in style sheets come on top and are held here. Refused addresses
    // count too, which bounds the log lines a page can cause.
    if (m_requestedPictures.size() >= static_cast<size_t>(CHtmlPageReader::kMaxPictures) ||
        !m_requestedPictures.insert(url.toString()).second)
        return s_placeholder;
    if (!IsWebUrl(url)) {
        LogRefusedUrl("picture", url, "not an http or https address");
        return s_placeholder;
    }
    if (m_nUrlFilter != 0 && !IsUrlAllowed(url)) {
        LogRefusedUrl("picture", url, "host not in the advert host list");
        return s_placeholder;
    }
    ++m_nPicturesAwaited;
    HtmlRequest request;
    request.url = url;
    request.strUrl = ToGbkText(url);
    request.allowRedirect = MakeRedirectCheck();
    request.pBodyBudget = m_pPictureBodies;
    platform::HWND hWnd = GetHandle();
    uint64_t nNavigation = m_nNavigation;
    m_pLoader->Load(request, [hWnd, nNavigation, url](HtmlResponse response) {
        auto payload = std::make_unique<PicturePayload>();
        payload->url = url;
        payload->response = std::move(response);
        platform::PostMessage(hWnd, WM_HTML_PICTURELOADED, static_cast<platform::WPARAM>(nNavigation), 0,
                              std::move(payload));
    });
    return s_placeholder;
}

void CFixHtmlView::doSetSource(const QUrl &name, QTextDocument::ResourceType /*type*/)
{
    Navigate(ToGbkText(name));
}

// The browser tells only the address of a clicked link; whether it opens a
// window of its own is read from the text under the pointer before the
// browser handles the click.
void CFixHtmlView::mouseReleaseEvent(QMouseEvent *pEvent)
{
    m_bClickOpensWindow = IsNewWindowLinkAt(pEvent->position().toPoint());
    QTextBrowser::mouseReleaseEvent(pEvent);
    m_bClickOpensWindow = false;
}

bool CFixHtmlView::IsNewWindowLinkAt(const QPoint &point) const
{
    const QPointF at(point.x() + horizontalScrollBar()->value(), point.y() + verticalScrollBar()->value());
    const int nPosition = document()->documentLayout()->hitTest(at, Qt::ExactHit);
    if (nPosition < 0)
        return false;
    const QTextBlock block = document()->findBlock(nPosition);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().contains(nPosition))
            return it.fragment().charFormat().hasProperty(CHtmlPageBuilder::kNewWindowProperty);
    }
    return false;
}

void CFixHtmlView::OnAnchorClicked(const QUrl &link)
{
    QUrl url = ResolveAgainstPage(link);
    if (m_bClickOpensWindow) {
        OpenNewWindow(url);
        return;
    }
    Navigate(ToGbkText(url));
}

// The desktop's browser would open a file, a program's scheme or anything
// else it is given: only a web page goes there.
void CFixHtmlView::OpenNewWindow(const QUrl &url)
{
    if (!IsWebUrl(url)) {
        LogRefusedUrl("new window", url, "not an http or https address");
        return;
    }
    if (m_newWindow)
        m_newWindow(platform::Utf8ToGbk(url.toString(QUrl::FullyEncoded).toStdString()));
}
