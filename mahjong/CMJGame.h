#pragma once
// The mahjong table drawn and animated through the engine: the engine hooks
// (common images at load, the scene at data initialisation, command
// routing, settings at exit, layout), the tile and table images per skin
// style, the skin change and the background music, and the scene's buttons,
// bars, tile pool, clock, dice, plates and markers, all created once.
// Operations that later parts of the table fill in (row refresh, scene
// reset, toolbar layout, the command routers) are virtual and do nothing
// here. UI thread only.
#include "mahjong/CMJGameBase.h"

#include "engine/core/AnimationEntity.h"
#include "engine/core/ButtonFrame.h"
#include "engine/resource/ImageRecord.h"
#include "engine/core/ImageRef.h"
#include "engine/core/EngineGeometry.h"
#include "engine/core/EngineMessage.h"

#include <array>
#include <functional>
#include <cstdint>
#include <ctime>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
struct ApplyParams;
class BUTTONFRAME;
class GameCore;
class GameControl;
class GameEntity;
}  // namespace engine
class CMJGameConnection;
class IMJGameHost;

// Engine commands of the table.
enum MJCommand : uint32_t {
    kCmdStart = 210023,
    kCmdSeeCards = 210024,
    kCmdChi = 210025,
    kCmdPeng = 210026,
    kCmdGang = 210027,
    kCmdHu = 210028,
    kCmdPass = 210029,
    kCmdMusic = 210030,
    kCmdSkin = 210031,
    kCmdSort = 210032,
    kCmdAutoPlay = 210033,
    kCmdButtonEnter = 210036,
    kCmdScreenshot = 210037,
    kCmdPointerLeft = 210052,
    kCmdHideNote = 210054,
    kCmdExit = 210062,
    kCmdScreenshotImage = 210064,
    kCmdSixthToolImage = 210065,
};

// Indexes of the resource id table.
enum MJImage : size_t {
    kImgDice1 = 0,
    kImgHu = 13,
    kImgClockDigit = 14,
    kImgSeeCards = 16,
    kImgAutoPlay = 17,
    kImgStart = 18,
    kImgBuff = 19,
    kImgArrow = 20,
    kImgNote = 21,
    kImgHand = 22,
    kImgParticle = 23,
    kImgLarge = 25,
    kImgSmallBack0 = 26,
    kImgSmall0 = 28,
    kImgBack0 = 30,
    kImgMiddle0 = 32,
    kImgSide0 = 36,
    kImgTableCloth = 39,
    kImgClock = 40,
    kImgClockHand = 41,
    kImgJoker = 42,
    kImgOperate = 43,
    kImgOperateBar = 44,  // left, middle, right
    kImgSystemBar = 47,   // left, middle, right
    kImageIdCount = 51,
};

// Words of the tile image metrics.
enum MJMetric : size_t {
    kMetricLargeWidth = 0,
    kMetricLargeHeight = 1,
    kMetricOperateWidth = 29,
    kMetricOperateHeight = 30,
    kMetricToolWidth = 31,
    kMetricToolHeight = 32,
    kMetricCount = 33,
};

class CMJGame : public CMJGameBase {
public:
    static constexpr int kStyleCount = 3;
    static constexpr size_t kNameChars = 256;
    static constexpr size_t kBindingCount = 337;
    static constexpr size_t kTileControlCount = 31;
    static constexpr size_t kStatusEntries = 50;
    static constexpr int kStatusIconsPerSeat = 10;
    static constexpr int kDiceSequences = 12;
    static constexpr int kDiceEntities = 4;
    // The scene layer of the table's own pictures, and the place far off the
    // table where hidden entities wait.
    static constexpr int32_t kTableLayer = 2;
    static constexpr int32_t kParkFar = -100000;
    // The three words a replacement reply must hold after its status.
    static constexpr size_t kReplyFaceWord = 1;
    static constexpr size_t kReplyWallWord = 2;
    static constexpr size_t kReplyFlagsWord = 3;

    static constexpr bool InRange(uint32_t v, uint32_t first, uint32_t last) { return v >= first && v <= last; }

    // One row of the seat status table.
    struct SeatStatus {
        int32_t nCode = 0;
        std::string gbkName;
        engine::ImageRef image;
    };
    // One entry of the tile entity pool: the entity (word 0) and the bound
    // row record's place (word 7, -1 while unbound); the other words belong
    // to the binding code of the row refresh.
    struct EntityBinding {
        engine::GameEntity *pEntity = nullptr;
        std::array<int32_t, 10> words {};
    };

