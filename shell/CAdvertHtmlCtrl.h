#pragma once
// The web control of the advert: it also tracks whether its page loaded, for
// the pane that returns to the advert only when there is one to show. The
// flags go from 0 to 1 only, for the life of the control. UI thread only.
#include "shell/CWebHtmlCtrl.h"

class CAdvertHtmlCtrl : public CWebHtmlCtrl {
public:
    explicit CAdvertHtmlCtrl(QWidget *pParent = nullptr, std::unique_ptr<IHtmlLoader> pLoader = nullptr);

    bool IsLoaded() const { return m_bLoaded; }
    bool IsLoadFailed() const { return m_bLoadFailed; }

    void OnBeforeNavigate2(const std::string &strUrl, uint32_t dwFlags, const std::string &strTargetFrame,
                           const std::vector<uint8_t> &postData, const std::string &strHeaders,
                           bool &bCancel) override;
    void OnNavigateError(const std::string &strUrl, const std::string &strTargetFrame, int nStatusCode,
                         bool &bCancel) override;
    void OnDocumentComplete(const std::string &strUrl) override;

private:
    bool m_bLoadFailed = false;
    bool m_bLoaded = false;
};
