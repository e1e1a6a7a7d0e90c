#pragma once
// The lowest layer of the game object: the whole table state of one mahjong
// table as tile records kept by value in five rows (wall, hands, discards,
// flowers, current tiles), the face numbering, the seat geometry, the meld
// and reveal families of the hand rows and the own hand's selection, sorting
// and classic mouse handling. The layers above replace the per-seat forms
// and the operations that later need the engine's entities.
//
// Relative seats index every row: 3 the own seat at the bottom, 0 the next
// chair (left), 1 the opposite chair (top), 2 the previous chair (right).
// Every accessor checks its seat and position and gives null or -1 outside
// the row, so a chair from the server that maps to no seat changes nothing.
//
// The rule host supplies the own chair, the table pane's size and sounds;
// the rule object (optional) the table-state words and the flower and wild
// questions. Both must outlive the game object. UI thread only.
#include "engine/core/GameBase.h"
#include "engine/core/Rect.h"
#include "mahjong/MJTile.h"
#include "mahjong/rules/CSeatLayout.h"

#include <QFont>
#include <QPixmap>
#include <functional>
#include <map>
#include <string>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CGameRule;
class IClassicTableHost;
class QPainter;
class IMainTableView;
class IRuleHost;

class CMJGameBase : public engine::GameBase {
public:
    static constexpr int32_t kSeatCount = 4;
    static constexpr int32_t kOwnSeat = 3;
    static constexpr int32_t kWallSideTiles = 42;
    static constexpr int32_t kWallTiles = kSeatCount * kWallSideTiles;
    static constexpr int32_t kHandRowTiles = 32;
    static constexpr int32_t kDiscardRowTiles = 36;
    static constexpr int32_t kFlowerRowTiles = 36;
    static constexpr int32_t kFaceListSize = 32;
    // Classic own tile size.
    static constexpr int32_t kOwnTileWidth = 42;
    static constexpr int32_t kOwnTileHeight = 70;
    static constexpr int32_t kSoundTileLift = 29100;
    static constexpr uint32_t kSoundTileLiftFlags = 17;
    // wParam bit of a mouse message while the right button is held.
    static constexpr uint32_t kMouseRButton = 0x2;
    // The classic view's timer that ends the enlarged flipped tile.
    static constexpr uint32_t kTimerFlippedTile = 3;
    static constexpr uint32_t kFlippedTileShowMs = 1000;
    // Tiles lying on the table: 26 x 36 upright, 33 x 32 sideways; sideways
    // tiles along a side seat's edge lie 21 apart.
    static constexpr int32_t kUprightW = 26;
    static constexpr int32_t kUprightH = 36;
    static constexpr int32_t kSidewaysW = 33;
    static constexpr int32_t kSidewaysH = 32;
    static constexpr int32_t kLieStep = 21;
    // The most hand positions a table snapshot restores, and the last one a
    // player may select.
    static constexpr int32_t kMaxRestoredHand = 14;
    static constexpr int32_t kLastSelectablePos = 13;
    static constexpr int32_t kSoundDice = 29101;
    // Sound flags: play to the end before going on.
    static constexpr uint32_t kPlaySync = 0;

    static constexpr bool IsSeat(int32_t nSeat) { return nSeat >= 0 && nSeat < kSeatCount; }
    // A die shows 1 to 6; a server value outside shows no die.
    static constexpr bool IsDieValue(int32_t nValue) { return nValue >= 1 && nValue <= 6; }

    using FaceList = std::span<int32_t, kFaceListSize>;
    using ConstFaceList = std::span<const int32_t, kFaceListSize>;
    using HandRow = std::array<MJTile, kHandRowTiles>;

    // The mouse and drag state of the own hand.
    struct OwnHandPointer {
        int32_t nDraggedFace = 0;
        int32_t nDraggedHighlight = 0;
        int32_t nDragSource = -1;  // hand position, -1 = no drag
        int32_t nSourceX = 0;
        int32_t nSourceY = 0;
        int32_t bDragging = 0;      // a drag follows the mouse
        int32_t bSkipNextLift = 0;  // right after a drop
        int32_t nGrabOffset = 0;    // mouse x minus the tile's left edge
        int32_t nSpare = 0;         // the engine level's drag
    };