    CMJGame(IRuleHost &host, CGameRule *pRule = nullptr, IMJGameHost *pGameHost = nullptr);
    ~CMJGame() override;

    // ---- engine hooks ----
    void OnLoadCommon() override;
    void OnInitGameData() override;
    uint32_t OnMessage(const engine::EngineMessage &message) override;
    void OnExit() override;
    void OnLayout() override;

    // ---- the running flag (1 while a hand is played) ----
    void SetRunningFlagOn() { m_nRunning = 1; }
    void SetRunningFlagOff() { m_nRunning = 0; }
    void SetRunningFlag(int32_t nFlag) { m_nRunning = nFlag; }
    int32_t GetRunningFlag() const { return m_nRunning; }

    // ---- resources, skins and music ----
    virtual void SetSkinDirectory(const std::string &gbkName);
    virtual void SetSoundDirectory(const std::string &gbkName);
    virtual void LoadTileImages(const std::string &gbkStyle);
    virtual void ChangeSkin();
    virtual void ToggleMusic();

    // ---- scene builders and button factories ----
    virtual void BuildSceneButtons();
    virtual void CreateTileEntityPool();
    virtual void CreateTileControlPool();
    virtual void CreateClockEntities();
    virtual void CreateCaptionPlanes();
    virtual void BuildSeatStatusTable();
    virtual void CreateSeatPlates();
    virtual void CreateDiceAnimations();
    virtual void SetScreenEvents();
    virtual void CreateTableMarkers();
    virtual engine::GameControl *CreateImageButton(int32_t x, int32_t y, const engine::ImageRef &ref,
                                                   uint32_t dwCommand, uint32_t dwColor, uint32_t dwUnused);
    // A tip button at (x, y) with the size and look of ref: its click posts
    // the command, its hover the tip for the note board. Returns its own
    // control (null when the engine could not make it).
    virtual engine::GameControl *CreateTipButton(int32_t x, int32_t y, const engine::ImageRef &ref,
                                                 uint32_t dwCommand, std::string_view gbkTip, int32_t nFontSize,
                                                 uint32_t dwUnused);
    virtual void GetButtonImage(engine::ImageRef &ref, uint32_t dwCommand) const;
    virtual void EnableImageButton(engine::GameControl *pControl, bool bEnable);
    virtual void PlaceStatusIcon(int32_t nIndex, int32_t x, int32_t y, engine::GameEntity *pIcon);

    // ---- filled in by later parts of the table ----
    virtual void ShowReadyIcons() {}
    // ---- tile bindings, commands and table furniture ----
    // Words of an EntityBinding entry after its entity.
    enum BindingWord : size_t {
        kBindKind = 0,  // TileRowKind; 0 = free
        kBindSeat = 2,
        kBindIndex = 3,
        kBindShow = 4,
        kBindDirection = 5,
        kBindFace = 6,
        kBindDisabled = 7,
        kBindControl = 8,  // 1-31; 0 = none
        kBindRaised = 9,
    };
    static constexpr int32_t kFaceReleased = 200;
    // Binding entries 1-336 and tile controls 1-31 are handed out lowest
    // first; 0 means none is free (logged).
    int32_t FindFreeBinding();
    int32_t FindFreeTileControl();
    // The record a binding entry shows, or null (entry free or out of range).
    MJTile *LookupBoundTile(int32_t nEntry);
    virtual void SetTileControlEvents(int32_t nEntry);
    virtual void ResetTileControlEvents();
    virtual void CheckBindings();
    virtual void ReleaseBinding(MJTile *pTile, int32_t nEntry);
    virtual void ReleaseTileBinding(MJTile *pTile);
    virtual void ReleaseAllBindings();
    // Kinds 1, 2, 4, 5, 6, or 100 for all rows and the furniture.
    virtual void RefreshRows(int32_t nKind);
    virtual void OnTileDiscardClick(MJTile &tile, int32_t nEntry);
    virtual void OnTileChoiceMode1Click(MJTile & /*tile*/, int32_t /*nEntry*/) {}
    virtual void OnTileGangChoice(MJTile &tile, int32_t nEntry);
    virtual void OnTileChiChoice(MJTile &tile, int32_t nEntry);
    virtual void OnTileDragStart(MJTile &tile, int32_t nEntry);
    virtual void OnTileDrag(MJTile &tile, int32_t nEntry);
    virtual void OnTileDrop(MJTile &tile, int32_t nEntry);
    // Some own concealed tile of positions 0-13 is locked.
    virtual bool HasDisabledTile() const;
    virtual void RestoreHandTilePlaces();

