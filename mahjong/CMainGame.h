#pragma once
// This game's layer of the game object: its rule constants, the money
// display's planes, the game start (restore, waiting animation or start
// button), its timers, and the step from a closed settlement to the next
// hand. The one instance lives in the application. UI thread only.
#include "mahjong/CMJGame.h"
#include "net/IMJGamePushTarget.h"

#include <array>
#include <cstdint>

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
    virtual void OnTakeOverDelay() {}
    virtual void OnTakeOverTimer(uint32_t /*dwTimerId*/) {}
    virtual void ClockStep() {}
    virtual void AutoPlayTick() {}
    // Auto-play is on while three or more turns in a row timed out.
    virtual bool IsAutoPlayOn() const { return m_nTimeOuts >= 3; }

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

    // ---- money, dealer dice and this game's table forms ----
    static constexpr int32_t kMaxStake = 99999999;
    void ShowCaptions() override;
    virtual void ShowDealerDice();
    // Digits of a stake, at least 1 and at most the eight digit planes.
    static int32_t CountDigits(int32_t nValue);
    static int32_t PowerOfTen(int32_t n);
    // A room that plays with a joker: bit 8 of the first room option word.
    bool IsJokerRoom() const;
    void EnableChiChoices() override;
    void EnableGangChoices() override;

protected:
    SeatMeldGeometry GetSeatMeldGeometry(int32_t nSeat) const override;
    bool IsDiceSoundOn() const override { return true; }
    void ClearOfflineMarks() override { m_offline = {}; }
    bool IsJokerIndex(int32_t nIndex) const;

protected:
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