    // The turn clock's words (21).
    struct ClockBlock {
        int32_t bShown;
        int32_t bWarning;
        int32_t nSeconds;
        int32_t bDigits;
        int32_t nPointTo;  // 0-7, twice the relative seat to act
        int32_t nHandFrame;
        int32_t nHandX;
        int32_t nHandY;
        int32_t nDigitX;
        int32_t nDigitY;
        int32_t nClockField;  // own claim in progress: 0 none, 1 peng, 2 gang, 3 chi, 4 hu
        int32_t bClaimWindow;
        int32_t nReserved[9];
    };
    static_assert(sizeof(ClockBlock) == 21 * sizeof(int32_t));
    static constexpr int32_t kPointToOwnSeat = 6;
    enum ClockField : int32_t { kFieldNone = 0, kFieldPeng = 1, kFieldGang = 2, kFieldChi = 3, kFieldHu = 4 };

    // A claim option of the last discard, one per operate button.
    struct OperateRecord {
        int32_t nChair;
        int32_t nFace;
        int32_t nCount;
        int32_t nFaces[kFaceListSize];
        int32_t bEnabled;
        int32_t bOtherHu;
        int32_t nGangKind;
    };
    enum OperateButton : int32_t { kOperatePeng = 1, kOperateGang = 2, kOperateChi = 3, kOperateHu = 4, kOperatePass = 5 };
    static constexpr int32_t kOperateRecordCount = 9;

    struct GameMoveRecord {
        uint8_t bytes[80];
    };

    explicit CMJGameBase(IRuleHost &host, CGameRule *pRule = nullptr);
    ~CMJGameBase() override;
    CMJGameBase(const CMJGameBase &) = delete;
    CMJGameBase &operator=(const CMJGameBase &) = delete;

    // ---- set-up ----
    virtual CGameRule *GetGameRule() const { return m_pRule; }
    void SetGameRule(CGameRule *pRule) { m_pRule = pRule; }
    virtual bool IsOnlooker() const { return m_bOnlooker != 0; }
    void SetOnlooker(bool bOnlooker) { m_bOnlooker = bOnlooker ? 1 : 0; }
    int32_t GetViewMode() const { return m_nViewMode; }
    void SetViewMode(int32_t nViewMode) { m_nViewMode = nViewMode; }
    int32_t GetChairCount() const { return m_seatLayout.GetChairCount(); }
    int32_t GetSeatCount2() const { return m_seatLayout.GetSeatCount2(); }
    int32_t GetSeatFlag() const { return m_seatLayout.GetSeatFlag(); }
    void SetSeatCount(int32_t nChairs) { m_seatLayout.SetChairCount(nChairs); }
    void SetSeatCount2(int32_t nSides) { m_seatLayout.SetSeatCount2(nSides); }
    void SetSeatFlag(int32_t nFlag) { m_seatLayout.SetSeatFlag(nFlag); }

    // ---- constants of this layer ----
    virtual uint32_t GetRuleFlags() const { return 0; }
    virtual int32_t GetTileFaceCount() const { return 152; }
    virtual int32_t GetFlowerCount() const { return 0; }
    virtual int32_t GetRowLimit18() const { return 18; }
    virtual int32_t GetHandSize() const { return 14; }

    // ---- faces ----
    virtual int32_t GetSuit(int32_t nFace) const;
    virtual int32_t GetValue(int32_t nFace) const;
    virtual int32_t GetSortKey(int32_t nFace) const;
    // Cell of the face in a tile image strip (47 cells; 46 the back).
    virtual int32_t GetImageColumn(int32_t nFace) const;
    // False without a rule object.
    virtual bool IsFlowerTile(int32_t nFace) const;
    virtual bool IsWildTile(int32_t nFace) const;
    // Wild tiles count only while table-state word 30 is 0.
    bool IsActiveWildTile(int32_t nFace) const;

    // ---- rows: null outside the row ----
    MJTile *GetWallTile(int32_t nIndex);
    MJTile *GetHandTile(int32_t nSeat, int32_t nPos);
    const MJTile *GetHandTile(int32_t nSeat, int32_t nPos) const;
    MJTile *GetDiscardTile(int32_t nSeat, int32_t nPos);
    MJTile *GetFlowerTile(int32_t nSeat, int32_t nPos);
    MJTile *GetCurrentTile(int32_t nSeat);
    const MJTile *GetCurrentTile(int32_t nSeat) const;
    // By (kind, seat, position) as an entity binding names it.
    MJTile *LookupTile(int32_t nKind, int32_t nSeat, int32_t nPos);
    HandRow *GetHandRow(int32_t nSeat);

