#pragma once
// The HTML control of the program's web pages: links to the private schemes
// "velold:" and "velnew:" are cancelled in the browser and carried out as a
// CNavigateRequest a moment later (see there); every other address goes
// through the host filter of the HTML view. UI thread only.
#include "controls/page/CHtmlCtrl.h"

class IBrowserApp;

class CWebHtmlCtrl : public CHtmlCtrl {
public:
    explicit CWebHtmlCtrl(QWidget *pParent = nullptr, std::unique_ptr<IHtmlLoader> pLoader = nullptr);

    // The application that opens and signs addresses, the process's unless
    // set. Not owned; null goes back to the process's.
    void SetBrowserApp(IBrowserApp *pApp);
    IBrowserApp *GetBrowserApp() const { return m_pApp; }

    // Clicks every link of the current page whose text equals strText (GBK).
    virtual void ClickLinkByText(const std::string &strText);

    void OnBeforeNavigate2(const std::string &strUrl, uint32_t dwFlags, const std::string &strTargetFrame,
                           const std::vector<uint8_t> &postData, const std::string &strHeaders,
                           bool &bCancel) override;
    platform::LRESULT OnMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                                std::unique_ptr<platform::MessagePayload> payload) override;

protected:
    // True when the request went off to be carried out later.
    bool DispatchRequest(const std::string &strUrl);

private:
    IBrowserApp *m_pApp;
};
