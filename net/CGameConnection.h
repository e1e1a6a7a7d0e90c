#pragma once
// The program's conversation with the game server: the channel plus the
// hall's proxy settings, the channel key, the connect (direct or through the
// proxy) with its greeting, one request operation that every table and game
// request passes (per-code time-out, wait cursor, status and text), the
// status texts, the version check and the generic table requests.
//
// Threads: every operation runs on the UI thread; the channel's worker only
// receives and hands pushes to the notify sink. A waited request blocks its
// caller in slices that run the installed wait pump.
//
// Texts are GBK. Reply blocks belong to the caller (a vector, freed with it).
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "net/IGameConnectionApp.h"
#include "net/channel/CProxySocket.h"
#include "net/channel/ZelSocket.h"

// The [PROXY] section of the hall's ini file.
struct ProxySettings {
    int nNeed = 0;
    int nPort = 1080;
    int nSock = 3;  // 1 SOCKS4, 2 SOCKS4A, 3 SOCKS5, 4 HTTP CONNECT
    std::string strHost;
    std::string strUser;
    std::string strPassword;
};

class CGameConnection : public ZelSocket {
public:
    // Statuses of the replies and the two the connection makes itself.
    static constexpr uint32_t kStatusSuccess = 10;
    static constexpr uint32_t kStatusTimedOut = 1030;
    static constexpr uint32_t kStatusNotConnected = 1031;
    // Texts of the settings and the stored names hold at most this many bytes.
    static constexpr size_t kNameBytes = 31;
    static constexpr size_t kEnterRecordBytes = 108;
    static constexpr size_t kEnterBodyBytes = kEnterRecordBytes + kWireUserRecordBytes;

    // The request codes of this layer.
    enum : uint32_t {
        kCodeEnterGame = 200110,
        kCodeCheckVersion = 201001,
        kCode201020 = 201020,
        kCodeLeaveTable = 201120,
        kCodeRequestLeave = 201125,
        kCode201130 = 201130,
        kCodeRequestGameData = 201140,
        kCodeReady = 201160,
        kCode201180 = 201180,
        kCodeCallPlayer = 201200,
        kCodeChatText = 201210,
        kCode201211 = 201211,
    };

    explicit CGameConnection(IGameConnectionApp &app);
    ~CGameConnection() override;

    // Installs the channel key (AES-128, every message encrypted, none
    // compressed). Before the first connect; false while connected.
    virtual bool EnableEncryption();
    virtual void Disconnect();
    // Closes first, whatever the state. When the proxy could not be used
    // (not reached, refused us or our credentials) sets *pnProxyFailed to 1,
    // never to 0: the caller presets it. A proxy that answered that the game
    // server is down leaves it alone, as a failed direct connect does.
    virtual bool ConnectToServer(const std::string &strName, const std::string &strHost, uint16_t wPort,
                                 int *pnProxyFailed);
    virtual std::string GetProxyHost() const;
    // Where the channel hands every push and loss report (the relay).
    virtual void SetNotifyThread(IZelMessageSink *pSink);
    virtual void LoadProxySettings(const std::string &strIniPath);
    // Sends a request; with bWait waits for its reply and returns it with
    // its status. Without wait, or after a failure, reply comes back empty.
    // Failures: not connected gives 1031, a time-out 1030, a send failure
    // leaves dwStatus as the caller set it; each sets its text.
    virtual bool Request(std::string &strText, uint32_t dwCode, std::span<const uint8_t> body, uint32_t &dwStatus,
                         std::vector<uint8_t> &reply, bool bWait);
    virtual std::chrono::milliseconds GetRequestTimeout(uint32_t dwCode) const;
    // Test seam: no request of those codes (none given: no request at all)
    // waits longer than this (zero: each code's own time). Lets a test walk
    // through a lost reply without the real waits, while the replies that do
    // come keep their own time on a loaded machine.
    void SetRequestTimeoutCap(std::chrono::milliseconds cap, std::vector<uint32_t> codes = {})
    {
        m_timeoutCap = cap;
        m_cappedCodes = std::move(codes);
    }
    // Sets the text of the statuses it knows; any other leaves it as it was.
    virtual void GetErrorText(std::string &strText, uint32_t dwStatus) const;
    IGameConnectionApp &GetApp() const { return m_app; }

    // Table requests. A true RequestLeave means the server refuses the exit.
    virtual bool Send201130();
    virtual bool RequestGameData();
    virtual bool CheckVersion(std::string &strText, uint32_t *pdwServerMajor, uint32_t *pdwServerMinor);
    virtual bool EnterGame(std::string &strText);
    virtual bool SendReady(std::string &strText);
    virtual bool LeaveTable(uint32_t dwUserId, int32_t nChair);
    virtual bool RequestLeave(std::string &strMessage, uint32_t dwUserId, int32_t nChair);
    virtual bool SendChatText(const std::string &strText);
    virtual bool Send201211(const std::string &strText);
    virtual bool CallPlayer(uint32_t dwUserId);
    virtual bool Send201180(uint32_t dwValue);
    virtual bool Send201020();
    // False (record untouched) when the own player record is missing.
    virtual bool BuildEnterRecord(std::span<uint8_t, kEnterRecordBytes> record);
    virtual bool BuildPlayerRecord(std::span<uint8_t, kWireUserRecordBytes> record);
    // Copies the snapshot into the application's table-state block, at
    // most the block's size.
    virtual void StoreGameData(std::span<const uint8_t> data);

    // The text the application shows when ConnectToServer failed.
    std::string GetConnectFailureText(int nProxyFailed) const;

    const ProxySettings &GetProxySettings() const { return m_proxy; }
    uint16_t GetServerPort() const { return m_wServerPort; }
    const std::string &GetServerName() const { return m_strServerName; }
    const std::string &GetServerHost() const { return m_strServerHost; }

private:
    bool ConnectViaProxy(const std::string &strHost, uint16_t wPort, int *pnProxyFailed);
    bool SendChatBody(uint32_t dwCode, const std::string &strText);
    std::vector<uint8_t> BuildLeaveBody(uint32_t dwUserId, int32_t nChair) const;
    bool SendWithoutReply(uint32_t dwCode, std::span<const uint8_t> body);

    IGameConnectionApp &m_app;
    uint16_t m_wServerPort = 0;
    std::string m_strServerName;
    std::string m_strServerHost;
    ProxySettings m_proxy;
    IZelMessageSink *m_pNotifySink = nullptr;
    CGameSocket m_proxySocket;
    std::chrono::milliseconds m_timeoutCap {0};
    std::vector<uint32_t> m_cappedCodes;
};
