/*
 * Steers link clicks of a web page either to a deferred request or to ordinary browsing.
 * OnBeforeNavigate2 offers each address to CNavigateRequest first; if that takes it, the browser's
 * own navigation is cancelled and the request is executed when its message reaches OnMessage.
 * ClickLinkByText raises the same click signal from code, finding links by their visible text.
 */
#include "shell/CWebHtmlCtrl.h"

#include "platform/GbkText.h"
#include "shell/AdvertMessages.h"
#include "shell/CAdvertAppBridge.h"
#include "shell/CNavigateRequest.h"

#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFragment>

CWebHtmlCtrl::CWebHtmlCtrl(QWidget *pParent, std::unique_ptr<IHtmlLoader> pLoader)
    : CHtmlCtrl(pParent, std::move(pLoader)), m_pApp(&CAdvertAppBridge::Instance())
{
}

void CWebHtmlCtrl::SetBrowserApp(IBrowserApp *pApp)
{
    m_pApp = pApp != nullptr ? pApp : &CAdvertAppBridge::Instance();
}

bool CWebHtmlCtrl::DispatchRequest(const std::string &strUrl)
{
    auto pRequest = std::make_unique<CNavigateRequest>(this, strUrl);
    return CNavigateRequest::Dispatch(pRequest);
}

void CWebHtmlCtrl::OnBeforeNavigate2(const std::string &strUrl, uint32_t dwFlags, const std::string &strTargetFrame,
                                     const std::vector<uint8_t> &postData, const std::string &strHeaders,
                                     bool &bCancel)
{
    // The base class is skipped for a request taken here, so its handling applies only to the
    // remaining addresses.
    if (DispatchRequest(strUrl)) {
        bCancel = true;
        return;
    }
    CHtmlCtrl::OnBeforeNavigate2(strUrl, dwFlags, strTargetFrame, postData, strHeaders, bCancel);
}

platform::LRESULT CWebHtmlCtrl::OnMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                                          std::unique_ptr<platform::MessagePayload> payload)
{
    if (message == WM_HTML_NAVREQUEST) {
        // The payload is the request itself; it stays owned by this call while Execute runs.
        if (auto *pRequest = dynamic_cast<CNavigateRequest *>(payload.get()))
            pRequest->Execute();
        return 0;
    }
    return CHtmlCtrl::OnMessage(message, wParam, lParam, std::move(payload));
}

// The text must match exactly, and links sharing it are each clicked, in document order.
void CWebHtmlCtrl::ClickLinkByText(const std::string &strText)
{
    // The links are collected first: a click may load another page.
    std::vector<QString> links;
    QString strWanted = QString::fromStdString(platform::GbkToUtf8(strText));
    // A link whose text changes format inside is several fragments in a row
    // with the same target; its text is theirs together.
    QString strHref;
    QString strLinkText;
    // Closes the link gathered so far and keeps its target if the whole text matches. A link
    // reading "Buy now" with "now" in bold arrives as "Buy " and "now" and is compared only once
    // joined. With nothing gathered the call does no harm.
    auto endLink = [&] {
        if (!strHref.isEmpty() && strLinkText == strWanted)
            links.push_back(strHref);
        strHref.clear();
        strLinkText.clear();
    };
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            if (!format.isAnchor() || format.anchorHref() != strHref)
                endLink();
            if (format.isAnchor()) {
                strHref = format.anchorHref();
                strLinkText += fragment.text();
            }
        }
        // A link ends with its paragraph, so equal targets in neighbouring blocks are not joined.
        endLink();
    }
    for (const QString &strHref : links)
        emit anchorClicked(QUrl(strHref));
}