    // The routers return 1 when the engine shall free the message's param.
    virtual uint32_t OnAnimationCommand(const engine::EngineMessage &message);
    virtual uint32_t OnTileCommand(const engine::EngineMessage &message);
    virtual uint32_t OnUiCommand(const engine::EngineMessage &message);
    virtual uint32_t OnCallbackCommand(const engine::EngineMessage &message);
    virtual uint32_t OnGameCommand(const engine::EngineMessage &message);
    // A replacement tile reached the own hand: the eight reply words of the
    // gang (210007) or flower (210008) request.
    virtual void OnReplacementTileArrived(uint32_t dwCommand, std::span<const int32_t> reply);
    void OnStartCommand() override;
    void OnPengCommand() override;
    void OnGangCommand() override;
    void OnChiCommand() override;
    void OnHuCommand() override;
    void OnPassCommand() override;

    virtual void LayoutToolbar();
    // The toolbar buttons' frame height (25): the seat areas keep clear of
    // the toolbar along the bottom and of the system bar at the top.
    int32_t GetButtonFrameHeight() const override;
    virtual void FoldSystemBar();
    virtual void UnfoldSystemBar();
    bool IsSystemBarUnfolded() const { return m_bSystemBarUnfolded != 0; }
    virtual void ShowNoteBoard(const std::string &gbkText);
    virtual void RequestSeeCards();
    virtual void SaveScreenshot();
    virtual void SortHand();
    virtual void ShowWaitingScreen();
    virtual void ShowSeatText(int32_t nSeat);
    virtual void SetSeatStatus(int32_t nSeat, int32_t nCode);
    virtual int32_t RefreshSeatStatusIcons(int32_t nSeat);
    void ClearPendingOperation() override;
    virtual engine::EnginePoint GetSeatMarkerPosition(int32_t nSeat) const;
    // ---- keeping the seats' pictures on the table ----
    // The table pane in engine coordinates.
    engine::Rect GetTableBounds() const;
    // Every area that holds tiles: the hands with their melds, the walls,
    // the discards, the flowers, the current tiles, and the centre with the
    // clock and the stake.
    std::vector<engine::Rect> GetTileAreas() const;
    // The rectangle wanted, moved just enough to lie inside the table pane
    // and clear of the tile areas and of the extra rectangles.
    engine::Rect KeepOnTable(const engine::Rect &wanted, std::span<const engine::Rect> extra = {}) const;
    // Where a seat plate's text of that width and font size lies (its plate
    // is centred on it): beside the seat, kept on the table.
    engine::Rect GetPlateTextRect(int32_t nSeat, int32_t nTextWidth, int32_t nFontSize) const;
    // Where the seat's win effect shows at its full size, from the hand's
    // end until the next deal clears the scene; empty while it shows none.
    engine::Rect GetWinEffectRect(int32_t nSeat) const;
    // Places again what the layout's row refresh does not: called by
    // OnLayout after every change of the pane's size.
    virtual void PlaceTableItems() {}
    // The four wind markers beside the seats, east at the banker's and the
    // others in playing order after it; nothing without a banker seat.
    virtual void ShowSeatWinds();
    int32_t GetSeatStatusWord(int32_t nSeat, int32_t i) const;
    int32_t GetConsecutiveTimeOuts() const { return m_nTimeOuts; }
    void SetConsecutiveTimeOuts(int32_t n) { m_nTimeOuts = n; }
    int32_t GetAutoPlayTicks() const { return m_nAutoPlayTicks; }
    bool IsDragActive() const { return m_drag.bActive != 0; }
    // Pending while the sort sweep or its fade runs.
    uint32_t GetPointingHandEvent() const { return m_dwHandEvent; }

    // ---- own claims, draw and discard; turn time-out; auto-play ----
    // The spare tile waits this long before the replacement tile after a
    // gang or a flower flies in; the meld is drawn first.
    static constexpr uint32_t kReplacementWaitMs = 200;
    static constexpr int32_t kSpareTileDiscardDepth = 1800;
    static constexpr double kSpareTileDrawSpeed = 4.0;
    static constexpr uint32_t kSoundDiscard = 29103;
    static constexpr uint32_t kSoundDraw = 29104;
    static constexpr uint32_t kCmdGangReplacement = 210007;
    static constexpr uint32_t kCmdFlowerReplacement = 210008;
    static constexpr uint32_t kCmdAutoPlayClick = 210034;
    static constexpr uint32_t kCmdAutoPlayRightClick = 210035;
    static constexpr uint32_t kCmdDrawnTileLanded = 210056;
    static constexpr uint32_t kCmdDiscardLanded = 210057;
    static constexpr uint32_t kCmdWildMarkEnd = 210060;
    static constexpr uint32_t kWildMarkMs = 1000;

