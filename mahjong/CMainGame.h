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
        kTimerOwnDraw = 12,
        kTimerClassic100 = 100,
        kFirstClockTimer = 10000,
    };
    static constexpr int kMoneyDigits = 8;
    static constexpr bool IsChair(int32_t nChair) { return nChair >= 0 && nChair < kSeatCount; }

    CMainGame(IRuleHost &host, CGameRule *pRule = nullptr, IMJGameHost *pGameHost = nullptr);

    uint32_t GetRuleFlags() const override { return 0xC2000; }
    int32_t GetTileFaceCount() const override { return 136; }
    int32_t GetFlowerCount() const override { return 8; }

    void OnGameStart() override;
    void OnTimer(uint32_t dwTimerId) override;
    void CreateCaptionPlanes() override;
    // Called by the settlement dialog once it has hidden itself.
    virtual void OnSettlementClosed();

    // ---- turn flow: the table pushes and the own moves handed back ----
    // Minimum bodies of the pushes the game reads; a shorter one is ignored.
    static constexpr size_t kMinDrawnBytes = 12;
    static constexpr size_t kMinDiscardedBytes = 88;
    static constexpr size_t kMinFlowerBytes = 28;
    static constexpr size_t kMinAnnounceBytes = 16;
    static constexpr size_t kMinGangAnnouncedBytes = 32;
    static constexpr size_t kMinMeldBytes = 32;
    static constexpr size_t kMinGangDoneBytes = 48;
    static constexpr size_t kMinHandTilesBytes = 12;
    static constexpr size_t kMinLookOnBytes = 24;
    static constexpr size_t kMinConnectionBytes = 20;
    static constexpr size_t kMinPlayerLeftBytes = 8;
    static constexpr size_t kHandResultBytes = 1652;
    static constexpr size_t kResultRecordBytes = 176;
    // Chat colours of the system lines (COLORREF).
    static constexpr uint32_t kSystemTagColour = 255;
    static constexpr uint32_t kSystemTextColour = 4953725;

    void QueueServerMessage(uint32_t dwCode, std::span<const uint8_t> body) override;
    void OnHandStart() override;
    void OnHandEnd(Payload result) override;
    void OnTileDiscarded(Payload payload) override;
    void OnTileDrawn(Payload payload) override;
    void OnLookOnPermission(Payload payload) override;
    void OnHandTiles(Payload payload) override;
    void OnServerTimeout(Payload payload) override;
    void OnPengAnnounced(Payload payload) override;
    void OnPengDone(Payload payload) override;
    void OnChiAnnounced(Payload payload) override;
    void OnChiDone(Payload payload) override;
    void OnGangAnnounced(Payload payload) override;
    void OnGangDone(uint32_t dwCode, Payload payload) override;
    void OnFlowerReplaced(Payload payload) override;
    void OnPlayerConnection(Payload payload) override;
    void ShowWaitingScreen() override { CMJGame::ShowWaitingScreen(); }
    void OnPlayerReady(int32_t nChair) override;
    void OnGameAborted() override;
    void OnNotify211010(Payload payload) override;
    void OnNotify211011(Payload payload) override;
    void OnNotify211028(Payload payload) override;
    void OnNotify211300() override;
    void SetWaitingAnimation(bool bOn);
    virtual void StartWaitingAnimation() { SetWaitingAnimation(true); }
    // The one-second tick of the turn clock.
    virtual void ClockStep();
    void GetTileCopies(int32_t nFace, std::span<int32_t, 4> copies) const override;
    // Every own move the server may echo (melds and flowers) is noted when
    // it is placed, by the broadcast code, the face and the own chair, so
    // that its echo is not placed a second time. A meld's note may come
    // from its request body (words 3-8 laid out as the push's).
    void NoteOwnMove(uint32_t dwCode, int32_t nFace);
    void NoteOwnMeld(uint32_t dwCode, std::span<const uint8_t> body);
    // True once for a noted move: the push is its echo.
    bool IsOwnMoveEcho(uint32_t dwCode, int32_t nChair, int32_t nFace);
    void ClearOwnMoveNotes() { m_nOwnMoves = 0; }
    bool IsPlayerLeft() const { return m_bPlayerLeft != 0; }
    int32_t GetOfflineFlag(int32_t nSeat) const
    {
        return nSeat >= 0 && nSeat < kSeatCount ? m_offline[static_cast<size_t>(nSeat)] : 0;
    }

    engine::GameEntity *GetMoneyDigit(int i) const { return m_moneyDigits[static_cast<size_t>(i)]; }
    engine::GameEntity *GetMoneyLabel() const { return m_pMoneyLabel; }
    engine::GameEntity *GetMoneyTenThousands() const { return m_pMoneyTenThousands; }
    engine::GameEntity *GetDealerDie(int i) const { return m_dealerDice[static_cast<size_t>(i)]; }
    int32_t GetTakeOverWord() const { return m_nTakeOver; }
    bool IsWaitingAnimationOn() const { return m_bWaitingOn; }

    // ---- filled in by later parts of the table ----
    virtual void ShowStartButton();
    virtual void ShowSeeCardsButton();

    // ---- turn time-out, take-over of seats and auto-play ----
    // Auto-play is on while three or more turns in a row timed out.
    static constexpr int32_t kAutoPlayTimeOuts = 3;
    virtual bool IsAutoPlayOn() const { return m_nTimeOuts >= kAutoPlayTimeOuts; }
    void OnTurnTimeout() override;
    void StopTurnTimers() override;
    virtual void ArmTakeOver();
    virtual int32_t CountSeatsBefore(int32_t nSeat) const;
    virtual void StartTakeOverDelay(uint32_t dwMs) { StartPaneTimer(kTimerTakeOver, dwMs); }
    virtual void StopTakeOverDelay() { StopPaneTimer(kTimerTakeOver); }
    // Timer 9: the delay is over.
    virtual void OnTakeOverDelay();
    // Timers 10 and 11: draw or discard for the seat the clock points at.
    virtual void OnTakeOverTimer(uint32_t dwTimerId);
    // The own draw of a time-out. One the server refused is asked again by
    // timer 12 every second while the own seat is still due to draw, at most
    // the claim seconds (30 at most) and one more times; one lost on the way,
    // cut short by the connection, met with an empty wall or answered with a
    // status the connection does not take for a refusal is not.
    void DrawOwnTileOrRetry();
    void OnOwnDrawRetry();
    void StopOwnDrawRetry() { StopPaneTimer(kTimerOwnDraw); }
    bool IsOwnDrawDue() const;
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
    // A seat's ready icon: at its marker, moved clear of the tiles and of
    // the dice that seat shows as banker.
    engine::Rect GetReadyIconRect(int32_t nSeat) const;
    // The waiting frames' centre: beside the own seat, on the pane.
    engine::EnginePoint GetWaitingFramesCentre() const;


    // ---- money, dealer dice and this game's table forms ----
    static constexpr int32_t kMaxStake = 99999999;
    static constexpr int32_t kDealerDieSize = 40;
    void ShowCaptions() override;
    virtual void ShowDealerDice();
    // The centres of the banker's two dice beside that seat, kept on the
    // table together.
    std::array<engine::EnginePoint, 2> GetDealerDicePlaces(int32_t nSeat) const;
    // The ready icons, the waiting frames, the stake and the dice follow a
    // new pane size.
    void PlaceTableItems() override;
    // Digits of a stake, at least 1 and at most the eight digit planes.
    static int32_t CountDigits(int32_t nValue);
    // What the stake display spans from the icon's left to the unit's right:
    // nDigits digits, and the 万 of the short form when bTenThousands.
    static int32_t GetMoneyWidth(int32_t nDigits, bool bTenThousands);
    static int32_t PowerOfTen(int32_t n);
    // A room that plays with a joker: bit 8 of the first room option word.
    bool IsJokerRoom() const;
    void EnableChiChoices() override;
    void EnableGangChoices() override;

