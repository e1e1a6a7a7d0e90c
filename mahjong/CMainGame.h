#pragma once
// This game's layer of the game object: its rule constants, the money
// display's planes, the game start (restore, waiting animation or start
// button), its timers, and the step from a closed settlement to the next
// hand. The one instance lives in the application. UI thread only.
#include "mahjong/AIHandEvaluator.h"
#include "mahjong/CMJGame.h"
#include "net/IMJGamePushTarget.h"

#include <array>
#include <cstdint>
#include <span>

class CMainGame : public CMJGame, public IMJGamePushTarget {
public:
    // Timers of the table pane that reach this layer.
    enum Timer : uint32_t {
        kTimerClassic3 = 3,
        kTimerClassic4 = 4,
        kTimerSeeCards = 7,
        kTimerWaiting = 8,
        kTimerTakeOver = 9,
        kTimerTakeOverDraw = 10,
        kTimerTakeOverDiscard = 11,
        kTimerClassic100 = 100,
        kFirstClockTimer = 10000,
    };
    static constexpr int kMoneyDigits = 8;

    CMainGame(IRuleHost &host, CGameRule *pRule = nullptr, IMJGameHost *pGameHost = nullptr);

    uint32_t GetRuleFlags() const override { return 0xC2000; }
    int32_t GetTileFaceCount() const override { return 136; }
    int32_t GetFlowerCount() const override { return 8; }

    void OnGameStart() override;
    void OnTimer(uint32_t dwTimerId) override;
    void CreateCaptionPlanes() override;
    // Called by the settlement dialog once it has hidden itself.
    virtual void OnSettlementClosed();

    // The player's own moves and the table pushes; the handler parts of the
    // game fill them in. An aborted game ends the hand.
    void QueueServerMessage(uint32_t /*dwCode*/, std::span<const uint8_t> /*body*/) override {}
    void OnHandStart() override {}
    void OnHandEnd(Payload) override {}
    void OnTileDiscarded(Payload) override {}
    void OnTileDrawn(Payload) override {}
    void OnLookOnPermission(Payload) override {}
    void OnHandTiles(Payload) override {}
    void OnServerTimeout(Payload) override {}
    void OnPengAnnounced(Payload) override {}
    void OnPengDone(Payload) override {}
    void OnChiAnnounced(Payload) override {}
    void OnChiDone(Payload) override {}
    void OnGangAnnounced(Payload) override {}
    void OnGangDone(uint32_t, Payload) override {}
    void OnFlowerReplaced(Payload) override {}
    void OnPlayerConnection(Payload) override {}
    void ShowWaitingScreen() override { CMJGame::ShowWaitingScreen(); }
    void OnPlayerReady(int32_t) override {}
    void OnGameAborted() override { SetRunningFlagOff(); }
    void OnNotify211010(Payload) override {}
    void OnNotify211011(Payload) override {}
    void OnNotify211028(Payload) override {}
    void OnNotify211300() override {}

    engine::GameEntity *GetMoneyDigit(int i) const { return m_moneyDigits[static_cast<size_t>(i)]; }
    engine::GameEntity *GetMoneyLabel() const { return m_pMoneyLabel; }
    engine::GameEntity *GetDealerDie(int i) const { return m_dealerDice[static_cast<size_t>(i)]; }
    int32_t GetTakeOverWord() const { return m_nTakeOver; }
    bool IsWaitingAnimationOn() const { return m_bWaitingOn; }

    // ---- filled in by later parts of the table ----
    virtual void ShowStartButton() {}
    virtual void ShowSeeCardsButton() {}
    virtual void StartWaitingAnimation() {}
    virtual void ClockStep() {}