    int32_t ExecuteHu() override;
    int32_t ExecuteExposedGang() override;
    int32_t ExecutePeng() override;
    int32_t DrawOwnTile() override;
    // The last own draw that drew nothing was answered by the server with a
    // refusal, not lost on the way, cut short by the connection or met with
    // an empty wall.
    bool WasOwnDrawRefused() const;
    void MarkDrawnWildTile() override;
    void CheckOwnGang() override;
    void ShowFlowerRow(int32_t nSeat) override;
    // This game's layer carries the time-out and auto-play out.
    virtual void ToggleAutoPlay() {}
    virtual void LoadAIWeights() {}


    // ---- turn flow: clock, voices, requests, operate bar, turn start ----
    // Engine messages of the turn flow.
    static constexpr uint32_t kCmdDealFinished = 210006;
    static constexpr uint32_t kCmdClockStep = 210040;
    // A step list: up to ten positions, -1 once shown or unused.
    static constexpr size_t kClockSteps = 10;
    static constexpr uint32_t kClockStepMs = 100;
    int32_t VEL_GetPointTo() override;
    void VEL_MoveClockHand(int32_t nFrom, int32_t nEnd) override;
    void SetClockHand(int32_t nPosition) override;
    void RefreshClock() override;
    void StartTurnClock() override;
    // A change of the claim in progress re-evaluates the own tiles' controls.
    void SetClockField(int32_t nField) override;
    // Shows the next position of a hand move's step list (message 210040,
    // whose param is the list).
    virtual void OnClockHandStep(uintptr_t param);
    // Set by each animated hand move; the scene reset clears it.
    int32_t IsHandMoved() const { return m_bClockHandMoved; }

    void PlayTileVoice(int32_t nSeat, int32_t nFace) override;
    void PlayActionVoice(int32_t nSeat, std::string_view name) override;
    std::string GetSeatVoiceDir(int32_t nSeat) const override;
    // The file of that name in the seat's voice folder.
    void PlaySeatVoiceFile(int32_t nSeat, std::string_view gbkFile);

    using Reply8 = std::span<int32_t, 8>;
    using Reply12 = std::span<int32_t, 12>;
    using BodyCopy = std::span<int32_t, 16>;
    using ThreeFaces = std::span<const int32_t, 3>;
    virtual bool RequestReplaceFlower(int32_t nFace, Reply8 reply);
    virtual bool RequestDiscardAndWait(int32_t nFace);
    virtual uint32_t RequestChiMeld(int32_t nFace1, int32_t nFace2, BodyCopy body);
    bool RequestChiAnnounce() override;
    bool RequestGangAnnounce(Reply12 reply) override;
    virtual bool RequestAddedGangAnnounce(ThreeFaces faces, Reply12 reply);
    int32_t RequestSelfDrawnHu() override;
    int32_t RequestHu() override;
    bool RequestPass() override;
    virtual uint32_t RequestPengMeld(BodyCopy body);
    virtual uint32_t RequestGangOnDiscard(BodyCopy body, Reply8 reply);
    virtual bool RequestConcealedGang(int32_t nFace, BodyCopy body, Reply8 reply);
    virtual uint32_t RequestAddedGang(ThreeFaces faces, BodyCopy body, Reply8 reply);
    bool RequestPengAnnounce() override;
    // *pdwStatus: the server's status, the connection's own, or 0 when
    // nothing went out.
    virtual bool RequestDrawAndWait(Reply8 reply, uint32_t *pdwStatus = nullptr);
    // For the seat the clock points at, played by this client.
    bool RequestDrawForSeat() override;
    bool RequestDiscardForSeat() override;
    virtual uint32_t RequestDiscard(int32_t nFace);
    virtual uint32_t RequestGangOnDiscardEx(BodyCopy body, Reply8 reply);
    virtual uint32_t RequestAddedGangEx(ThreeFaces faces, BodyCopy body, Reply8 reply);
    virtual uint32_t RequestChiMeldEx(int32_t nFace1, int32_t nFace2, BodyCopy body);

