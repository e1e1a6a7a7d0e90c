/*
 * Stands in for the game object and writes the pushes it receives into the shared call log. Pushes
 * with a payload go through Take, which stores a copy of the bytes and logs the name and length;
 * the others log directly and leave the stored bytes alone. A test therefore checks the order in
 * the log and the content in m_lastPayload, and must do the latter before the next push with a
 * payload replaces it.
 */
#pragma once
// A game object that logs each push it is handed with the payload's length
// and keeps the bytes of the last one.
#include <string>
#include <vector>

#include "net/IMJGamePushTarget.h"
#include "net/testing/NotifyCallLog.h"

// Holds a reference to the log, so the log must outlive the spy.
class GamePushSpy : public IMJGamePushTarget {
public:
    explicit GamePushSpy(NotifyCallLog &log) : m_log(log) {}

    // The code goes last in the call to Take but is logged first: code 211000 with 8 bytes gives
    // "game.QueueServerMessage(211000,8)".
    void QueueServerMessage(uint32_t dwCode, Payload body) override { Take("QueueServerMessage", body, dwCode); }
    void OnHandStart() override { m_log.Add("game.OnHandStart()"); }
    void OnHandEnd(Payload result) override { Take("OnHandEnd", result); }
    void OnTileDiscarded(Payload payload) override { Take("OnTileDiscarded", payload); }
    void OnTileDrawn(Payload payload) override { Take("OnTileDrawn", payload); }
    void OnLookOnPermission(Payload payload) override { Take("OnLookOnPermission", payload); }
    void OnHandTiles(Payload payload) override { Take("OnHandTiles", payload); }
    void OnServerTimeout(Payload payload) override { Take("OnServerTimeout", payload); }
    void OnPengAnnounced(Payload payload) override { Take("OnPengAnnounced", payload); }
    void OnPengDone(Payload payload) override { Take("OnPengDone", payload); }
    void OnChiAnnounced(Payload payload) override { Take("OnChiAnnounced", payload); }
    void OnChiDone(Payload payload) override { Take("OnChiDone", payload); }
    void OnGangAnnounced(Payload payload) override { Take("OnGangAnnounced", payload); }
    // One method serves more than one message code, so the code is logged to tell them apart.
    void OnGangDone(uint32_t dwCode, Payload payload) override { Take("OnGangDone", payload, dwCode); }
    void OnFlowerReplaced(Payload payload) override { Take("OnFlowerReplaced", payload); }
    void OnPlayerConnection(Payload payload) override { Take("OnPlayerConnection", payload); }
    void ShowWaitingScreen() override { m_log.Add("game.ShowWaitingScreen()"); }
    void OnPlayerReady(int32_t nChair) override { m_log.Add("game.OnPlayerReady(" + std::to_string(nChair) + ")"); }
    void OnGameAborted() override { m_log.Add("game.OnGameAborted()"); }
    void OnNotify211010(Payload payload) override { Take("OnNotify211010", payload); }
    void OnNotify211011(Payload payload) override { Take("OnNotify211011", payload); }
    void OnNotify211028(Payload payload) override { Take("OnNotify211028", payload); }
    void OnNotify211300() override { m_log.Add("game.OnNotify211300()"); }

    // Owned copy, valid after the caller's buffer is gone. An empty payload empties it, while a
    // push without a payload leaves the earlier bytes in place.
    std::vector<uint8_t> m_lastPayload;

private:
    // "game.Name(length)" or "game.Name(code,length)".
    void Take(const char *pszName, Payload payload, uint32_t dwCode = 0)
    {
        // Assigning replaces the old content as a whole, so a shorter payload leaves no tail of a
        // longer one.
        m_lastPayload.assign(payload.begin(), payload.end());
        // A code of 0 counts as no code and is left out, so a push that really carries code 0 logs
        // the same way as one without a code.
        const std::string strCode = dwCode ? std::to_string(dwCode) + "," : std::string();
        m_log.Add(std::string("game.") + pszName + "(" + strCode + std::to_string(payload.size()) + ")");
    }

    NotifyCallLog &m_log;
};
