#pragma once
// How the HTML view fetches its pages and pictures. The view hands a request
// and a completion to the loader; the loader calls the completion later, at
// most once, on the thread that made the request, and never after the loader
// itself is gone. The view's completion only posts a window message, so no
// page handling runs inside a blocking wait.
#include <QUrl>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The bytes of reply bodies that the requests sharing it hold at once: the
// loader takes bytes from it as they arrive, and a body is given back when
// the last copy of its response is gone. A reply that would pass the cap
// fails. Single-threaded, as the loader and the view are.
class HtmlBodyBudget {
public:
    explicit HtmlBodyBudget(int64_t nCapBytes) : m_nCapBytes(nCapBytes) {}

    bool TryTake(int64_t nBytes)
    {
        if (nBytes < 0 || nBytes > m_nCapBytes - m_nHeldBytes)
            return false;
        m_nHeldBytes += nBytes;
        return true;
    }
    void Give(int64_t nBytes) { m_nHeldBytes -= nBytes; }
    int64_t GetCapBytes() const { return m_nCapBytes; }
    int64_t GetHeldBytes() const { return m_nHeldBytes; }

private:
    int64_t m_nCapBytes;
    int64_t m_nHeldBytes = 0;
};

// Bytes taken from a budget, given back when the hold goes.
class HtmlBodyHold {
public:
    explicit HtmlBodyHold(std::shared_ptr<HtmlBodyBudget> pBudget) : m_pBudget(std::move(pBudget)) {}
    ~HtmlBodyHold() { m_pBudget->Give(m_nBytes); }
    HtmlBodyHold(const HtmlBodyHold &) = delete;
    HtmlBodyHold &operator=(const HtmlBodyHold &) = delete;

    bool TryTake(int64_t nBytes)
    {
        if (!m_pBudget->TryTake(nBytes))
            return false;
        m_nBytes += nBytes;
        return true;
    }

private:
    std::shared_ptr<HtmlBodyBudget> m_pBudget;
    int64_t m_nBytes = 0;
};

struct HtmlRequest {
    // What the loader fetches: the address as the view parsed it and, where
    // the filter is on, checked it.
    QUrl url;
    std::string strUrl;  // its text as the caller gave it (GBK), for logs and records only
    std::string strHeaders;  // extra header lines, "Name: value\r\n" each
    std::vector<uint8_t> postData;
    bool bPost = false;
    // Asked before each redirect is followed, with the address it leads to
    // (a web address: the loader follows no other); none follows every
    // web address.
    std::function<bool(const QUrl &)> allowRedirect;
    // Shared by the requests whose bodies are held together; none: only the
    // loader's cap of one reply.
    std::shared_ptr<HtmlBodyBudget> pBodyBudget;
};

struct HtmlResponse {
    bool bOk = false;
    // The HTTP status when the server answered, -1 when none came (no
    // connection, time-out, a scheme the loader cannot fetch).
    int nStatusCode = -1;
    std::vector<uint8_t> body;
    // The address the body came from, after the redirects followed; empty
    // when none came.
    QUrl finalUrl;
    // The body's bytes in the request's budget, if it had one.
    std::shared_ptr<HtmlBodyHold> pHold;
};

class IHtmlLoader {
public:
    using Completion = std::function<void(HtmlResponse)>;
    virtual ~IHtmlLoader() = default;
    virtual void Load(const HtmlRequest &request, Completion done) = 0;
};