    // Codes 1 peng, 2 gang, 3 chi, 4 hu, 5 pass; others do nothing.
    void SetOperateButton(int32_t nCode, int32_t bEnable) override;
    virtual void SetOperateButtons(int32_t bEnable);
    virtual void ShowPlayPanels(bool bShow);
    virtual void BeginFirstTurn();
    // The common last step of the move handlers.
    virtual void ResetOperateBar();
    // The end of the deal animation (message 210006).
    virtual void OnDealFinished();
    // A click on the own hand while the deal still shows it (the banker's
    // fourteen tiles), before the turn opens: its face is kept and played
    // when the turn opens, instead of being lost.
    bool IsDealShowing() const { return m_bDealShowing; }
    int32_t GetKeptDiscardFace() const { return m_nKeptDiscardFace; }
    void PlayKeptDiscard();
    // The control of an operate button by code, or null.
    engine::GameControl *GetOperateButton(int32_t nCode) const;

    // ---- state the tests and the later parts read ----
    uint32_t GetImageId(size_t nIndex) const { return nIndex < kImageIdCount ? m_imageIds[nIndex] : 0; }
    int32_t GetMetric(size_t nWord) const { return nWord < kMetricCount ? m_metrics[nWord] : 0; }
    int32_t GetSkinIndex() const { return m_nSkinIndex; }
    int32_t GetMusicFlag() const { return m_nMusic; }
    const std::string &GetStyleName(int nIndex) const { return m_styles[static_cast<size_t>(ClampSkinIndex(nIndex))]; }
    const std::string &GetCurrentStyle() const { return m_strCurrentStyle; }
    const std::vector<engine::ImageRef> &GetOperateBarImages() const { return m_operateBarImages; }
    const std::vector<engine::ImageRef> &GetSystemBarImages() const { return m_systemBarImages; }
    const EntityBinding &GetBinding(size_t i) const { return m_bindings[i]; }
    engine::GameEntity *GetSpareTile() const { return m_pSpareTile; }
    engine::GameControl *GetTileControl(size_t i) const { return i < kTileControlCount ? m_tileControls[i] : nullptr; }
    engine::GameEntity *GetClockEntity(size_t i) const { return m_clock[i]; }
    engine::GameEntity *GetDiceEntity(size_t i) const { return m_dice[i]; }
    const engine::FrameSequence &GetDiceSequence(size_t i) const { return m_diceSequences[i]; }
    engine::GameEntity *GetSeatPlate(int nSeat) const { return m_seatPlates[static_cast<size_t>(nSeat)]; }
    engine::GameEntity *GetStatusIcon(int nSeat, int i) const
    {
        return m_statusIcons[static_cast<size_t>(nSeat)][static_cast<size_t>(i)];
    }
    const SeatStatus &GetSeatStatus(size_t i) const { return m_seatStatus[i]; }
    engine::GameEntity *GetWindMarker(int i) const { return m_windMarkers[static_cast<size_t>(i)]; }
    engine::GameEntity *GetMoneyIcon() const { return m_pMoneyIcon; }
    engine::GameEntity *GetAutoPlayMarker() const { return m_pAutoPlayMarker; }
    engine::GameEntity *GetNoteBoard() const { return m_pNoteBoard; }
    engine::GameEntity *GetPointingHand() const { return m_pPointingHand; }
    engine::GameEntity *GetEmitter(int i) const { return m_emitters[static_cast<size_t>(i)]; }
    engine::GameEntity *GetArrow() const { return m_pArrow; }
    engine::BUTTONFRAME *GetOperateBar() const { return m_pOperateBar; }
    engine::BUTTONFRAME *GetSystemBar() const { return m_pSystemBar; }
    // peng, hu, gang, pass, chi, see cards, start, music, skin, sort,
    // auto-play, screenshot.
    enum SceneButton { kBtnPeng, kBtnHu, kBtnGang, kBtnPass, kBtnChi, kBtnSeeCards, kBtnStart, kBtnMusic, kBtnSkin,
                       kBtnSort, kBtnAutoPlay, kBtnScreenshot, kSceneButtonCount };
    engine::GameControl *GetSceneButton(SceneButton e) const { return m_buttons[e]; }
    // The recolour apply's previous colour (COLORREF) at its start.
    static constexpr uint32_t kAutoPlayGlyphColor = 0xFF2020;

    // ---- tile entities, table rows, hand rebuild, restore and deal ----
    // The deal chain's commands.
    static constexpr uint32_t kCmdDiceFinished = 210002;
    static constexpr uint32_t kCmdDealtHand = 210003;
    static constexpr uint32_t kCmdRevealFlowers = 210004;
    static constexpr uint32_t kCmdSeatFlowers = 210005;
    static constexpr int32_t kCurrentTileDepth = 3000;
    static constexpr double kDisabledTileAlpha = 0.6;

