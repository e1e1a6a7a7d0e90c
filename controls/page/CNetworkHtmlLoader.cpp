#include "controls/page/CNetworkHtmlLoader.h"

#include "controls/page/WebUrl.h"
#include "net/channel/ZelLog.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <algorithm>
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

// The reply's bytes as far as they came, and whether they passed the cap of
// one reply or the request's budget.
struct ReplyBody {
    QByteArray bytes;
    bool bTooLarge = false;
    std::shared_ptr<HtmlBodyHold> pHold;  // with the request's budget
    qint64 nHeldBytes = 0;                // taken from the budget so far
};

// A declared length is taken from the budget whole as soon as it is known,
// so replies that come together do not each take a part and all fail;
// bytes past it, or of a reply that declares none, as they come.
bool HoldReplyBytes(QNetworkReply *pReply, ReplyBody &body, qint64 nBytes)
{
    if (!body.pHold)
        return true;
    const QVariant length = pReply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 nNeeded = std::max(nBytes, length.isValid() ? length.toLongLong() : 0) - body.nHeldBytes;
    if (nNeeded <= 0)
        return true;
    if (!body.pHold->TryTake(nNeeded)) {
        ZelLog::Log("HtmlLoader: %s refused: the bodies held with it would pass their budget",
                    pReply->url().toString(QUrl::FullyEncoded).left(200).toStdString().c_str());
        return false;
    }
    body.nHeldBytes += nNeeded;
    return true;
}

// Moves what the reply holds into the body; false (and the body marked)
// when the reply has passed the cap, by its declared length or its bytes,
// or the budget has no room for it.
bool TakeReplyBytes(QNetworkReply *pReply, ReplyBody &body)
{
    const QVariant length = pReply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > CNetworkHtmlLoader::kMaxReplyBytes)
        body.bTooLarge = true;
    if (body.bTooLarge)
        return false;
    const qint64 nWanted = std::min(pReply->bytesAvailable(), CNetworkHtmlLoader::kMaxReplyBytes + 1 - body.bytes.size());
    if (!HoldReplyBytes(pReply, body, body.bytes.size() + nWanted)) {
        body.bTooLarge = true;
        return false;
    }
    body.bytes += pReply->read(nWanted);
    body.bTooLarge = body.bytes.size() > CNetworkHtmlLoader::kMaxReplyBytes;
    return !body.bTooLarge;
}

HtmlResponse MakeResponse(QNetworkReply *pReply, ReplyBody &body)
{
    HtmlResponse response;
    QVariant status = pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    response.nStatusCode = status.isValid() ? status.toInt() : -1;
    response.bOk = pReply->error() == QNetworkReply::NoError && response.nStatusCode < 400;
    if (response.bOk && TakeReplyBytes(pReply, body)) {
        response.body.assign(body.bytes.begin(), body.bytes.end());
        response.finalUrl = pReply->url();
        response.pHold = std::move(body.pHold);
    } else {
        response.bOk = false;
    }
    return response;
}

// Qt follows a redirect only once it is told to; one that leads elsewhere
// than the request allows ends the transfer before a byte goes there.
void CheckRedirect(QNetworkReply *pReply, const std::function<bool(const QUrl &)> &allow, const QUrl &target)
{
    const QUrl url = pReply->url().resolved(target);
    if (IsWebUrl(url) && (!allow || allow(url))) {
        emit pReply->redirectAllowed();
        return;
    }
    ZelLog::Log("HtmlLoader: redirect to %s refused", url.toString(QUrl::FullyEncoded).left(200).toStdString().c_str());
    pReply->abort();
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
    if (!IsWebUrl(url)) {
        QMetaObject::invokeMethod(this, [done = std::move(done)]() { done(HtmlResponse()); }, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest netRequest(url);
    netRequest.setTransferTimeout(m_nTimeoutMs);
    netRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    netRequest.setMaximumRedirectsAllowed(kMaxRedirects);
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
    if (request.pBodyBudget)
        pBody->pHold = std::make_shared<HtmlBodyHold>(request.pBodyBudget);
    QObject::connect(pReply, &QNetworkReply::redirected, this,
                     [pReply, allow = request.allowRedirect](const QUrl &target) { CheckRedirect(pReply, allow, target); });
    QObject::connect(pReply, &QNetworkReply::readyRead, this, [pReply, pBody]() {
        if (!pBody->bTooLarge && !TakeReplyBytes(pReply, *pBody))
            pReply->abort();
    });
    QObject::connect(pReply, &QNetworkReply::finished, this, [pReply, pBody, done = std::move(done)]() {
        pReply->deleteLater();
        done(MakeResponse(pReply, *pBody));
    });
}