    // ---- record queries ----
    virtual bool IsHandShown(int32_t nSeat) const;
    virtual int32_t HasDrawnTile(int32_t nSeat) const;
    virtual int32_t FindTileInHand(int32_t nSeat, int32_t nFace) const;
    virtual int32_t GetLastHandTile(int32_t nSeat) const;
    virtual int32_t GetRaisedTile(int32_t nSeat) const;
    virtual int32_t GetHandFaces(int32_t nSeat, FaceList faces) const;
    virtual void SetHandFaces(int32_t nSeat, ConstFaceList faces);
    virtual void SetHandFromList(int32_t nSeat, ConstFaceList faces);
    virtual int32_t GetLastDiscard(int32_t nSeat) const;
    // Null when the seat is invalid or its discards are full.
    virtual MJTile *AddDiscard(int32_t nSeat, int32_t nFace);
    virtual int32_t ClearCurrentTiles();
    virtual void SetWallUsed(int32_t bUsed);
    virtual void SetCurrentTilesUsed(int32_t bUsed);
    virtual void SetDiscardsUsed(int32_t bUsed);
    virtual void TurnHandFaceUp(int32_t nSeat);

    // ---- melds, reveals and hand changes (body offsets in bytes) ----
    static constexpr size_t kBodyDiscarderChair = 16;
    static constexpr size_t kBodyClaimedFace = 20;
    static constexpr size_t kBodyFace2 = 24;
    static constexpr size_t kBodyFace3 = 28;
    static constexpr size_t kBodyFace4 = 32;
    static constexpr size_t kBodyReplacementFace = 40;

    void RevealSeatHand(int32_t nSeat, ConstFaceList faces);
    void RevealWinnerHand(int32_t nSeat, ConstFaceList faces);
    void PlaceChiMeld(int32_t nSeat, std::span<const uint8_t> body);
    void PlacePengMeld(int32_t nSeat, std::span<const uint8_t> body);
    void PlaceExposedGang(int32_t nSeat, std::span<const uint8_t> body);
    void PlaceConcealedGang(int32_t nSeat, std::span<const uint8_t> body);
    void PlaceAddedGang(int32_t nSeat, std::span<const uint8_t> body);

    // Per-seat forms; the dispatchers above call them with seats 0-3 only.
    virtual void RevealSeatHandAt(int32_t nSeat, ConstFaceList faces);
    virtual void RevealWinnerHandAt(int32_t nSeat, ConstFaceList faces);
    virtual void PlaceChiMeldAt(int32_t nSeat, std::span<const uint8_t> body);
    virtual void PlacePengMeldAt(int32_t nSeat, std::span<const uint8_t> body);
    virtual void PlaceExposedGangAt(int32_t nSeat, std::span<const uint8_t> body);
    virtual void PlaceConcealedGangAt(int32_t nSeat, std::span<const uint8_t> body);
    virtual void PlaceAddedGangAt(int32_t nSeat, std::span<const uint8_t> body);
    virtual void ShowWinningTile(int32_t nSeat, int32_t nFace);

    virtual void RemoveClaimTiles(int32_t nSeat, std::span<const uint8_t> body);
    virtual int32_t SetHandFacesFrom1(int32_t nSeat, ConstFaceList faces);
    virtual void RemoveExposedGangTiles(int32_t nSeat, std::span<const uint8_t> body);
    virtual void RemoveConcealedGangTiles(int32_t nSeat, std::span<const uint8_t> body);
    virtual void RemoveAddedGangTile(int32_t nSeat, std::span<const uint8_t> body);
    virtual void CloseHandGap(int32_t nSeat);
    virtual void RemoveTileFromHand(int32_t nSeat, int32_t nFace);
    virtual void MergeDrawnTile(int32_t nSeat);

    // ---- seat geometry ----
    virtual int32_t ChairToSeat(int32_t nChair) const;
    virtual int32_t SeatToChair(int32_t nSeat) const;
    virtual int32_t GetNextChair(int32_t nChair) const;
    virtual int32_t GetPrevChair(int32_t nChair) const;
    virtual int32_t GetOppositeChair(int32_t nChair) const;
    virtual int32_t GetOppositeSeat(int32_t nSeat) const;
    virtual int32_t GetNextSeat(int32_t nSeat) const;
    virtual int32_t GetPrevSeat(int32_t nSeat) const;
    virtual void GetNeighbourSeats(int32_t nSeat, int32_t &nFirst, int32_t &nSecond) const;
    virtual void GetOtherSeats(int32_t nSeat, int32_t &nFirst, int32_t &nSecond) const;
    virtual int32_t GetTableWidth() const;
    virtual int32_t GetTableHeight() const;
    // The seat's hand area in table pane coordinates; the table layout of the
    // level in use gives it (empty here).
    virtual engine::Rect GetSeatRect(int32_t nSeat) const;