    // One cell of a tile image strip.
    struct TileCell {
        uint32_t dwImageId = 0;
        int32_t nSourceX = 0;
        int32_t nWidth = 0;
        int32_t nHeight = 0;
    };
    int32_t GetLargeTileWidth() const override { return m_metrics[kMetricLargeWidth]; }
    int32_t GetLargeTileHeight() const override { return m_metrics[kMetricLargeHeight]; }
    engine::Rect GetSeatRect(int32_t nSeat) const override { return GetTableSeatRect(nSeat); }
    // The engine table's areas and row places, with the large tile and the
    // wall cells of the tile strips.
    int32_t GetSeatAreaDepth(int32_t nSeat) const override;
    engine::Rect GetWallTileRect(const MJTile &tile) const override;
    engine::Rect GetDiscardArea(int32_t nSeat) const override;
    engine::Rect GetFlowerArea(int32_t nSeat) const override;
    engine::Rect GetFlowerUsedArea(int32_t nSeat) const override;
    engine::Rect GetCurrentTileRect(int32_t nSeat) const override;
    engine::Rect GetFlippedTileBigRect() const override;
    void InitWallRows() override;
    void InitHandRows() override;
    void InitDiscardRows() override;
    void InitFlowerRows() override;
    void RestoreHands() override;
    int32_t GetRestoredHandCount() const override;
    // The own hand's tiles as they were before the last scene reset, in the
    // places the reset laid out.
    void KeepOwnHandFromBeforeReset();
    virtual int32_t GetNormalLineY() const;
    virtual int32_t GetRaisedLineY() const;
    // The strip and cell a record shows in its row (kind), for its seat.
    TileCell GetTileCell(int32_t nKind, int32_t nSeat, const MJTile &tile) const;
    // Binds a used, unbound record to a free pool entity and shows it in the
    // area; the own standing tiles also take a tile control. False when the
    // record is left unbound.
    bool ShowTileRecord(MJTile &tile, int32_t nKind, int32_t nSeat, int32_t nPos, const engine::Rect &area);
    void ResetScene() override;
    virtual void UnbindAllTiles();
    int32_t ClearCurrentTiles() override;
    MJTile *AddDiscard(int32_t nSeat, int32_t nFace) override;
    void SetHandFromList(int32_t nSeat, ConstFaceList faces) override;
    void ShowCurrentTile(int32_t nSeat) override;
    virtual bool IsCurrentTileShown(int32_t nSeat);
    void ShowWall() override;
    void ShowDiscards(int32_t nSeat) override;
    void RebuildHands(int32_t nSeat) override;
    virtual void RefreshTable();
    void ShowDealtHands() override;
    virtual void ShowDealtHand(int32_t nSeat);
    void ReturnOwnTilesToPlace();
    int32_t OwnTileAt(int32_t x, int32_t y) const override;
    int32_t DropPositionAt(int32_t x, int32_t y) const override;
    void DropDraggedTile(int32_t nTarget) override;
    virtual void StartDealAnimation();
    virtual void OnDiceFinished();
    virtual void RevealFlowers();
    virtual void ShowSeatFlowers(int32_t nSeat);
    // Runs the deal chain's commands; 0 for any other command, and for a
    // step of an earlier hand's chain, which is dropped.
    uint32_t OnDealCommand(const engine::EngineMessage &message);
    int32_t GetDealSequence() const { return m_nDealSequence; }
    // Makes every step of the deal chain still queued stale: the hand it
    // belongs to has ended or is being cleared.
    void CancelDealChain();
    // Own-hand helpers of the claim, auto-play and choice code.
    int32_t CountOwnHand(std::span<int32_t, 64> counts) const;
    int32_t GetHandFacesExcept(FaceList out, int32_t nStart, int32_t nFace) const;
    // Engine forms of the meld, reveal and winning-tile places.
    void ShowWinningTile(int32_t nSeat, int32_t nFace) override;
    virtual void PlayWinEffect(int32_t nSeat);
    // The win effect's chance; the C library's by default.
    void SetRandomSource(std::function<int32_t()> random) { m_random = std::move(random); }

