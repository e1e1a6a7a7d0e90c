#pragma once
// The mahjong request layer: the player's moves and the look-at-tiles
// requests, and the rule for game codes (above 220000): a waited request
// that fails while the connection still stands starts the application's
// network check and returns false; every other outcome returns true, the
// status telling the truth (1031 when the connection is gone). After a
// waited move that returned true the layer hands its own body to the game
// under the code of the matching broadcast.
//
// Move bodies are built by the game and passed with their size; a body
// shorter than its request's length is refused before anything is sent.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "net/CGameConnection.h"
#include "net/IMJGameConnectionApp.h"

class CMJGameConnection : public CGameConnection {
public:
    static constexpr size_t kResultBytes = 32;
    static constexpr size_t kGangResultBytes = 48;
    // SendDiscardStatus's answer when the request returned false.
    static constexpr uint32_t kDiscardFailed = 10100;
    // A draw or flower replacement the server cannot serve.
    static constexpr uint32_t kStatusNoTile = 229101;
    // The server asks which tiles a claim takes: no refusal.
    static constexpr uint32_t kStatusChooseTiles = 210050;
    // The server's refusals of a discard, and of any other move made out of
    // its time (a draw while its claim window is still open).
    static constexpr uint32_t kStatusDiscardRefused = 229450;
    static constexpr uint32_t kStatusMoveRefused = 229451;

    // Whether a status is one of the server's answers that refuse a request
    // as it stands, so that asking again later may succeed. Success, the
    // connection's own statuses (no answer, not connected), an empty wall
    // and statuses this client does not know are none.
    static bool IsRefusal(uint32_t dwStatus);

    explicit CMJGameConnection(IMJGameConnectionApp &app);

    bool Request(std::string &strText, uint32_t dwCode, std::span<const uint8_t> body, uint32_t &dwStatus,
                 std::vector<uint8_t> &reply, bool bWait) override;
    std::chrono::milliseconds GetRequestTimeout(uint32_t dwCode) const override;

    virtual bool RequestLookAtTiles();
    virtual bool SetLookAtTilesPermission(uint32_t dwLookerId, uint32_t dwAllow);
    virtual bool SendPass(std::string &strText, std::span<const uint8_t> body);
    // The status; 0 after a false request.
    virtual uint32_t SendWin(std::string &strText, std::span<const uint8_t> body);
    // *pdwStatus gets the status even when the result is false.
    virtual bool SendAction(std::string &strText, std::span<const uint8_t> body, uint32_t dwCode,
                            std::span<uint8_t, kResultBytes> result, uint32_t *pdwStatus);
    virtual bool SendPengMeld(std::string &strText, std::span<const uint8_t> body, uint32_t *pdwStatus);
    virtual bool SendChiMeld(std::string &strText, std::span<const uint8_t> body, uint32_t *pdwStatus);
    virtual bool SendChi(std::string &strText, std::span<const uint8_t> body);
    virtual bool SendPeng(std::string &strText, std::span<const uint8_t> body);
    virtual bool SendGang(std::string &strText, std::span<const uint8_t> body,
                          std::span<uint8_t, kGangResultBytes> result);
    // The discard body is 104 bytes and 4 for each entry its word at byte
    // 100 counts; a count that runs past the body is refused.
    virtual bool SendDiscardAndWait(std::string &strText, std::span<const uint8_t> body);
    // The status; kDiscardFailed when the request returned false.
    virtual uint32_t SendDiscardStatus(std::string &strText, std::span<const uint8_t> body);
    virtual bool SendDiscard(std::string &strText, std::span<const uint8_t> body);
    // *pdwStatus gets the status even when the result is false: the
    // server's, or the connection's own (time-out, connection gone), or 0
    // when nothing went out.
    virtual bool SendDrawAndWait(std::string &strText, std::span<const uint8_t> body,
                                 std::span<uint8_t, kResultBytes> result, uint32_t *pdwStatus = nullptr);
    virtual bool SendDraw(std::string &strText, std::span<const uint8_t> body);
    virtual bool SendReplaceFlower(std::string &strText, std::span<const uint8_t> body,
                                   std::span<uint8_t, kResultBytes> result);
    virtual bool Send229405();
    virtual bool Send229500(uint32_t dwValue);
    virtual bool Send229505();

protected:
    IMJGameConnectionApp &GetMJApp() const { return m_mjApp; }

private:
    // One move: the request, then (when it returned true and dwLocalCode is
    // not 0) the body to the game. Bodies too short are refused unsent.
    bool SendMove(std::string &strText, uint32_t dwCode, std::span<const uint8_t> body, size_t nLength, bool bWait,
                  uint32_t dwLocalCode, uint32_t &dwStatus, std::vector<uint8_t> &reply);
    bool SendDiscardMove(std::string &strText, std::span<const uint8_t> body, bool bWait, uint32_t dwLocalCode,
                         uint32_t &dwStatus);
    bool SendDrawLike(std::string &strText, uint32_t dwCode, std::span<const uint8_t> body, size_t nLength,
                      uint32_t dwLocalCode, std::span<uint8_t, kResultBytes> result, uint32_t &dwStatus);
    bool SendHeadOnly(uint32_t dwCode, uint32_t dwWord16, size_t nLength);

    IMJGameConnectionApp &m_mjApp;
};
