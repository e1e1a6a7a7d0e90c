#pragma once
// The generic layer of the push-notification handler: the table pushes of
// every game (players entering and leaving, chat, table limits, game-over
// notices). Each layer's DispatchPush routes its own codes to its virtual
// handlers and passes the others to the layer below; only the last layer
// (CMainNotifyHandler) is created, one instance owned by the application.
//
// The frame calls Dispatch for every push but the channel's own codes 1 and
// 2, with the payload and its length, and hands over the message's backlog
// ticket; the payload is valid only during the call. Dispatch checks each
// push (minimum length, counts, chairs) before any layer acts on it and logs
// what it refuses. It is not re-entered: a push that arrives while a handler
// runs a nested event loop (a modal box) is copied and handled after the
// current one, in arrival order. The copy keeps the push's ticket until it
// has been handled, so a box that stays up holds the channel's reading at its
// cap instead of collecting whatever the server sends meanwhile.
//
// UI thread only. Texts are GBK.
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "net/IGameNotifyApp.h"
#include "net/channel/ZelBacklog.h"

class IGameChatView;
class IGamePlayerView;
class IGameTableView;

class CGameNotifyHandler {
public:
    using Payload = std::span<const uint8_t>;

    // Timed boxes: count-down seconds and the style of the application's boxes.
    static constexpr int kLimitBoxSeconds = 30;
    static constexpr int kNoticeBoxSeconds = 60;
    static constexpr uint32_t kBoxStyle = 0x41;
    static constexpr int32_t kCallSound = 29012;
    // Each opening period adds this many pixels (at 96 dpi) to its box.
    static constexpr int kOpenPeriodHeight = 12;

    explicit CGameNotifyHandler(IGameNotifyApp &app);
    virtual ~CGameNotifyHandler();
    CGameNotifyHandler(const CGameNotifyHandler &) = delete;
    CGameNotifyHandler &operator=(const CGameNotifyHandler &) = delete;

    void Dispatch(uint32_t dwCode, Payload payload, ZelBacklogTicket ticket = {});

protected:
    virtual void DispatchPush(uint32_t dwCode, Payload payload);

    virtual void OnPlayersUpdate(Payload payload);
    virtual void OnGameAborted(Payload payload);
    virtual void OnChatText(Payload payload);
    virtual void OnServerMessage(Payload payload);
    virtual void OnCallPlayer(Payload payload);
    virtual void OnNotifyHall(Payload payload);
    virtual void OnLookerOnLeave(Payload payload);
    virtual void OnSilverShort(Payload payload);
    virtual void OnScoreShort(Payload payload);
    virtual void OnScoreOverLimit(Payload payload);
    virtual void OnPlayerRoundLimit(Payload payload);
    virtual void OnTableRoundLimit(Payload payload);
    virtual void OnOutsideOpenHours(Payload payload);
    virtual void OnTableNotice(Payload payload);
    virtual void OnGameOverChoice(Payload payload);
    virtual void OnPlayerEnter(Payload payload);
    virtual void OnPlayerLeave(Payload payload);
    virtual void OnTablePlayers(Payload payload);
    // The data behind a table snapshot's seat records; nothing at this layer.
    virtual void OnRankingAlias(Payload handStart);

    IGameNotifyApp &GetApp() const { return m_app; }
    // The main frame's panes; null when the frame or the pane does not exist.
    IGameChatView *GetChatView() const;
    IGamePlayerView *GetPlayerView() const;
    IGameTableView *GetTableView() const;
    // A count-down box, only while the main window exists.
    void ShowBox(const std::string &strText, int nSeconds, int nExtraHeight = 0);

private:
    struct DeferredPush {
        uint32_t dwCode = 0;
        std::vector<uint8_t> payload;
        ZelBacklogTicket ticket;
    };

    void DispatchChecked(uint32_t dwCode, Payload payload);
    void ShowPlayerLimitBox(Payload payload, std::u8string_view text);

    IGameNotifyApp &m_app;
    bool m_bDispatching = false;
    std::deque<DeferredPush> m_deferred;
};
