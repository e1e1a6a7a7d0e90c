/*
 * Turns the browser's navigation events into two flags: a cancel page or a navigation error sets
 * m_bLoadFailed, and a finished document sets m_bLoaded if no failure came before it.
 */
#include "shell/CAdvertHtmlCtrl.h"

#include "controls/ControlText.h"

CAdvertHtmlCtrl::CAdvertHtmlCtrl(QWidget *pParent, std::unique_ptr<IHtmlLoader> pLoader)
    : CWebHtmlCtrl(pParent, std::move(pLoader))
{
}

void CAdvertHtmlCtrl::OnBeforeNavigate2(const std::string &strUrl, uint32_t dwFlags,
                                        const std::string &strTargetFrame, const std::vector<uint8_t> &postData,
                                        const std::string &strHeaders, bool &bCancel)
{
    // A URL that DispatchRequest takes is cancelled and returns here, before the failure check and
    // the base handler, so it changes neither flag.
    if (DispatchRequest(strUrl)) {
        bCancel = true;
        return;
    }
    // The browser's own page for a cancelled navigation.
    if (LowerAscii(strUrl).find("navcancl.") != std::string::npos)
        m_bLoadFailed = true;
    CHtmlCtrl::OnBeforeNavigate2(strUrl, dwFlags, strTargetFrame, postData, strHeaders, bCancel);
}

void CAdvertHtmlCtrl::OnNavigateError(const std::string & /*strUrl*/, const std::string & /*strTargetFrame*/,
                                      int /*nStatusCode*/, bool &bCancel)
{
    m_bLoadFailed = true;
    bCancel = false;
}

void CAdvertHtmlCtrl::OnDocumentComplete(const std::string &strUrl)
{
    // A document that finishes after a failure leaves m_bLoaded unset, whereas a failure after a
    // good load leaves both flags set.
    if (!strUrl.empty() && LowerAscii(strUrl).find("about:blank") == std::string::npos && !m_bLoadFailed)
        m_bLoaded = true;
}
