#include "controls/CNetworkHtmlLoader.h"


#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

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

// Qt keeps at most this much of a reply unread, so the cap is checked as
// the bytes come rather than after Qt has stored them all.
constexpr qint64 kReadChunkBytes = 64 * 1024;

// The reply's bytes as far as they came, and whether they passed the cap.
struct ReplyBody {
    QByteArray bytes;
    bool bTooLarge = false;
};

// Moves what the reply holds into the body; false (and the body marked)
// when the reply has passed the cap, by its declared length or its bytes.
bool TakeReplyBytes(QNetworkReply *pReply, ReplyBody &body)
{
    const QVariant length = pReply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > CNetworkHtmlLoader::kMaxReplyBytes)
        body.bTooLarge = true;
    if (!body.bTooLarge) {
        body.bytes += pReply->read(CNetworkHtmlLoader::kMaxReplyBytes + 1 - body.bytes.size());
        body.bTooLarge = body.bytes.size() > CNetworkHtmlLoader::kMaxReplyBytes;
    }
    return !body.bTooLarge;
}

HtmlResponse MakeResponse(QNetworkReply *pReply, ReplyBody &body)
{
    HtmlResponse response;
    QVariant status = pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    response.nStatusCode = status.isValid() ? status.toInt() : -1;
    response.bOk = pReply->error() == QNetworkReply::NoError && response.nStatusCode < 400;
    if (response.bOk && TakeReplyBytes(pReply, body))
        response.body.assign(body.bytes.begin(), body.bytes.end());
    else
        response.bOk = false;
    return response;
}

bool IsWebScheme(const QUrl &url)
{
    const QString strScheme = url.scheme().toLower();
    return strScheme == QLatin1String("http") || strScheme == QLatin1String("https");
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
    const QUrl &url = request.url;
    // Qt Network reads files, the program's resources and data addresses
    // as readily as the web; only the web is fetched. Redirects stay with
    // Qt's default, which follows none to another scheme.
    if (!IsWebScheme(url)) {
        QMetaObject::invokeMethod(this, [done = std::move(done)]() { done(HtmlResponse()); }, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest netRequest(url);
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
    pReply->setReadBufferSize(kReadChunkBytes);
    auto pBody = std::make_shared<ReplyBody>();
    QObject::connect(pReply, &QNetworkReply::readyRead, this, [pReply, pBody]() {
        if (!pBody->bTooLarge && !TakeReplyBytes(pReply, *pBody))
            pReply->abort();
    });
    QObject::connect(pReply, &QNetworkReply::finished, this, [pReply, pBody, done = std::move(done)]() {
        pReply->deleteLater();
        done(MakeResponse(pReply, *pBody));
    });
}
