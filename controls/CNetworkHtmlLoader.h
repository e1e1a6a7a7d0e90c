#pragma once
// The HTML view's loader on Qt Network: GET, or POST when the request has a
// body. A status of 400 or more, a network failure and a transfer that stalls
// past the time-out all complete with bOk false.
#include "controls/IHtmlLoader.h"

#include <QObject>
#include <memory>

class QNetworkAccessManager;

class CNetworkHtmlLoader : public QObject, public IHtmlLoader {
public:
    // A page or picture that sends nothing for this long has failed.
    static constexpr int kDefaultTimeoutMs = 30000;

    explicit CNetworkHtmlLoader(int nTimeoutMs = kDefaultTimeoutMs);
    ~CNetworkHtmlLoader() override;

    void Load(const HtmlRequest &request, Completion done) override;

private:
    std::unique_ptr<QNetworkAccessManager> m_pManager;
    int m_nTimeoutMs;
};
