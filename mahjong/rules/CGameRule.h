#pragma once
// The generic rule object: accessors over the table-state block (49 words
// of the hand-start message) and the hand-result block (413 words of the
// hand-end message) that the concrete rule object stores, fixed texts, the
// window metrics of the main frame's layout, and the round summary for the
// chat. This class stores nothing: without a concrete rule object every
// state and result word reads 0. Texts are GBK.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "mahjong/rules/CSeatLayout.h"
#include "mahjong/rules/TableRecords.h"

class CGameRule : public CSeatLayout {
public:
    static constexpr size_t kTableStateWords = 49;
    static constexpr size_t kHandResultWords = 413;
    static constexpr size_t kHandWords = 32;

    // Words of the table state.
    enum : size_t {
        kStateHandNumber = 8,
        kStateSilverStake = 9,
        kStatePointStake = 10,
        kStateBankerChair = 11,
        kStateTurnChair = 13,
        kStateOptions = 14,
        kStateFirstTurnFlags = 15,
        kStateTurnTime = 18,
        kStateSilverGame = 21,
        kStateDice = 23,
        kStateWallBreak = 32,
        kStateFlippedPos = 33,
        kStateWildFace1 = 34,
        kStateWildFace2 = 35,
        kStateFlippedFace = 36,
        kStateWallTailCount = 37,
        kStateWallFront = 38,
        kStateClaimTime = 39,
        // Read by the panes and the game object through GetStateWordNN.
        kStateNoForceExit = 22,
        kStateChiAllowed = 28,
        kStateConcealedGangShown = 29,
        kStateWildsSortPlain = 30,
        kStateJokerSortsPlain = 31,
        kStateTakeOverSeconds = 40,
    };
    // Option bits of state word 14.
    static constexpr int32_t kOptionHandRunning = 0x1;
    static constexpr int32_t kOptionHoldsDrawnTile = 0x100;
    // Bits of result word 0.
    static constexpr int32_t kResultDrawn = 0x2;
    // The turn clock shows its seconds with two digits; the turn and claim
    // times of the table state are held to what it can show.
    static constexpr int32_t kMaxClockSeconds = 99;

    explicit CGameRule(IRuleHost &host) : CSeatLayout(host) {}

    virtual bool SetTableState(std::span<const uint8_t> body);
    virtual int32_t SetHandResult(std::span<const uint8_t> body);
    virtual std::span<const int32_t> GetTableState() const;
    virtual const TableRecords *GetTableRecords() const;
    virtual std::span<const int32_t> GetHandResult() const;

    virtual int32_t GetStateWord28() const;
    virtual bool HasFlippedTile() const;
    virtual bool TestOption100() const;
    virtual bool IsHandRunning() const;
    virtual int32_t GetStateWord27() const;
    virtual int32_t GetStateWord29() const;
    virtual int32_t IsSilverGame() const;
    virtual int32_t GetStateWord30() const;
    virtual int32_t GetStateWord31() const;
    virtual int32_t GetStateWord22() const;
    virtual bool TestResultBit2() const;
    virtual bool TestResultBit2000000() const;
    virtual bool TestResultBit1000000() const;
    virtual bool TestResultBit4000000() const;
    virtual int32_t GetResultWord170() const;
    virtual int32_t GetOptions() const;
    virtual void SetOptions(int32_t nOptions);
    virtual int32_t GetBankerChair() const;
    virtual int32_t GetStateWord12() const;
    virtual int32_t GetStateWord13() const;
    virtual int32_t GetWallFrontPos() const;
    virtual int32_t GetWallBreakPos() const;
    virtual int32_t GetWallTailCount() const;
    virtual void GetStateWords23(std::array<int32_t, 4> &dice) const;
    virtual int32_t GetPointStake() const;
    virtual int32_t GetSilverStake() const;
    virtual int32_t GetHandNumber() const;
    virtual int32_t GetFlippedFace() const;
    virtual int32_t GetFlippedPos() const;
    virtual int32_t GetWildFace1() const;
    virtual int32_t GetWildFace2() const;
    virtual int32_t GetStateWord15() const;
    virtual int32_t GetOwnHandTiles(std::span<int32_t, kHandWords> out) const;
    virtual int32_t GetResultHandTiles(int32_t nChair, std::span<int32_t, kHandWords> out) const;
    virtual int32_t GetHandTileCount(int32_t nChair) const;
    virtual int32_t GetStateWord19() const;
    virtual int32_t GetStateWord18() const;
    virtual int32_t GetStateWord39() const;
    virtual int32_t GetStateWord40() const;
    virtual std::string GetScoreUnit() const;
    virtual std::string GetGangUnit() const;
    virtual std::string GetExtraText() const;
    virtual std::string FormatRoundSummary() const;
    virtual std::string FormatHandResultLine() const;
    virtual int32_t GetSeatCaptionLength() const;
    virtual int32_t GetSeatCaptionThickness() const;
    // The table pane's share of the screen's width, and of any other width
    // (a main window resized): 14/18 of it, 10 less on a small screen.
    virtual int32_t GetTablePaneWidth() const;
    int32_t GetTablePaneShare(int32_t nWidth) const;
    virtual int32_t GetScreenHeightSixth() const;
    virtual int32_t GetOperatePaneHeight() const;
    virtual int32_t GetPlayerPaneHeight() const;
    virtual int32_t GetPaneHeight3() const;

protected:
    // Writable view of the stored table state; empty here.
    virtual std::span<int32_t> GetTableStateStorage();

    int32_t GetStateWord(size_t nWord) const;
    int32_t GetResultWord(size_t nWord) const;
};