protected:
    void ShowSceneButton(SceneButton e);
    void PlaceReadyIcons();
    void PlaceMoneyDisplay();
    void PlaceDealerDice();
    SeatMeldGeometry GetSeatMeldGeometry(int32_t nSeat) const override;
    bool IsDiceSoundOn() const override { return true; }
    void ClearOfflineMarks() override { m_offline = {}; }
    bool IsJokerIndex(int32_t nIndex) const;

protected:
    // ---- own claims, draw and discard ----
    int32_t ExecuteChi() override;
    int32_t ExecuteConcealedGang(int32_t nFace) override;
    int32_t ExecuteAddedGang(int32_t nFace) override;
    int32_t ReplaceOwnFlower(int32_t nPos) override;
    int32_t DiscardOwnTile(int32_t nPos) override;
    // The server's echo of an own meld or flower is not placed a second time.
    void OnOwnMovePlaced(uint32_t dwCode, int32_t nFace) override { NoteOwnMove(dwCode, nFace); }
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
    // The 万 between the digits and the unit when the whole amount is wider
    // than the info area (a stake of seven or eight digits).
    engine::GameEntity *m_pMoneyTenThousands = nullptr;
    std::array<engine::GameEntity *, kMoneyDigits> m_moneyDigits {};
    int32_t m_nMoneyDigitsShown = 0;
    bool m_bMoneyInTenThousands = false;
    std::array<int32_t, kSeatCount> m_offline {};
    // Timers 9 and 12 of the table pane: a start while one runs leaves it
    // as it is; the flag of each says whether it runs.
    bool *GetPaneTimerFlag(uint32_t dwTimerId);
    void StartPaneTimer(uint32_t dwTimerId, uint32_t dwPeriodMs);
    void StopPaneTimer(uint32_t dwTimerId);
    bool m_bTakeOverDelayRunning = false;
    bool m_bOwnDrawRetryRunning = false;
    int32_t m_nOwnDrawRetriesLeft = 0;
    int32_t m_nTakeOver = 0;
    std::array<engine::GameEntity *, 4> m_waitingFrames {};
    bool m_bWaitingOn = false;
    uint32_t m_dwTimer8 = 0;
    int32_t m_nWaitingFrame = 0;
    int32_t m_bPlayerLeft = 0;

    // ---- turn flow ----
    void ShowReadyIcon(int32_t nSeat, bool bShow);
    void RevealHandsAtEnd(std::span<const int32_t> result);
    void PlayHandEndVoice(std::span<const int32_t> result);
    void HideCaptionPlanes();
    void FillClaimRecords(int32_t nSeat, int32_t nFace, std::span<const int32_t, 4> claimFlags);
    void PlaceMeld(uint32_t dwCode, int32_t nSeat, std::span<const uint8_t> body);
    struct OwnMove {
        uint32_t dwCode = 0;
        int32_t nFace = 0;
        int32_t nChair = 0;
        bool operator==(const OwnMove &) const = default;
    };
    // A turn lays at most the eight flowers and a few gangs before their
    // echoes come; a fuller list forgets its oldest note.
    static constexpr size_t kMaxOwnMoveNotes = 16;
    std::array<OwnMove, kMaxOwnMoveNotes> m_ownMoves {};
    size_t m_nOwnMoves = 0;
};