    // ---- own hand ----
    virtual void SortTiles(std::span<MJTile> row, int32_t nFirst, int32_t nLast);
    virtual void RaiseTile(int32_t nSeat, int32_t nPos);
    virtual int32_t GetRaisedFaces(FaceList faces) const;
    virtual int32_t MarkFlowersFirst();
    virtual void EnableChiChoices();
    virtual void EnableGangChoices();
    virtual void ClearHighlights();
    virtual int32_t HitTestOwnHand(int32_t x, int32_t y) const;
    virtual int32_t OwnTileAt(int32_t x, int32_t y) const;
    virtual int32_t DropPositionAt(int32_t x, int32_t y) const;
    virtual void DropDraggedTile(int32_t nTarget);
    virtual void FinishDrag();
    virtual int32_t OnTableMouseMove(uint32_t dwFlags, int32_t x, int32_t y);
    virtual int32_t OnTableRButtonDown(uint32_t dwFlags, int32_t x, int32_t y);
    virtual int32_t OnTableRButtonUp(uint32_t dwFlags, int32_t x, int32_t y);
    virtual void OnTableLButtonDown(uint32_t dwFlags, int32_t x, int32_t y);
    virtual int32_t UsesViewControl() const { return 0; }

    // ---- state ----
    OwnHandPointer &GetOwnHandPointer() { return m_pointer; }
    ClockBlock &GetClock() { return m_clock; }
    const ClockBlock &GetClock() const { return m_clock; }
    int32_t GetClockField() const { return m_clock.nClockField; }
    virtual void SetClockField(int32_t nField) { m_clock.nClockField = nField; }
    // An own claim waits for the player's choice of tiles.
    int32_t GetClaimChoiceFlag() const { return m_bClaimChoice; }
    void SetClaimChoiceFlag(int32_t bOpen) { m_bClaimChoice = bOpen; }
    OperateRecord &GetOperateRecord(int32_t nButton);
    virtual void ClearPendingOperation();
    const QFont &GetSeatFont(int32_t nSeat) const;
    // Escapement of a seat font in tenths of a degree.
    int32_t GetSeatFontEscapement(int32_t nSeat) const;

    // ---- own claims, draw and discard; turn time-out ----
    // A move request's body as sent (16 words) and its reply (8 words).
    using MoveBody = std::array<int32_t, 16>;
    using ReplyWords = std::array<int32_t, 8>;
    // Take-over timers of the table pane: draw and discard for another seat.
    static constexpr uint32_t kTimerDrawForSeat = 10;
    static constexpr uint32_t kTimerDiscardForSeat = 11;
    static constexpr uint32_t kTakeOverPeriodMs = 1000;
    // Reply statuses of the move requests.
    static constexpr uint32_t kStatusDone = 10;
    static constexpr uint32_t kStatusChooseTiles = 210050;
    static constexpr uint32_t kStatusRequestFailed = 10100;
    static constexpr int32_t kHuOptionBit = 0x08;
    // A lost request (status 0 or 10100) or one of the server's refusals
    // as the connection knows them: no move was made.
    static bool IsMoveRefused(uint32_t dwStatus);

    virtual int32_t ExecuteExposedGang() { return 0; }
    virtual int32_t ExecutePeng() { return 0; }
    virtual int32_t DrawOwnTile() { return 0; }
    virtual void MarkDrawnWildTile();
    virtual void CheckOwnGang();
    virtual void SetHuOption(int32_t nFlags);
    virtual void FlashMainWindow() {}
    virtual void AddFlower(int32_t nSeat, int32_t nFace);
    virtual void ShowFlowerRow(int32_t /*nSeat*/) {}
    virtual void Send229505() {}
    // The turn ran out: the clock tick or the server's time-out message.
    virtual void OnTurnTimeout() {}
    // Kills the take-over timers and disarms the take-over of the turn.
    virtual void StopTurnTimers();
    int32_t GetClaimChoice() const { return m_bClaimChoice; }
    void SetClaimChoice(int32_t bChoice) { m_bClaimChoice = bChoice; }
    bool IsSeatTimerRunning(uint32_t dwId) const;

