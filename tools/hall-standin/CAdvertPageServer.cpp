/*
 * Serves a fixed set of files over HTTP/1.0 from a thread of its own. Start makes an eventfd,
 * launches the thread with a copy of the files and waits on a promise for the port. Serve builds
 * the TCP server and the event loop inside that thread, and each accepted socket gets a Connection
 * that collects the request head and sends what AnswerHead picks. Stop writes to the eventfd,
 * which makes the loop quit, and joins. A file added while the thread runs is served after the
 * next Start.
 */
#include "tools/hall-standin/CAdvertPageServer.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/eventfd.h>
#include <unistd.h>

#include <future>
#include <memory>

namespace {

using Files = std::map<QString, CAdvertPageServer::File>;

// Content-Length gives the body's size even when bBody is false, so a HEAD answer names the length
// that GET would send. An empty type leaves the Content-Type line out.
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

// One connection's state, which lives as long as its socket: the request
// head read so far and whether it was answered. A connection that sends
// nothing for the idle time is closed, so silent clients cannot hold every
// place of the server for ever.
class Connection : public QObject {
public:
    Connection(QTcpSocket *pSocket, std::shared_ptr<const Files> pFiles, int nIdleMs)
        : QObject(pSocket), m_pSocket(pSocket), m_pFiles(std::move(pFiles))
    {
        m_idle.setSingleShot(true);
        m_idle.setInterval(nIdleMs);
        // abort raises disconnected, whose handler in Listen frees the place and deletes the
        // socket, and this object with it as its child.
        QObject::connect(&m_idle, &QTimer::timeout, pSocket, &QTcpSocket::abort);
        QObject::connect(pSocket, &QTcpSocket::readyRead, this, [this] { ReadRequest(); });
        m_idle.start();
        // Bytes may have come before readyRead was connected; without this call they would wait
        // for a further arrival.
        ReadRequest();
    }

private:
    void Answer(const QByteArray &answer)
    {
        m_bAnswered = true;
        m_pSocket->write(answer);
        m_pSocket->disconnectFromHost();
    }

    // Reads what has come, never more than the cap, and answers once the
    // head is whole or the cap is passed.
    void ReadRequest()
    {
        // Late input is thrown away without restarting the timer, so a client that does not take
        // its answer is still cut off.
        if (m_bAnswered) {
            m_pSocket->readAll();
            return;
        }
        m_idle.start();
        // One byte past the cap is let in, which tells a head that is too long from one just at
        // the cap: 8192 bytes without a blank line wait for more, 8193 get 431.
        m_head += m_pSocket->read(CAdvertPageServer::kMaxRequestBytes + 1 - m_head.size());
        // The + 2 keeps the last line's own break: "GET / HTTP/1.0\r\n\r\n" has nEnd 14 and passes
        // 16 bytes, so AnswerHead finds a line end even without header lines.
        if (const qsizetype nEnd = m_head.indexOf("\r\n\r\n"); nEnd >= 0)
            Answer(AnswerHead(m_head.left(nEnd + 2), *m_pFiles));
        else if (m_head.size() > CAdvertPageServer::kMaxRequestBytes)
            Answer(MakeAnswer(431, "Request Header Fields Too Large", {}, false));
    }

    QTcpSocket *m_pSocket;
    std::shared_ptr<const Files> m_pFiles;
    QTimer m_idle;
    QByteArray m_head;
    bool m_bAnswered = false;
};

void Listen(QObject *pContext, const Files &files, int nIdleMs, uint16_t &nPort)
{
    auto *pServer = new QTcpServer(pContext);
    pServer->setMaxPendingConnections(CAdvertPageServer::kMaxConnections);
    if (!pServer->listen(QHostAddress::LocalHost, 0))
        return;
    nPort = pServer->serverPort();
    auto pOpen = std::make_shared<int>(0);
    auto pFiles = std::make_shared<const Files>(files);
    QObject::connect(pServer, &QTcpServer::newConnection, pServer, [pServer, pOpen, pFiles, nIdleMs] {
        while (QTcpSocket *pSocket = pServer->nextPendingConnection()) {
            if (*pOpen >= CAdvertPageServer::kMaxConnections) {
                // Refused before the disconnected handler below is attached, so the count is not
                // lowered for a place that was not taken.
                pSocket->abort();
                pSocket->deleteLater();
                continue;
            }
            ++*pOpen;
            QObject::connect(pSocket, &QTcpSocket::disconnected, pSocket, [pSocket, pOpen] {
                --*pOpen;
                pSocket->deleteLater();
            });
            new Connection(pSocket, pFiles, nIdleMs);
        }
    });
}

// The thread's whole life: its server and loop are made, run and ended here.
void Serve(const Files &files, int nIdleMs, int nStopFd, std::promise<uint16_t> &port)
{
    QEventLoop loop;
    QObject context;
    uint16_t nPort = 0;
    Listen(&context, files, nIdleMs, nPort);
    // Sent on failure too, as 0, because Start blocks on this value.
    port.set_value(nPort);
    if (nPort == 0)
        return;
    // Nothing reads the eventfd, so it stays readable, and a stop signalled before exec still ends
    // the loop.
    QSocketNotifier stop(nStopFd, QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

CAdvertPageServer::CAdvertPageServer(int nIdleMs) : m_nIdleMs(nIdleMs) {}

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
    m_thread = std::thread([files = m_files, nIdleMs = m_nIdleMs, nStopFd = m_nStopFd, port = std::move(port)]() mutable {
        Serve(files, nIdleMs, nStopFd, port);
    });
    m_nPort = listened.get();
    if (m_nPort == 0)
        Stop();
    return m_nPort != 0;
}

void CAdvertPageServer::Stop()
{
    // The join comes before the close, since the thread's notifier watches the descriptor until
    // the thread ends.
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