    // ---- hooks the table's other parts fill ----

protected:
    // ---- own claims, draw and discard ----
    int32_t ExecuteChi() override;
    int32_t ExecuteConcealedGang(int32_t nFace) override;
    int32_t ExecuteAddedGang(int32_t nFace) override;
    int32_t ReplaceOwnFlower(int32_t nPos) override;
    int32_t DiscardOwnTile(int32_t nPos) override;
    // The reply's words in a tracked block, posted after the replacement
    // wait; the router frees it.
    void PostReplacementAfterWait(uint32_t dwCommand, const ReplyWords &reply);
    void EnterClaimChoice(int32_t nField);
    // The tile image cell of a face on the spare tile.
    void ShowFaceOnSpareTile(int32_t nFace);
    // Clears the seat's current tile and redraws it; gives its face.
    int32_t TakeCurrentTile(int32_t nSeat);
    // The added gang's copies in the hand: the three other faces of the tile.
    std::array<int32_t, 3> GetCopies(int32_t nFace) const;
    // An own move placed by its command (a meld by its claimed face, a
    // flower by its face), under the code of the broadcast that may echo it.
    virtual void OnOwnMovePlaced(uint32_t /*dwCode*/, int32_t /*nFace*/) {}

    // [SKIN] Default is edited by hand; anything outside the table is 0.
    static int ClampSkinIndex(int nIndex) { return nIndex >= 0 && nIndex < kStyleCount ? nIndex : 0; }
    IMJGameHost *GetGameHost() const { return m_pGameHost; }
    IRuleHost &GetRuleHost() const { return m_ruleHost; }
    // eLoad: Now decodes at registration (a bad file ends the program at
    // once); Drawn waits for the first draw.
    enum class ImageLoad { Now, Drawn };
    uint32_t LoadImage(std::string_view gbkFile, std::u8string_view key, uint32_t dwColorKey = engine::kMagentaKey,
                       ImageLoad eLoad = ImageLoad::Now);
    uint32_t LoadImageGbkKey(std::string_view gbkFile, std::string_view gbkKey, uint32_t dwColorKey,
                             ImageLoad eLoad = ImageLoad::Now);
    virtual void LoadCommonImages();
    void ReleaseClothPicture();
    void ReadSkinSettings();
    void FillBarImages();
    void SetTileMetrics();
    engine::ImageRef FrameOf(uint32_t dwId) { return GetFrameRef(dwId, 0); }
    int32_t GetSystemBarDepth() const;

    // Image ids outside the table: the toolbar sprites (music, skin, sort,
    // auto-play, screenshot, and a sixth that stays 0), the waiting frames
    // and the dealer dice.
    std::array<uint32_t, 6> m_toolbarIds {};
    std::array<uint32_t, 4> m_waitingIds {};
    std::array<uint32_t, 2> m_dealerDiceIds {};
    uint32_t m_dwReadyIconId = 0;

    std::array<engine::GameEntity *, 4> m_clock {};
    uint32_t m_dwClockEvent = 0;
    std::array<engine::FrameSequence, kDiceSequences> m_diceSequences {};
    std::array<engine::GameEntity *, kDiceEntities> m_dice {};
    std::array<uint32_t, 2> m_diceEvents {};
    engine::GameEntity *m_pNoteBoard = nullptr;
    engine::GameEntity *m_pMoneyIcon = nullptr;
    std::array<engine::GameEntity *, kSeatCount> m_seatPlates {};
    HandRow m_ownHandBeforeReset {};
    std::array<std::array<int32_t, kStatusIconsPerSeat>, kSeatCount> m_statusWords {};
    std::array<std::array<engine::GameEntity *, kStatusIconsPerSeat>, kSeatCount> m_statusIcons {};
    engine::GameEntity *m_pAutoPlayMarker = nullptr;
    uint32_t m_dwRecolourApply = 0;
    std::array<SeatStatus, kStatusEntries> m_seatStatus {};
    std::array<uint32_t, kImageIdCount> m_imageIds {};
    std::vector<engine::ImageRef> m_operateBarImages;
    std::vector<engine::ImageRef> m_systemBarImages;
    engine::ButtonFrameLook m_operateLook;
    engine::ButtonFrameLook m_systemLook;
    std::array<engine::GameControl *, kTileControlCount> m_tileControls {};
    std::array<engine::GameControl *, kSceneButtonCount> m_buttons {};
    engine::BUTTONFRAME *m_pOperateBar = nullptr;
    engine::BUTTONFRAME *m_pSystemBar = nullptr;
    engine::GameEntity *m_pArrow = nullptr;
    std::array<engine::GameEntity *, kSeatCount> m_windMarkers {};
    engine::GameEntity *m_pPointingHand = nullptr;
    uint32_t m_dwHandEvent = 0;
    std::array<engine::GameEntity *, 5> m_emitters {};
    std::array<int32_t, 5> m_emission {};
    int32_t m_nRunning = 0;
    std::array<EntityBinding, kBindingCount> m_bindings {};
    engine::GameEntity *m_pSpareTile = nullptr;
    uint32_t m_dwSpareEvent = 0;
    uint32_t m_dwOwnDrawStatus = 0;
    std::string m_strCurrentStyle;
    int32_t m_nSkinIndex = 0;
    int32_t m_nMusic = 0;
    std::array<int32_t, kMetricCount> m_metrics {};
    std::array<std::string, kStyleCount> m_styles {};
    int32_t m_nDiscardRequest = 0;
    int32_t m_nAutoPlayInterval = 0;

