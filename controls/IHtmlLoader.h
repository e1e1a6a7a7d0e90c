#pragma once
// How the HTML view fetches its pages and pictures. The view hands a request
// and a completion to the loader; the loader calls the completion later, at
// most once, on the thread that made the request, and never after the loader
// itself is gone. The view's completion only posts a window message, so no
// page handling runs inside a blocking wait.
#include <QUrl>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct HtmlRequest {
    // What the loader fetches: the address as the view parsed it and, where
    // the filter is on, checked it.
    QUrl url;
    std::string strUrl;  // its text as the caller gave it (GBK), for logs and records only
    std::string strHeaders;  // extra header lines, "Name: value\r\n" each
    std::vector<uint8_t> postData;
    bool bPost = false;
};

struct HtmlResponse {
    bool bOk = false;
    // The HTTP status when the server answered, -1 when none came (no
    // connection, time-out, a scheme the loader cannot fetch).
    int nStatusCode = -1;
    std::vector<uint8_t> body;
};

class IHtmlLoader {
public:
    using Completion = std::function<void(HtmlResponse)>;
    virtual ~IHtmlLoader() = default;
    virtual void Load(const HtmlRequest &request, Completion done) = 0;
};
