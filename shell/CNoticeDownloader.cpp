#include "shell/CNoticeDownloader.h"

#include "platform/GbkText.h"
#include "shell/ShellMessages.h"
#include "shell/ShellText.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <strings.h>

CNoticeDownloader::CNoticeDownloader(platform::HWND hFrame, QObject *pParent)
    : QObject(pParent), m_hFrame(hFrame)
{
}

CNoticeDownloader::~CNoticeDownloader()
{
    // The replies go with the manager; their downloads are dropped unposted.
    for (auto &entry : m_running)
        entry.first->disconnect(this);
}

void CNoticeDownloader::Start(std::string strAddress, const std::string &strLocalFile)
{
    EnsureSchemePrefix(strAddress);
    auto pDownload = std::make_unique<NoticeDownload>();
    pDownload->strAddress = strAddress;
    pDownload->strLocalFile = strLocalFile;
    QUrl url(QString::fromStdString(platform::GbkToUtf8(strAddress)));
    // Made on the first download: a frame that never downloads never loads
    // the network stack.
    if (m_pManager == nullptr) {
        m_pManager = new QNetworkAccessManager(this);
        connect(m_pManager, &QNetworkAccessManager::finished, this,
                [this](QNetworkReply *pReply) { OnFinished(pReply); });
    }
    QNetworkReply *pReply = m_pManager->get(QNetworkRequest(url));
    // The reply buffers no more than one byte past the cap before the
    // progress below cuts it off; a declared length over the cap ends it at
    // once.
    pReply->setReadBufferSize(kMaxNoticeBytes + 1);
    connect(pReply, &QNetworkReply::downloadProgress, this, [pReply](qint64 nReceived, qint64 nTotal) {
        if (nReceived > kMaxNoticeBytes || nTotal > kMaxNoticeBytes)
            pReply->abort();
    });
    // Progress signals are throttled: the one that would show the buffer
    // full may never come once the full buffer stops the reading, so the
    // buffered bytes are checked on every arrival as well.
    connect(pReply, &QNetworkReply::readyRead, this, [pReply] {
        if (pReply->bytesAvailable() > kMaxNoticeBytes)
            pReply->abort();
    });
    m_running.emplace_back(pReply, std::move(pDownload));
    ++m_nStarted;
}

void CNoticeDownloader::OnFinished(QNetworkReply *pReply)
{
    auto it = std::find_if(m_running.begin(), m_running.end(), [pReply](const auto &entry) {
        return entry.first == pReply;
    });
    if (it == m_running.end())
        return;
    std::unique_ptr<NoticeDownload> pDownload = std::move(it->second);
    m_running.erase(it);
    pReply->deleteLater();
    if (pReply->error() == QNetworkReply::NoError)
        pDownload->bWritten = WriteNotice(pReply, pDownload->strLocalFile);
    platform::PostMessage(m_hFrame, WM_FRAME_NOTIFYFILE, 0, 0, std::move(pDownload));
}

bool CNoticeDownloader::WriteNotice(QNetworkReply *pReply, const std::string &strFile)
{
    QByteArray first = pReply->read(kChunkBytes);
    const size_t nMarker = std::strlen(kMarker);
    if (size_t(first.size()) < nMarker || strncasecmp(first.constData(), kMarker, nMarker) != 0)
        return false;
    QFile file(QString::fromStdString(strFile));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    qint64 nWritten = 0;
    for (QByteArray chunk = first; !chunk.isEmpty(); chunk = pReply->read(kChunkBytes)) {
        nWritten += chunk.size();
        // An answer that ended before its progress was seen.
        if (nWritten > kMaxNoticeBytes || file.write(chunk) != chunk.size()) {
            file.remove();
            return false;
        }
    }
    return true;
}