    // ---- turn time-out, take-over of seats and auto-play ----
    // Auto-play is on while three or more turns in a row timed out.
    static constexpr int32_t kAutoPlayTimeOuts = 3;
    virtual bool IsAutoPlayOn() const { return m_nTimeOuts >= kAutoPlayTimeOuts; }
    void OnTurnTimeout() override;
    void StopTurnTimers() override;
    virtual void ArmTakeOver();
    virtual int32_t CountSeatsBefore(int32_t nSeat) const;
    virtual void StartTakeOverDelay(uint32_t dwMs);
    virtual void StopTakeOverDelay();
    // Timer 9: the delay is over.
    virtual void OnTakeOverDelay();
    // Timers 10 and 11: draw or discard for the seat the clock points at.
    virtual void OnTakeOverTimer(uint32_t dwTimerId);
    virtual void AutoPlayTick();
    void LoadAIWeights() override;
    virtual int32_t AnalyseSuits(std::span<const int32_t, kFaceListSize> list, int32_t *pMainSuit, int32_t *pOddTile,
                                 int32_t nStrict) const;
    virtual int32_t ChooseBestDiscard();
    virtual int32_t EvaluateHand(std::span<const int32_t, kFaceListSize> hand,
                                 std::span<const int32_t, AIHandEvaluator::kIndexSlots> remaining,
                                 std::span<const int32_t, AIHandEvaluator::kSuitSlots> meldSuits, int32_t nExcluded);
    const AIHandEvaluator::AIWeights &GetAIWeights() const { return m_aiWeights; }
    int32_t GetOffline(int32_t nSeat) const;
    void SetOffline(int32_t nSeat, int32_t bOffline);
    // The own claims and moves hide the operate bar panel first.
    int32_t ExecuteHu() override;
    int32_t ExecuteExposedGang() override;
    int32_t ExecutePeng() override;
    int32_t DrawOwnTile() override;
    void CheckOwnGang() override;
    void FlashMainWindow() override;
    void ToggleAutoPlay() override;

    // ---- hooks the other table issues fill ----
    virtual bool IsJokerRoom() const { return false; }

    // ---- ready icons, waiting animation and see-cards button ----
    void ShowReadyIcons() override;
    // Frame n of the waiting animation: image n mod 4 takes over from the one
    // before it.
    virtual void ShowWaitingFrame(int32_t nFrame);
    virtual void EnableSeeCardsButton();
    engine::GameEntity *GetReadyIcon(int32_t nSeat) const
    {
        return nSeat >= 0 && nSeat < kSeatCount ? m_readyIcons[static_cast<size_t>(nSeat)] : nullptr;
    }
    engine::GameEntity *GetWaitingEntity(int i) const { return m_waitingFrames[static_cast<size_t>(i)]; }

protected:
    // ---- own claims, draw and discard ----
    int32_t ExecuteChi() override;
    int32_t ExecuteConcealedGang(int32_t nFace) override;
    int32_t ExecuteAddedGang(int32_t nFace) override;
    int32_t ReplaceOwnFlower(int32_t nPos) override;
    int32_t DiscardOwnTile(int32_t nPos) override;
    // The joker's tile index in a joker room, else -1.
    int32_t GetJokerIndex() const;
    void ClearOwnSelectionAndRebuild();
    // Steps of the own time-out: a claim the player was choosing tiles for,
    // the added gang among them, and the discard of the drawn tile.
    bool CompleteClaimChoice();
    bool CompleteAddedGang();
    void DiscardOnTimeout();
    void RunAutoPlayRules();
    void AutoPlayOwnGang();
    void AutoPlayChi();
    bool IsButtonClickable(SceneButton eButton) const;
    bool IsChiChoosing();
    // Copies of each tile index not yet seen on the table or in the own hand,
    // and the own exposed melds per suit.
    void CountUnseenTiles(std::span<int32_t, AIHandEvaluator::kIndexSlots> remaining,
                          std::span<int32_t, AIHandEvaluator::kSuitSlots> meldSuits);
    AIHandEvaluator::AIWeights m_aiWeights;

    std::array<engine::GameEntity *, kSeatCount> m_readyIcons {};
    std::array<engine::GameEntity *, 2> m_dealerDice {};
    engine::GameEntity *m_pMoneyLabel = nullptr;
    std::array<engine::GameEntity *, kMoneyDigits> m_moneyDigits {};
    std::array<int32_t, kSeatCount> m_offline {};
    uint32_t m_dwTimer9 = 0;
    int32_t m_nTakeOver = 0;
    std::array<engine::GameEntity *, 4> m_waitingFrames {};
    bool m_bWaitingOn = false;
    uint32_t m_dwTimer8 = 0;
    int32_t m_nWaitingFrame = 0;
    int32_t m_bPlayerLeft = 0;
};
