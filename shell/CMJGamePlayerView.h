#pragma once
// The mahjong layer's player list: the same pane as CPlayerView, with the
// application's list colour set once at the initial update instead of white
// at every start, and a hand end that first hands the result to the frame's
// tabbed hand-score pane (when it has one), then clears the rule object's
// options word and the onlookers allowed to see the own tiles. This program
// creates CPlayerView; this class is kept for the layer that would use it.
#include "shell/CPlayerView.h"

class CMJGamePlayerView : public CPlayerView {
public:
    static constexpr platform::COLORREF kListBkColor = 0xFFFFF0;

    explicit CMJGamePlayerView(IPaneAppHost &host, QWidget *pParent = nullptr) : CPlayerView(host, pParent) {}

    void OnInitialUpdate() override;
    void OnGameStart() override { CGamePlayerView::OnGameStart(); }
    void OnHandScores(Payload result) override;
};
