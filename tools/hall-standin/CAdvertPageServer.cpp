#include "tools/hall-standin/CAdvertPageServer.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>

#include <sys/eventfd.h>
#include <unistd.h>

#include <future>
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

// The thread's whole life: its server and loop are made, run and ended here.
void Serve(const Files &files, int nStopFd, std::promise<uint16_t> &port)
{
    QEventLoop loop;
    QObject context;
    uint16_t nPort = 0;
    Listen(&context, files, nPort);
    port.set_value(nPort);
    if (nPort == 0)
        return;
    QSocketNotifier stop(nStopFd, QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    loop.exec();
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
    m_nStopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_nStopFd < 0)
        return false;
    std::promise<uint16_t> port;
    std::future<uint16_t> listened = port.get_future();
    m_thread = std::thread([files = m_files, nStopFd = m_nStopFd, port = std::move(port)]() mutable {
        Serve(files, nStopFd, port);
    });
    m_nPort = listened.get();
    if (m_nPort == 0)
        Stop();
    return m_nPort != 0;
}

void CAdvertPageServer::Stop()
{
    if (m_thread.joinable()) {
        const uint64_t nOne = 1;
        [[maybe_unused]] const ssize_t n = write(m_nStopFd, &nOne, sizeof nOne);
        m_thread.join();
    }
    if (m_nStopFd >= 0)
        close(m_nStopFd);
    m_nStopFd = -1;
    m_nPort = 0;
}