    // ---- turn flow: clock words, move log, tile copies and voices ----
    // The move log keeps this many bytes of each body.
    static constexpr size_t kMoveLogBodyBytes = 64;
    int32_t IsClockWarningOn() const { return m_clock.bWarning; }
    int32_t IsClaimWindowOpen() const { return m_clock.bClaimWindow; }
    int32_t GetClockSize() const { return kClockSize; }
    int32_t GetClockSeconds() const { return m_clock.nSeconds; }
    void SetClockSeconds(int32_t nSeconds) { m_clock.nSeconds = nSeconds; }
    // No lower bound: the tick itself stops at 0.
    void CountDownClock() { --m_clock.nSeconds; }
    // Extra seconds (a concealed gang's) stop at what the clock can show.
    void AddClockSeconds(int32_t nSeconds);
    // Hidden, everything 0, the classic offsets.
    virtual void ResetClock();
    virtual int32_t VEL_GetPointTo();
    // The classic form points at once; the engine form animates.
    virtual void VEL_MoveClockHand(int32_t nFrom, int32_t nEnd);
    virtual void SetClockHand(int32_t nPosition);
    virtual void StartTurnClock();

    // The sort key of the face: 10 x suit + value.
    virtual int32_t GetTileVoiceIndex(int32_t nFace) const;
    // The four faces of the face's tile; entries this layer cannot name are -1.
    virtual void GetTileCopies(int32_t nFace, std::span<int32_t, 4> copies) const;
    // The three copies other than the face, in GetTileCopies order.
    virtual void GetOtherTileCopies(int32_t nFace, std::span<int32_t, 3> copies) const;
    // "" for an action outside 0-13.
    virtual std::string GetActionVoiceName(int32_t nAction) const;
    virtual void PlayTileVoice(int32_t /*nSeat*/, int32_t /*nFace*/) {}
    virtual void PlayActionVoice(int32_t /*nSeat*/, std::string_view /*name*/) {}
    virtual std::string GetSeatVoiceDir(int32_t /*nSeat*/) const { return {}; }
    // A built-in sound through the application (silent under Silence).
    virtual void PlayResourceSound(int32_t nSoundId, uint32_t dwFlags);

    // The own move the connection handed back after its reply: the codes of
    // melds, hu and discards go into the hand's move log, the others to the
    // engine's game-message hook.
    virtual void QueueServerMessage(uint32_t dwCode, std::span<const uint8_t> body);
    void ResetMoveLog();
    const std::vector<GameMoveRecord> &GetMoveLog() const { return m_moveLog; }
    int32_t GetMoveSequence() const { return m_nMoveSequence; }
    // Every concealed record of the seat's hand shows the hidden face again.
    virtual void HideHand(int32_t nSeat);

    // ---- classic view: base timer, player commands and table drawing ----
    // Used only when the game reports view mode 1: the classic table view
    // installs itself as the host, draws through DrawTable and routes its
    // buttons and window timers here. Without a host nothing is drawn and
    // the commands that need the view do nothing.
    static constexpr uint32_t kTimerClassicHighlight = 4;
    static constexpr uint32_t kTimerClassicLookOn = 7;
    static constexpr uint32_t kTimerClassicDraw = 10;
    static constexpr uint32_t kTimerClassicDiscard = 11;
    static constexpr uint32_t kFirstClassicClockTimer = 10000;
    static constexpr uint32_t kFirstClassicHookTimer = 1984;
    static constexpr uint32_t kLastClassicHookTimer = 2008;
    static constexpr int32_t kStalledFirstTick = 30;
    static constexpr int32_t kStalledTickStep = 10;
    static constexpr int32_t kReadyBodyBytes = 32;
    static constexpr int32_t kGangReplyWords = 12;
    static constexpr int32_t kClassicTileWidth = 42;
    static constexpr int32_t kClassicTileHeight = 60;
    static constexpr int32_t kDiceFrameWidth = 106;
    static constexpr int32_t kDiceFrameHeight = 99;
    static constexpr int32_t kDiceFrames = 9;
    static constexpr int32_t kClockSize = 65;
    using ClassicSleep = std::function<void(uint32_t dwMs)>;

    void SetClassicHost(IClassicTableHost *pHost) { m_pClassicHost = pHost; }
    IClassicTableHost *GetClassicHost() const { return m_pClassicHost; }
    // The pauses of the dice and the deal; tests put a recorder here.
    void SetClassicSleep(ClassicSleep sleep) { m_classicSleep = std::move(sleep); }
    // The take-over timers' stored ids (0 = not running).
    void SetTakeOverTimerId(uint32_t dwTimerId, uint32_t dwStoredId);
    uint32_t GetTakeOverTimerId(uint32_t dwTimerId) const;
    int32_t GetZeroTimeTicks() const { return m_nZeroTicks; }
    int32_t GetChiSecondsUsed() const { return m_nChiSecondsUsed; }

