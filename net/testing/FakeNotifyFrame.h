#pragma once
// A main frame that hands out the fake panes (each may be taken away) and
// logs its own calls. The modal box runs a hook, which a test uses to play
// the pushes a nested event loop would deliver.
#include <functional>
#include <string>

#include "net/IGameNotifyFrame.h"
#include "net/testing/FakeNotifyPanes.h"

class FakeNotifyFrame : public IGameNotifyFrame {
public:
    explicit FakeNotifyFrame(NotifyCallLog &log) : m_log(log), m_chat(log), m_players(log), m_table(log), m_ranking(log)
    {
    }

    IGameChatView *GetChatView() override { return m_bHasChat ? &m_chat : nullptr; }
    IGamePlayerView *GetPlayerView() override { return &m_players; }
    IGameTableView *GetTableView() override { return m_bHasTable ? &m_table : nullptr; }
    IGameRankingView *GetRankingView() override { return m_bHasRanking ? &m_ranking : nullptr; }
    void SetActive(bool bActive) override { m_log.Add(std::string("frame.SetActive(") + (bActive ? "1" : "0") + ")"); }
    void BringToForeground() override { m_log.Add("frame.BringToForeground()"); }
    void ShowModalMessage(const std::string &strText) override
    {
        m_log.Add("frame.ShowModalMessage(" + strText + ")");
        if (m_onModal)
            m_onModal();
        m_log.Add("frame.ModalClosed()");
    }
    void DestroyNow() override { m_log.Add("frame.DestroyNow()"); }

    bool m_bHasChat = true;
    bool m_bHasTable = true;
    // This game's frame has no ranking pane.
    bool m_bHasRanking = false;
    std::function<void()> m_onModal;

private:
    NotifyCallLog &m_log;
    FakeChatView m_chat;
    FakePlayerView m_players;
    FakeTableView m_table;
    FakeRankingView m_ranking;
};
