#include "controls/CNetworkHtmlLoader.h"

#include "platform/GbkText.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {

void AddHeaderLines(QNetworkRequest &request, const std::string &strHeaders)
{
    const QList<QByteArray> lines = QByteArray::fromStdString(strHeaders).split('\n');
    for (const QByteArray &line : lines) {
        int nColon = line.indexOf(':');
        if (nColon <= 0)
            continue;
        request.setRawHeader(line.left(nColon).trimmed(), line.mid(nColon + 1).trimmed());
    }
}

HtmlResponse MakeResponse(QNetworkReply *pReply)
{
    HtmlResponse response;
    QVariant status = pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    response.nStatusCode = status.isValid() ? status.toInt() : -1;
    response.bOk = pReply->error() == QNetworkReply::NoError && response.nStatusCode < 400;
    if (response.bOk) {
        QByteArray body = pReply->readAll();
        response.body.assign(body.begin(), body.end());
    }
    return response;
}

}  // namespace

CNetworkHtmlLoader::CNetworkHtmlLoader(int nTimeoutMs)
    : m_pManager(std::make_unique<QNetworkAccessManager>()), m_nTimeoutMs(nTimeoutMs)
{
}

// Replies still in flight are cut off from their completions before the
// manager takes them down, so no completion runs once the loader is gone.
CNetworkHtmlLoader::~CNetworkHtmlLoader()
{
    const QList<QNetworkReply *> replies = m_pManager->findChildren<QNetworkReply *>();
    for (QNetworkReply *pReply : replies)
        pReply->disconnect(this);
}

void CNetworkHtmlLoader::Load(const HtmlRequest &request, Completion done)
{
    QNetworkRequest netRequest(QUrl(QString::fromStdString(platform::GbkToUtf8(request.strUrl))));
    netRequest.setTransferTimeout(m_nTimeoutMs);
    AddHeaderLines(netRequest, request.strHeaders);
    QNetworkReply *pReply = nullptr;
    if (request.bPost) {
        QByteArray body(reinterpret_cast<const char *>(request.postData.data()),
                        static_cast<qsizetype>(request.postData.size()));
        if (!netRequest.header(QNetworkRequest::ContentTypeHeader).isValid())
            netRequest.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        pReply = m_pManager->post(netRequest, body);
    } else {
        pReply = m_pManager->get(netRequest);
    }
    QObject::connect(pReply, &QNetworkReply::finished, this, [pReply, done = std::move(done)]() {
        pReply->deleteLater();
        done(MakeResponse(pReply));
    });
}
