#pragma once
// A loader that fetches nothing: it records every request and keeps its
// completion until the test finishes it with a page or a failure.
#include "controls/page/IHtmlLoader.h"

#include <string>
#include <vector>

class FakeHtmlLoader : public IHtmlLoader {
public:
    struct Pending {
        HtmlRequest request;
        Completion done;
    };

    void Load(const HtmlRequest &request, Completion done) override;

    const std::vector<Pending> &GetRequests() const { return m_requests; }
    std::vector<std::string> GetRequestedUrls() const;

    // Completes request nIndex (in order of arrival); false when there is no
    // such request or it was completed already.
    bool Complete(size_t nIndex, const std::string &strBody, int nStatusCode = 200);
    bool Fail(size_t nIndex, int nStatusCode);
    // Forgets every request, finished or not; later ones count from 0.
    void Clear() { m_requests.clear(); }

private:
    bool Finish(size_t nIndex, HtmlResponse response);

    std::vector<Pending> m_requests;
};