    void OnTimer(uint32_t dwTimerId) override;
    virtual void OnClassicTimerHook(uint32_t /*dwTimerId*/) {}
    virtual void OnStartCommand();
    virtual void OnPengCommand();
    virtual void OnGangCommand();
    virtual void OnChiCommand();
    virtual void OnPassCommand();
    virtual void OnHuCommand();
    // The extra buttons' hooks 1-5, empty in this game.
    virtual void OnExtraCommand(int32_t /*nHook*/) {}
    virtual void OnViewHook() {}
    // The own hu: 0 when nothing was done.
    virtual int32_t ExecuteHu();

    // Skin bitmaps and the GDI set-up of the classic view.
    virtual void InitGdiResources();
    virtual void LoadSkinBitmaps();
    virtual void CreateSeatFonts() {}
    // A loaded bitmap with its transparent colour masked out; null when the
    // skin lacks it.
    const QPixmap *GetClassicBitmap(const std::string &strName) const;

    // Classic geometry, in table pane coordinates.
    virtual int32_t GetTableLift() const;
    virtual int32_t GetTableMargin() const;
    virtual int32_t GetClassicAreaLength(int32_t nSeat) const;
    virtual int32_t GetSeatAreaDepth(int32_t nSeat) const;
    virtual engine::Rect GetClassicSeatRect(int32_t nSeat) const;
    virtual int32_t GetCentreWidth() const { return 212; }
    virtual int32_t GetCentreHeight() const { return 120; }
    virtual engine::Rect GetCentreRect() const;
    virtual engine::Rect GetCurrentTileRect(int32_t nSeat) const;
    virtual void GetWallStackCounts(std::array<int32_t, kSeatCount> &counts) const;
    virtual int32_t GetWallStacks(int32_t nSide) const;
    virtual int32_t GetWallStart(int32_t nSide) const;
    virtual engine::Rect GetWallSideRect(int32_t nSide) const;
    virtual engine::Rect GetWallTileRect(const MJTile &tile) const;
    virtual engine::Rect GetDiscardArea(int32_t nSeat) const;
    virtual engine::Rect GetFlowerArea(int32_t nSeat) const;
    virtual engine::Rect GetFlowerUsedArea(int32_t nSeat) const;
    virtual engine::Rect GetFlippedTileBigRect() const;
    virtual int32_t CountFlowers(int32_t nSeat) const;

    // Classic row layouts.
    virtual void InitHandRows();
    virtual void InitWallRows();
    virtual void InitDiscardRows();
    virtual void InitFlowerRows();
    virtual void ResetScene();

    // The whole table, then its parts, into a painter over the table.
    virtual void DrawTable(QPainter &painter);
    virtual void DrawCaptions(QPainter &painter);
    virtual void DrawWall(QPainter &painter);
    virtual void DrawHand(QPainter &painter, int32_t nSeat);
    virtual void DrawDiscards(QPainter &painter, int32_t nSeat);
    virtual void DrawCurrentTile(QPainter &painter, int32_t nSeat);
    virtual void DrawFlowers(QPainter &painter, int32_t nSeat);
    virtual void DrawClock(QPainter &painter);
    // Partial repaints through a back buffer.
    virtual void RebuildHands(int32_t nSeat);
    virtual void ShowCurrentTile(int32_t nSeat);
    virtual void ShowDiscards(int32_t nSeat);
    virtual void ShowWall();
    virtual void ShowCaptions();
    virtual void ShowFlippedTile();
    virtual void RefreshClock();
    // Blocking dice and deal; values outside 1-6 draw nothing.
    virtual void AnimateDice(int32_t nDie1, int32_t nDie2);
    virtual void DrawDiceFrame(int32_t nDie1, int32_t nDie2, int32_t nFrame);
    virtual void ShowDealtHands();
    virtual void RestoreHands();
    // Whether a face that a server message puts into the own hand may go
    // there: a seated player's tiles are tiles of the set, an onlooker's may
    // be hidden. A refused face gets its log line, naming the message.
    bool CheckOwnHandFace(int32_t nFace, std::string_view message);
    // The first nCount faces of an own hand list the same way: the first
    // refused one ends the check.
    bool CheckOwnHandFaces(std::span<const int32_t> faces, int32_t nCount, std::string_view message);
    // The own hand of the rule object's snapshot, the tiles a restore takes
    // of it, checked the same way. A table restore asks before it resets
    // anything: a refused snapshot leaves wall, discards, melds and hands as
    // they were, never a hand of one state beside a wall of another.
    bool CheckSnapshotOwnHand();
    // How many own tiles a restore takes from the snapshot.
    virtual int32_t GetRestoredHandCount() const;
    // Lines about server messages refused as malformed; the channel's log,
    // which is always written.
    virtual void LogRefusedMessage(const std::string &text);

