#pragma once
// The HTML view's loader on Qt Network: GET, or POST when the request has a
// body, of http and https addresses only. A status of 400 or more, a network
// failure, a transfer that stalls past the time-out, a reply longer than
// kMaxReplyBytes and an address of any other scheme (completed without a
// status, nothing read) all complete with bOk false.
#include "controls/IHtmlLoader.h"

#include <QObject>
#include <memory>

class QNetworkAccessManager;

class CNetworkHtmlLoader : public QObject, public IHtmlLoader {
public:
    // A page or picture that sends nothing for this long has failed.
    static constexpr int kDefaultTimeoutMs = 30000;
    // The pages of the game's web server are a few KiB and their pictures
    // some tens: 4 MiB is far above both, and a server that sends without
    // end stops there instead of filling the memory. The transfer is cut
    // off as soon as its length or its bytes pass the cap.
    static constexpr qint64 kMaxReplyBytes = qint64{4} << 20;

    explicit CNetworkHtmlLoader(int nTimeoutMs = kDefaultTimeoutMs);
    ~CNetworkHtmlLoader() override;

    void Load(const HtmlRequest &request, Completion done) override;

private:
    std::unique_ptr<QNetworkAccessManager> m_pManager;
    int m_nTimeoutMs;
};
