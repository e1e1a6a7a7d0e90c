#pragma once
// The page view as the advert pane holds it (300 x 200), with a loader that
// serves the page given and answers every picture request with one picture,
// round by round, as pictures arrive from a server: the page is shown, laid
// out and painted, the pictures it asked for are served, and it is painted
// again. Tests, the page fuzz target and the page bench show pages through it.
#include "controls/page/CFixHtmlView.h"
#include "controls/testing/FakeHtmlLoader.h"

#include <cstddef>
#include <string>

class ServedPageView : public CFixHtmlView {
public:
    ServedPageView();

    struct Shown {
        bool bComplete = false;
        size_t nPictureRequests = 0;
        size_t nRounds = 0;  // rounds in which pictures were served
    };
    // An empty picture fails every request instead.
    Shown Show(const std::string &strBody, const std::string &strPicture, size_t nMaxRounds = 2);

    void OnDocumentComplete(const std::string &strUrl) override;
    platform::LRESULT OnMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                                std::unique_ptr<platform::MessagePayload> payload) override;
    FakeHtmlLoader &GetLoader() { return *m_pLoader; }

private:
    explicit ServedPageView(FakeHtmlLoader *pLoader);
    // Hands out posted messages until nMessages of the view's own have
    // come: the message layer hands a storm out in slices.
    void DeliverMessages(size_t nMessages);

    FakeHtmlLoader *m_pLoader = nullptr;
    bool m_bComplete = false;
    size_t m_nMessages = 0;
};

// A PNG of the size given, of one colour (a picture of millions of pixels is
// a small file: one bit a pixel, well compressed).
std::string MakePngPicture(int nWidth, int nHeight);
