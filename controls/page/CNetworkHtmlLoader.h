#pragma once
// The HTML view's loader on Qt Network: GET, or POST when the request has a
// body, of web addresses only (IsWebUrl). A status of 400 or more, a network
// failure, a transfer that stalls past the time-out, a reply longer than
// kMaxReplyBytes or past the request's body budget, a redirect the request
// refuses and an address of any other scheme (completed without a status,
// nothing read) all complete with bOk false. Each redirect is checked before
// it is followed: it must lead to a web address the request allows, at most
// kMaxRedirects of them.
#include "controls/page/IHtmlLoader.h"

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
    // An advert address moved once or twice; a chain longer than this is a
    // loop or a server playing.
    static constexpr int kMaxRedirects = 8;

    explicit CNetworkHtmlLoader(int nTimeoutMs = kDefaultTimeoutMs);
    ~CNetworkHtmlLoader() override;

    void Load(const HtmlRequest &request, Completion done) override;

private:
    std::unique_ptr<QNetworkAccessManager> m_pManager;
    int m_nTimeoutMs;
};