    // ---- turn flow ----
    void HideOperateBar() override;
    // A move request through the application's connection; false without one.
    CMJGameConnection *GetConnection() const;

    // ---- tile bindings, commands and table furniture ----
    // The right-button drag of an own tile at the engine level.
    struct TileDrag {
        int32_t bActive = 0;
        int32_t bDropped = 0;  // a drag ended since the last start
        int32_t nEntry = 0;
        int32_t nStartX = 0;
        int32_t nStartY = 0;
        int32_t nFace = 0;
        int32_t bHighlight = 0;
        int32_t nOffsetX = 0;  // mouse minus the entity's centre
        int32_t nOffsetY = 0;
        int32_t nDepth = 0;
    };
    engine::GameControl *GetBindingControl(int32_t nEntry) const;
    void MoveTileToLine(int32_t nEntry, int32_t nLineY);
    void SetEngineCursor(uint32_t dwCursor);
    void PlayResourceSound(int32_t nSoundId, uint32_t dwFlags) override;
    void AddChatLine(const std::string &gbkText);
    bool IsDragAllowed(const MJTile &tile, int32_t nEntry) const;
    void EndTileDrag();
    int32_t GetButtonFrame(SceneButton e) const;
    void SetButtonFrame(SceneButton e, int32_t nFrame);
    uint32_t OnButtonEnter(uintptr_t param);
    // Whether the table's click in this input state was a press and release
    // on that button, which answers the click itself.
    bool IsPressOnSceneButton(uintptr_t param, SceneButton eButton);
    void OnSortFinished();
    void SortKeepingMarks(int32_t nFirst, int32_t nLast);
    void OnSystemBarUnfolded();
    void OnOwnTileDrawn();
    void OnOwnDiscardShown();
    void PlaceSystemBar();
    void LayoutOperateBar();
    // Where the bar stands for the pane as it is now: above the own hand,
    // clear of the right-hand seat.
    void PlaceOperateBar();
    int32_t GetHeightBelowOwnHand() const;
    // The local time that names a screenshot.
    virtual std::tm ReadLocalTime() const;
    // The binding and furniture log lines go through here.
    virtual void WriteTableLog(const std::string &gbkText) { Log(gbkText); }

    TileDrag m_drag;
    int32_t m_bSystemBarUnfolded = 0;
    int32_t m_nTimeOuts = 0;
    int32_t m_nAutoPlayTicks = 0;
    int32_t m_bClockHandMoved = 0;

    // ---- tile entities, table rows, hand rebuild, restore and deal ----
    // Meld geometry of the engine table.
    SeatMeldGeometry GetSeatMeldGeometry(int32_t nSeat) const override;
    void PlaceRevealedTile(int32_t nSeat, MJTile &tile, int32_t nPos) override;
    // A die's roll (when it has a value) and hold on its event's chain.
    void QueueDiceSteps(int32_t nEntity, uint32_t dwEvent, bool bRoll, bool bSound, uint32_t dwDoneCommand);
    virtual bool IsDiceSoundOn() const { return false; }
    static uint32_t DiceHoldSoundStep(engine::GameEntity *pEntity, engine::ApplyParams *pParams, engine::GameCore *pCore,
                                      uint32_t dwNow);
    void PostDealStep(uint32_t dwCommand, int32_t nSeat, uint32_t dwDelayMs);
    // This game clears its per-seat offline marks when the table is restored.
    virtual void ClearOfflineMarks() {}
    int32_t m_nDealSequence = 1;
    // From the dice to the end of the deal; and the face of the own tile
    // clicked then (kNoKeptFace for none).
    static constexpr int32_t kNoKeptFace = -1;
    bool m_bDealShowing = false;
    int32_t m_nKeptDiscardFace = kNoKeptFace;
    std::function<int32_t()> m_random;
    // Where each seat's win effect was played; empty for none.
    std::array<engine::Rect, kSeatCount> m_winEffects {};

private:
    IRuleHost &m_ruleHost;
    IMJGameHost *m_pGameHost;
};
