#pragma once
// The HTML view of the panes: a text browser that fetches its pages through
// an IHtmlLoader and raises the browser's navigation events as virtual calls:
// before-navigate (which may cancel), navigate-error and document-complete.
// With the address filter on, every navigation and every link click must
// pass IsUrlAllowed against the advert host list first.
//
// Pages are static: no scripts run. A "javascript:" address that passes the
// filter does nothing. Only http and https addresses are fetched: a page, a
// clicked link or a picture of another scheme (file, data, a resource of
// the program, ...) is refused with a line in the daily log, a page as a
// navigate-error without status; and Qt itself loads nothing: every
// resource but a picture is answered empty. With the filter on, a picture
// must pass IsUrlAllowed as well, and so must every redirect of a page or
// picture before it is followed; a page's links and pictures resolve
// against the address it came from after its redirects. The picture bodies
// a page holds at once, fetched or waiting to be decoded, stay within
// kMaxPagePictureBodyBytes: a picture that would pass it is refused (the
// loader logs it). A page reaches the browser only as the
// tree CHtmlPageReader reads from it, held to the reader's limits, which
// CHtmlPageBuilder writes into the document: the browser's layout grows
// with those limits, not with the page's bytes. A link whose target is a window of its own (target=_blank) is
// not opened in the view: its http or https address goes to the owner's
// new-window handler, which hands it to the desktop's browser (without a
// handler it is dropped); any other scheme is refused with a log line.
// Pictures of a page are fetched through the same loader as the
// page references them, at most CHtmlPageReader::kMaxPictures of them, and
// decoded by the image layer (PNG, JPEG, GIF and BMP; see PagePicture.h). A
// picture is decoded at the size its file declares and stored at most at
// the size the page shows it; it is refused when its file declares more
// than kMaxPicturePixels or the page's pictures would pass
// kMaxPagePicturePixels; until its picture arrives (and where it never
// does) a picture is a transparent pixel. Pictures that arrive make the
// page lay out again once: when none is still awaited, or after
// kPictureLayoutDelayMs (on the program's timer service) for those that
// came before the rest. A page is laid out to the viewport's width at once
// whenever that width changes, so the scroll bars always span the page as
// laid out at the width shown. Load results come back as window messages to the
// view, so none of this runs inside a blocking wait. UI thread only.
#include "controls/page/IHtmlLoader.h"
#include "platform/qt/MessageLayer.h"

