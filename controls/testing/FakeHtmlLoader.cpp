/*
 * Queues each request with its completion, and lets a test answer them in any order by index
 * through Finish, which both Complete and Fail use.
 */
#include "controls/testing/FakeHtmlLoader.h"

void FakeHtmlLoader::Load(const HtmlRequest &request, Completion done)
{
    m_requests.push_back({request, std::move(done)});
}

std::vector<std::string> FakeHtmlLoader::GetRequestedUrls() const
{
    std::vector<std::string> urls;
    for (const Pending &pending : m_requests)
        urls.push_back(pending.request.strUrl);
    return urls;
}

bool FakeHtmlLoader::Complete(size_t nIndex, const std::string &strBody, int nStatusCode)
{
    HtmlResponse response;
    response.bOk = true;
    response.nStatusCode = nStatusCode;
    response.body.assign(strBody.begin(), strBody.end());
    return Finish(nIndex, std::move(response));
}

bool FakeHtmlLoader::Fail(size_t nIndex, int nStatusCode)
{
    HtmlResponse response;
    response.nStatusCode = nStatusCode;
    return Finish(nIndex, std::move(response));
}

bool FakeHtmlLoader::Finish(size_t nIndex, HtmlResponse response)
{
    if (nIndex >= m_requests.size() || !m_requests[nIndex].done)
        return false;
    // The completion is moved out and its slot emptied before the call, because the callback may
    // call Load and so reallocate m_requests. The empty slot makes a second finish return false.
    IHtmlLoader::Completion done = std::move(m_requests[nIndex].done);
    m_requests[nIndex].done = nullptr;
    done(std::move(response));
    return true;
}
