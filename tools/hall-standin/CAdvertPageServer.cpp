#include "tools/hall-standin/CAdvertPageServer.h"

#include <QHostAddress>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <memory>

namespace {

using Files = std::map<QString, CAdvertPageServer::File>;

QByteArray MakeAnswer(int nStatus, const char *pszReason, const CAdvertPageServer::File &file, bool bBody)
{
    QByteArray out = "HTTP/1.0 " + QByteArray::number(nStatus) + ' ' + pszReason + "\r\n";
    if (!file.type.isEmpty())
        out += "Content-Type: " + file.type + "\r\n";
    out += "Content-Length: " + QByteArray::number(file.body.size()) + "\r\nConnection: close\r\n\r\n";
    if (bBody)
        out += file.body;
    return out;
}

// The answer to a request whose head (up to its blank line) is whole.
QByteArray AnswerHead(const QByteArray &head, const Files &files)
{
    const QList<QByteArray> words = head.left(head.indexOf("\r\n")).split(' ');
    if (words.size() != 3 || !words[2].startsWith("HTTP/1."))
        return MakeAnswer(400, "Bad Request", {}, false);
    if (words[0] != "GET" && words[0] != "HEAD")
        return MakeAnswer(405, "Method Not Allowed", {}, false);
    QByteArray path = words[1];
    if (const qsizetype nQuery = path.indexOf('?'); nQuery >= 0)
        path.truncate(nQuery);
    const auto it = files.find(QString::fromLatin1(path));
    if (it == files.end())
        return MakeAnswer(404, "Not Found", {"text/plain", "not found\n"}, words[0] == "GET");
    return MakeAnswer(200, "OK", it->second, words[0] == "GET");
}

void Answer(QTcpSocket *pSocket, const QByteArray &answer)
{
    pSocket->setProperty("answered", true);
    pSocket->write(answer);
    pSocket->disconnectFromHost();
}

// Reads what has come, never more than the cap, and answers once the head
// is whole or the cap is passed.
void ReadRequest(QTcpSocket *pSocket, const Files &files)
{
    if (pSocket->property("answered").toBool()) {
        pSocket->readAll();
        return;
    }
    QByteArray head = pSocket->property("head").toByteArray();
    head += pSocket->read(CAdvertPageServer::kMaxRequestBytes + 1 - head.size());
    pSocket->setProperty("head", head);
    if (const qsizetype nEnd = head.indexOf("\r\n\r\n"); nEnd >= 0)
        Answer(pSocket, AnswerHead(head.left(nEnd + 2), files));
    else if (head.size() > CAdvertPageServer::kMaxRequestBytes)
        Answer(pSocket, MakeAnswer(431, "Request Header Fields Too Large", {}, false));
}

void Listen(QObject *pContext, const Files &files, uint16_t &nPort)
{
    auto *pServer = new QTcpServer(pContext);
    pServer->setMaxPendingConnections(CAdvertPageServer::kMaxConnections);
    if (!pServer->listen(QHostAddress::LocalHost, 0))
        return;
    nPort = pServer->serverPort();
    auto pOpen = std::make_shared<int>(0);
    auto pFiles = std::make_shared<const Files>(files);
    QObject::connect(pServer, &QTcpServer::newConnection, pServer, [pServer, pOpen, pFiles] {
        while (QTcpSocket *pSocket = pServer->nextPendingConnection()) {
            if (*pOpen >= CAdvertPageServer::kMaxConnections) {
                pSocket->abort();
                pSocket->deleteLater();
                continue;
            }
            ++*pOpen;
            QObject::connect(pSocket, &QTcpSocket::disconnected, pSocket, [pSocket, pOpen] {
                --*pOpen;
                pSocket->deleteLater();
            });
            QObject::connect(pSocket, &QTcpSocket::readyRead, pSocket,
                             [pSocket, pFiles] { ReadRequest(pSocket, *pFiles); });
            ReadRequest(pSocket, *pFiles);
        }
    });
}

}  // namespace

CAdvertPageServer::CAdvertPageServer() = default;

CAdvertPageServer::~CAdvertPageServer()
{
    Stop();
}

void CAdvertPageServer::AddFile(const QString &strPath, File file)
{
    m_files[strPath] = std::move(file);
}

bool CAdvertPageServer::Start()
{
    Stop();
    m_pThread = std::make_unique<QThread>();
    m_pContext = new QObject;
    m_pContext->moveToThread(m_pThread.get());
    m_pThread->start();
    uint16_t nPort = 0;
    QMetaObject::invokeMethod(
        m_pContext, [this, &nPort] { Listen(m_pContext, m_files, nPort); }, Qt::BlockingQueuedConnection);
    m_nPort = nPort;
    if (m_nPort == 0)
        Stop();
    return m_nPort != 0;
}

void CAdvertPageServer::Stop()
{
    if (!m_pThread)
        return;
    // The thread deletes what it holds as it ends.
    m_pContext->deleteLater();
    m_pContext = nullptr;
    m_pThread->quit();
    m_pThread->wait();
    m_pThread.reset();
    m_nPort = 0;
}