    // ---- hooks the table's other parts fill ----
    virtual bool RequestPengAnnounce() { return false; }
    virtual bool RequestChiAnnounce() { return false; }
    virtual bool RequestGangAnnounce(std::span<int32_t, kGangReplyWords> /*reply*/) { return false; }
    virtual bool RequestPass() { return false; }
    virtual int32_t RequestSelfDrawnHu() { return 0; }
    virtual int32_t RequestHu() { return 0; }
    virtual bool RequestDrawForSeat() { return false; }
    virtual bool RequestDiscardForSeat() { return false; }
    virtual void SetOperateButton(int32_t /*nCode*/, int32_t /*bEnable*/) {}

    // ---- table layout, table restore and own-tile choices ----
    // Sizes of the large (standing own) tile; the engine level takes them
    // from its tile metrics.
    virtual int32_t GetLargeTileWidth() const { return kOwnTileWidth; }
    virtual int32_t GetLargeTileHeight() const { return kOwnTileHeight; }
    // Height of the engine's button frame, which the seat areas keep clear
    // of on a normal screen; none here.
    virtual int32_t GetButtonFrameHeight() const { return 0; }
    bool IsSmallLayout() const;
    virtual engine::Rect GetDiceRect() const;
    // The 65 x 65 clock at the centre's left, and the part of the centre to
    // the clock's right.
    virtual engine::Rect GetClockRect() const;
    virtual engine::Rect GetInfoRect() const;
    virtual int32_t GetSeatAreaLength(int32_t nSeat) const;
    // The narrowest table that shows the widest row it places whole: the own
    // hand's area, its edges included, at the tile size in use.
    int32_t GetLeastTableWidth() const;
    // The hand area of the engine table (its GetSeatRect).
    engine::Rect GetTableSeatRect(int32_t nSeat) const;
    // Table restore from the rule object's stored state; every count and
    // position from the server is bounded by its row first.
    virtual void RestoreWall();
    virtual void RestoreDiscards();
    virtual void RestoreFlowers();
    virtual void RestoreCurrentTile();
    virtual void RestoreMelds();
    // Face lists of 32 entries, -1 empty.
    static int32_t CountFaceList(ConstFaceList faces);
    static void ClearFaceList(FaceList faces);
    static void RemoveFaceFromList(FaceList faces, int32_t nFace);
    virtual void ClearOwnTileMarks();

protected:
    // Operations of the claims, the flower replacement, the discard, the
    // operate bar and the classic drawing that the layers above carry out;
    // nothing happens here.
    virtual int32_t ExecuteChi() { return 0; }
    virtual int32_t ExecuteConcealedGang(int32_t /*nFace*/) { return 0; }
    virtual int32_t ExecuteAddedGang(int32_t /*nFace*/) { return 0; }
    virtual int32_t ReplaceOwnFlower(int32_t /*nPos*/) { return 0; }
    virtual int32_t DiscardOwnTile(int32_t /*nPos*/) { return 0; }
    virtual void HideOperateBar() {}
    virtual void OnViewControlClick(int32_t /*nHook*/, int32_t /*x*/, int32_t /*y*/) {}
    // The flipped tile's rectangle beside the wall (empty here) and its
    // enlarged display.
    virtual engine::Rect GetFlippedTileRect() const;
    virtual void ShowFlippedTileLarge() {}
    // Repaints the own hand area on the table pane.
    virtual void RedrawOwnHand();
    void PlayTileLiftSound();

    // ---- own claims, draw and discard; turn time-out ----
    // Starts a take-over timer on the table pane unless it runs.
    void StartSeatTimer(uint32_t dwId, uint32_t dwPeriodMs);
    // The turn and claim seconds of the table state (0 without a rule object).
    int32_t GetTurnSeconds() const;
    int32_t GetClaimSeconds() const;
    // The common success steps of an own move that takes the turn.
    void TakeTurn();
    // Counts bUsed, bInHand and bRaised records among positions 0-13.
    int32_t CountRaisedOwnTiles(int32_t *pFirst) const;
    // Offers the gang button for a four of a kind in the list (faces by hand
    // position, -1 for none).
    void OfferOwnGang(std::span<const int32_t, kFaceListSize> list);

