/*
 * Plays the proxy's side of a handshake from a list of steps, on a thread of its own, so that a
 * test can run the client in the foreground. The constructor opens the port and starts the thread,
 * which serves one connection and then ends. Received bytes and the client's descriptor are shared
 * with the test's thread under one lock. The destructor wakes the thread by shutting the sockets
 * down and then waits for it.
 */
#pragma once
// A scripted proxy on loopback for one client: it reads each request (a
// fixed count, or up to an empty line), answers with the step's bytes (whole
// or one per send) and then relays the tunnel to a port on loopback.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct FakeProxyStep {
    size_t nRead = 0;              // bytes of the request; 0: up to "\r\n\r\n"
    std::vector<uint8_t> reply;
};

class FakeProxy {
public:
    FakeProxy(std::vector<FakeProxyStep> steps, uint16_t wTunnelPort, bool bByteByByte)
        : m_steps(std::move(steps)), m_wTunnelPort(wTunnelPort), m_bByteByByte(bByteByByte)
    {
        // Port 0 lets the system choose a free one, which getsockname then reads back. The socket
        // listens before the thread starts, so a client may connect as soon as the constructor
        // returns.
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t nLength = sizeof(address);
        bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof(address));
        listen(m_listener, 1);
        getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &nLength);
        m_wPort = ntohs(address.sin_port);
        m_thread = std::thread([this] { Run(); });
    }

    ~FakeProxy()
    {
        shutdown(m_listener, SHUT_RDWR);
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_client >= 0)
                shutdown(m_client, SHUT_RDWR);
        }
        m_thread.join();
        // Closed after the join, so the number cannot be given to another file while the thread
        // still uses it.
        close(m_listener);
    }

    uint16_t GetPort() const { return m_wPort; }
    // Everything the client sent during the handshake, once the proxy is done with it.
    std::vector<uint8_t> GetReceived()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_received;
    }

private:
    bool ReadRequest(int fd, const FakeProxyStep &step, std::vector<uint8_t> &got)
    {
        for (;;) {
            if (step.nRead != 0 && got.size() == step.nRead)
                return true;
            if (step.nRead == 0 && got.size() >= 4 && std::string(got.end() - 4, got.end()) == "\r\n\r\n")
                return true;
            // Reading one byte at a time takes nothing behind the request, so early tunnel data
            // stays in the socket for Relay.
            uint8_t byte = 0;
            if (recv(fd, &byte, 1, 0) != 1)
                return false;
            got.push_back(byte);
        }
    }

    void Run()
    {
        int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_client = fd;
        }
        int nOn = 1;
        // Without this, single bytes could be held back and merged into larger segments.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &nOn, sizeof(nOn));
        bool bOk = true;
        for (const auto &step : m_steps) {
            std::vector<uint8_t> got;
            bOk = ReadRequest(fd, step, got);
            {
                std::lock_guard<std::mutex> guard(m_lock);
                // Stored before the reply goes out, and also when the client left in the middle of
                // a request.
                m_received.insert(m_received.end(), got.begin(), got.end());
            }
            if (!bOk)
                break;
            for (size_t i = 0; i < step.reply.size();) {
                size_t n = m_bByteByByte ? 1 : step.reply.size();
                // A client that refuses the reply may already have closed; the flag turns the
                // SIGPIPE into an error.
                send(fd, step.reply.data() + i, n, MSG_NOSIGNAL);
                i += n;
            }
        }
        if (bOk && m_wTunnelPort != 0)
            Relay(fd);
        // Held over both lines, so the destructor cannot shut down a number that is already
        // closed.
        std::lock_guard<std::mutex> guard(m_lock);
        m_client = -1;
        close(fd);
    }

    void Relay(int fd)
    {
        int target = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(m_wTunnelPort);
        if (connect(target, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0) {
            pollfd entries[2] = {{fd, POLLIN, 0}, {target, POLLIN, 0}};
            uint8_t block[4096];
            while (poll(entries, 2, -1) > 0) {
                // If both sides are ready, the client goes first and the other side gets its turn
                // at the next poll. The end of either side ends the relay.
                int from = entries[0].revents != 0 ? fd : target;
                int to = from == fd ? target : fd;
                ssize_t n = recv(from, block, sizeof(block), 0);
                if (n <= 0 || send(to, block, size_t(n), MSG_NOSIGNAL) != n)
                    break;
            }
        }
        close(target);
    }

    std::vector<FakeProxyStep> m_steps;
    uint16_t m_wTunnelPort;
    bool m_bByteByByte;
    int m_listener = -1;
    uint16_t m_wPort = 0;
    std::thread m_thread;
    std::mutex m_lock;
    int m_client = -1;
    std::vector<uint8_t> m_received;
};
