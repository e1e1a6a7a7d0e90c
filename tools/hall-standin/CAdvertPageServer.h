#pragma once
// The stand-ins' advert server: a few fixed files over HTTP/1.0, for the
// table's advert pane. It listens on the loopback interface only, on a free
// port, and runs its own thread with an event loop, so that the hall's
// blocking waits never hold a request. A request is read up to its blank
// line, at most kMaxRequestBytes; a GET of a known path gets its file, any
// other request 404 or 400, and every answer closes the connection. At most
// kMaxConnections are open at once; one more is closed unanswered. A
// connection that sends nothing for the idle time (kIdleMs unless told) is
// closed unanswered.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <string>
#include <thread>

class CAdvertPageServer {
public:
    static constexpr int kMaxRequestBytes = 8 * 1024;
    static constexpr int kMaxConnections = 16;
    // The program's loader sends its request at once; a client silent this
    // long holds a place for nothing.
    static constexpr int kIdleMs = 10000;

    struct File {
        QByteArray type;  // the Content-Type
        QByteArray body;
    };

    explicit CAdvertPageServer(int nIdleMs = kIdleMs);
    ~CAdvertPageServer();
    CAdvertPageServer(const CAdvertPageServer &) = delete;
    CAdvertPageServer &operator=(const CAdvertPageServer &) = delete;

    // Before Start: the file served at that path ("/a/b.htm").
    void AddFile(const QString &strPath, File file);
    // Listens on 127.0.0.1; false when it cannot.
    bool Start();
    void Stop();
    // The port listened on, 0 before Start.
    uint16_t GetPort() const { return m_nPort; }

private:
    std::map<QString, File> m_files;
    // The thread makes, runs and ends its server and event loop itself, and
    // ends when the stop descriptor becomes readable: nothing crosses to it
    // through Qt's queues, whose hand-over the thread checker cannot see.
    std::thread m_thread;
    int m_nStopFd = -1;
    int m_nIdleMs;
    uint16_t m_nPort = 0;
};