    // Classic meld line across the seat's edge, and the along-edge steps.
    struct SeatMeldGeometry {
        int32_t nLine;
        int32_t nGroupStep;
        int32_t nUpright;
        int32_t nSideways;
        bool bVertical;  // the seat's tiles run along y
        bool bFromFarEnd;
        int32_t nStart = 0;           // along the edge, before the first group
        int32_t nSidewaysAcross = 4;  // a sideways tile's shift across the edge
    };
    static const SeatMeldGeometry &GetMeldGeometry(int32_t nSeat);
    // The level in use gives its own places; the classic ones here.
    virtual SeatMeldGeometry GetSeatMeldGeometry(int32_t nSeat) const { return GetMeldGeometry(nSeat); }
    virtual void PlaceRevealedTile(int32_t nSeat, MJTile &tile, int32_t nPos);
    void PlaceAlongEdge(int32_t nSeat, MJTile &tile, int32_t nAlong, int32_t nSize, int32_t nAcross);

private:
    static int32_t ReadBodyFace(std::span<const uint8_t> body, size_t nOffset);
    static bool ReadBodyWord(std::span<const uint8_t> body, size_t nOffset, int32_t &nWord);
    int32_t FindFreeMeldGroup(int32_t nSeat) const;
    int32_t FindPengGroup(int32_t nSeat, int32_t nFace) const;
    void PlaceClaimMeld(int32_t nSeat, std::span<const uint8_t> body, int32_t nMeldType);
    void SetMeldRecord(int32_t nSeat, MJTile &tile, int32_t nMeldType);
    void ClearHiddenClaimTiles(int32_t nSeat);
    void SetDrawnFromReplacement(int32_t nSeat, std::span<const uint8_t> body);
    void LayHandOpen(int32_t nSeat, int32_t nFirst, int32_t nLast);
    int32_t WriteFaces(int32_t nSeat, int32_t nStart, ConstFaceList faces);
    int32_t GetSeatRectLength(int32_t nSeat) const;
    int32_t FindOtherCopy(int32_t nFace, int32_t nExcept) const;
    int32_t PickOutsideDropTarget(int32_t x) const;
    void LowerRaisedTile();
    void EnableChoices(const OperateRecord &record);
    void ToggleChoice(int32_t nPos);
    void OnChoiceClick(int32_t nPos);

    std::array<MJTile, kWallTiles> m_wall {};
    std::array<HandRow, kSeatCount> m_hand {};
    std::array<std::array<MJTile, kDiscardRowTiles>, kSeatCount> m_discard {};
    std::array<std::array<MJTile, kFlowerRowTiles>, kSeatCount> m_flower {};
    std::array<MJTile, kSeatCount> m_current {};
    OwnHandPointer m_pointer;
    ClockBlock m_clock {};
    std::array<OperateRecord, kOperateRecordCount> m_operate {};
    int32_t m_nMoveSequence = 0;
    int32_t m_nOwnMoveCount = 0;
    std::vector<GameMoveRecord> m_moveLog;
    int32_t m_nViewMode = 1;
    int32_t m_nZeroTicks = 0;
    int32_t m_bClaimChoice = 0;
    std::array<QFont, kSeatCount> m_seatFonts;
    uint32_t m_dwTimer10 = 0;
    uint32_t m_dwTimer11 = 0;
    int32_t m_bOnlooker = 0;
    CSeatLayout m_seatLayout;
    CGameRule *m_pRule = nullptr;

    // ---- classic view: base timer, player commands and table drawing ----
    void PlayOwnVoice(int32_t nAction);
    void TakeClaimSecond();
    void ClassicClockTick();
    void OnTakeOverTimer(uint32_t dwTimerId);
    // Paints a rectangle through a back buffer: the background, then draw.
    void RepaintThroughBuffer(const engine::Rect &rect, const std::function<void(QPainter &)> &draw);
    void DrawOwnHand(QPainter &painter);
    void DrawOtherHand(QPainter &painter, int32_t nSeat);
    void DrawLyingTile(QPainter &painter, const MJTile &tile, int32_t x, int32_t y);
    bool DrawFace(QPainter &painter, const std::string &strStrip, int32_t nFace, int32_t x, int32_t y, int32_t w,
                  int32_t h) const;
    bool DrawImage(QPainter &painter, const std::string &strName, int32_t x, int32_t y) const;
    void PauseClassic(uint32_t dwMs);
    IRuleHost &m_classicRuleHost;
    IClassicTableHost *m_pClassicHost = nullptr;
    ClassicSleep m_classicSleep;
    std::map<std::string, QPixmap> m_classicBitmaps;
    int32_t m_nChiSecondsUsed = 0;
};
