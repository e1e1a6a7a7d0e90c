/*
 * Passes a finished hand's result to the bet view before the base class handles it, with rule
 * options and allowed onlookers cleared in between.
 */
#include "shell/CMJGamePlayerView.h"

#include "mahjong/rules/CGameRule.h"
#include "shell/CAdvertBetView.h"
#include "shell/IPaneAppHost.h"

void CMJGamePlayerView::OnInitialUpdate()
{
    CPlayerView::OnInitialUpdate();
    SetListBackground(kListBkColor);
}

void CMJGamePlayerView::OnHandScores(Payload result)
{
    if (CAdvertBetView *pBetView = m_host.GetBetView())
        pBetView->AddHandScores(result);
    if (CGameRule *pRule = m_host.GetGameRule())
        pRule->SetOptions(0);
    ClearAllowedLookers();
    CPlayerView::OnHandScores(result);
}