#include <QHash>
#include <QList>
#include <QSizeF>
#include <QTextBrowser>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CFixHtmlView : public QTextBrowser, public platform::MessageTarget {
public:
    // Messages the view posts to itself when a fetch ends.
    static constexpr platform::UINT WM_HTML_PAGELOADED = platform::WM_USER + 34101;
    static constexpr platform::UINT WM_HTML_PICTURELOADED = platform::WM_USER + 34102;

    // A picture of an advert or notice is at most the pane it is shown in
    // (a few hundred pixels a side); a file declaring more than a megapixel
    // is refused before it is decoded (4 MiB of pixels). The pictures of a
    // page together hold at most 16 MiB, as stored.
    static constexpr int64_t kMaxPicturePixels = int64_t{1024} * 1024;
    static constexpr int64_t kMaxPagePicturePixels = int64_t{4} * 1024 * 1024;
    // The picture files of a page held at once, as they come and until each
    // is decoded: four of the loader's largest replies, some hundred times
    // a page's real pictures. Without it every picture address of a page
    // answered with the loader's cap is held together (64 x 4 MiB).
    static constexpr int64_t kMaxPagePictureBodyBytes = int64_t{16} << 20;
    // Pictures that arrive while others are awaited wait this long for them
    // before the page is laid out with them, on the view's timer of that id.
    static constexpr uint32_t kPictureLayoutDelayMs = 200;
    static constexpr uint32_t kPictureLayoutTimerId = 1;

    // Without a loader the view fetches through Qt Network.
    explicit CFixHtmlView(QWidget *pParent = nullptr, std::unique_ptr<IHtmlLoader> pLoader = nullptr);
    ~CFixHtmlView() override;

    // Every caller of the system passes only the address. postLength 0 with
    // post data means the data's string length.
    void Navigate(const std::string &strUrl, uint32_t dwFlags = 0, const char *pszTargetFrame = nullptr,
                  const char *pszHeaders = nullptr, const char *pPostData = nullptr, uint32_t nPostLength = 0);

    // Called with the address of a link that opens a window of its own.
    void SetNewWindowHandler(std::function<void(const std::string &strUrl)> handler)
    {
        m_newWindow = std::move(handler);
    }

    void SetUrlListFile(const std::string &strPath) { m_strUrlListFile = strPath; }
    const std::string &GetUrlListFile() const { return m_strUrlListFile; }
    void EnableUrlFilter(int nFilter) { m_nUrlFilter = nFilter; }
    int IsUrlFilterEnabled() const { return m_nUrlFilter; }

    // The address of the page shown or being loaded.
    const std::string &GetLocationUrl() const { return m_strLocationUrl; }
    // How often arrived pictures made the page lay out again since the
    // page was shown.
    int GetPictureLayouts() const { return m_nPictureLayouts; }

    // The browser's events. The base before-navigate cancels what the filter
    // refuses; navigate-error and document-complete do nothing here.
    virtual void OnBeforeNavigate2(const std::string &strUrl, uint32_t dwFlags, const std::string &strTargetFrame,
                                   const std::vector<uint8_t> &postData, const std::string &strHeaders,
                                   bool &bCancel);
    virtual void OnNavigateError(const std::string &strUrl, const std::string &strTargetFrame, int nStatusCode,
                                 bool &bCancel);
    virtual void OnDocumentComplete(const std::string &strUrl);

    // Checks the address as parsed: the one the loader is given.
    virtual bool IsUrlAllowed(const QUrl &url);
    // Appends the hosts of the list file; returns the list's count.
    virtual int LoadUrlList(std::vector<std::string> &list);

    platform::LRESULT OnMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                                std::unique_ptr<platform::MessagePayload> payload) override;
    void OnTimer(uint32_t nIDEvent) override;

protected:
    QVariant loadResource(int nType, const QUrl &name) override;
    void doSetSource(const QUrl &name, QTextDocument::ResourceType type) override;
    void mouseReleaseEvent(QMouseEvent *pEvent) override;
    void resizeEvent(QResizeEvent *pEvent) override;

private:
    void OnAnchorClicked(const QUrl &link);
    void OpenNewWindow(const QUrl &url);
    bool IsNewWindowLinkAt(const QPoint &point) const;
    void ShowPage(const std::string &strUrl, const std::string &strTargetFrame, const HtmlResponse &response);
    void StorePicture(const QUrl &url, const HtmlResponse &response);
    QImage DecodePicture(const QUrl &url, const std::vector<uint8_t> &body);
    QSize GetShownSize(const QUrl &url, const QSize &fileSize);
    void ReadShownSizes();
    void LayOutPictures();
    void StartPictureLayoutTimer();
    void StopPictureLayoutTimer();
    QUrl ResolveAgainstPage(const QUrl &url) const;
    std::function<bool(const QUrl &)> MakeRedirectCheck();

    std::unique_ptr<IHtmlLoader> m_pLoader;
    // Shared by every picture request of the view, as long as any is held.
    std::shared_ptr<HtmlBodyBudget> m_pPictureBodies;
    std::function<void(const std::string &)> m_newWindow;
    bool m_bClickOpensWindow = false;  // while a click on such a link is handled
    int m_nUrlFilter = 0;
    std::string m_strUrlListFile;
    std::string m_strLocationUrl;
    // The address of the navigation being raised, parsed once: the filter
    // of the base before-navigate checks it, the loader fetches it.
    QUrl m_navigationUrl;
    uint64_t m_nNavigation = 0;  // the latest navigation; older results are dropped
    std::set<QString> m_requestedPictures;
    int m_nPicturesAwaited = 0;
    int64_t m_nPagePicturePixels = 0;
    bool m_bPicturesToLayOut = false;
    int m_nPictureLayouts = 0;
    bool m_bPictureLayoutTimerSet = false;
    // Each picture address of the page shown with the sizes it is shown at.
    QHash<QUrl, QList<QSizeF>> m_shownSizes;
    bool m_bShownSizesRead = false;
};
