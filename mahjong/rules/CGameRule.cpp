/*
 * Turns the words of two server blocks into named values. The word accessors go through
 * GetStateWord or GetResultWord, which fetch the blocks from the virtual GetTableState and
 * GetHandResult, so a derived class that supplies those views gets the accessors without
 * overriding them. SetOptions writes through a separate view, GetTableStateStorage, which must
 * cover the same words or a written option is not read back. The pane metrics use no block, only
 * the host's screen and the chair count and seat flag of CSeatLayout.
 */
#include "mahjong/rules/CGameRule.h"

#include "platform/ChatText.h"

#include <algorithm>

namespace {

// GBK bytes of the fixed texts; the source is UTF-8, the chat wants GBK.
constexpr char kGbkRoundOpen[] = "\xA1\xBE\xB5\xDA";        // 【第
constexpr char kGbkRoundBanker[] = "\xBE\xD6\xA1\xBF\xD7\xAF\xA3\xBA";  // 局】庄：
constexpr char kGbkColon[] = "\xA3\xBA";                    // ：
constexpr char kGbkSilver[] = "\xC1\xBD";                   // 两
constexpr char kGbkPoints[] = "\xB7\xD6";                   // 分
constexpr char kGbkGang[] = "\xB8\xDC";                     // 杠
// The chat's continuation lines are indented by nine blanks.
constexpr char kIndent[] = "         ";

// The seat flag under which a small screen gets a two-row operate pane.
constexpr int32_t kSmallScreenSeatFlag = 2;

}  // namespace

bool CGameRule::SetTableState(std::span<const uint8_t>)
{
    // Nothing can be stored here, so every body is reported as refused.
    return false;
}

int32_t CGameRule::SetHandResult(std::span<const uint8_t>)
{
    return 0;
}

std::span<const int32_t> CGameRule::GetTableState() const
{
    return {};
}

const TableRecords *CGameRule::GetTableRecords() const
{
    // Null stands for no records at all, so a caller has to test the pointer before using it.
    return nullptr;
}

std::span<const int32_t> CGameRule::GetHandResult() const
{
    return {};
}

std::span<int32_t> CGameRule::GetTableStateStorage()
{
    // The empty view is what turns SetOptions into a no-op for this class.
    return {};
}

int32_t CGameRule::GetStateWord(size_t nWord) const
{
    const std::span<const int32_t> state = GetTableState();
    // The bound is the size of the view actually returned, not kTableStateWords, so an empty or
    // shorter view gives 0 instead of a read past its end.
    return nWord < state.size() ? state[nWord] : 0;
}

int32_t CGameRule::GetResultWord(size_t nWord) const
{
    const std::span<const int32_t> result = GetHandResult();
    return nWord < result.size() ? result[nWord] : 0;
}

int32_t CGameRule::GetStateWord28() const { return GetStateWord(kStateChiAllowed); }
// Only -1 means that no tile is flipped. Face 0 is a tile, so a state word that reads 0 answers
// true.
bool CGameRule::HasFlippedTile() const { return GetStateWord(kStateFlippedFace) != -1; }
// The option tests mask the result of the virtual GetOptions, so overriding that one method
// changes them too.
bool CGameRule::TestOption100() const { return (GetOptions() & kOptionHoldsDrawnTile) != 0; }
bool CGameRule::IsHandRunning() const { return (GetOptions() & kOptionHandRunning) != 0; }
int32_t CGameRule::GetStateWord27() const { return GetStateWord(27); }
int32_t CGameRule::GetStateWord29() const { return GetStateWord(kStateConcealedGangShown); }
int32_t CGameRule::IsSilverGame() const { return GetStateWord(kStateSilverGame); }
int32_t CGameRule::GetStateWord30() const { return GetStateWord(kStateWildsSortPlain); }
int32_t CGameRule::GetStateWord31() const { return GetStateWord(kStateJokerSortsPlain); }
int32_t CGameRule::GetStateWord22() const { return GetStateWord(kStateNoForceExit); }
bool CGameRule::TestResultBit2() const { return (GetResultWord(0) & kResultDrawn) != 0; }
bool CGameRule::TestResultBit2000000() const { return (GetResultWord(0) & 0x2000000) != 0; }
bool CGameRule::TestResultBit1000000() const { return (GetResultWord(0) & 0x1000000) != 0; }
bool CGameRule::TestResultBit4000000() const { return (GetResultWord(0) & 0x4000000) != 0; }
int32_t CGameRule::GetResultWord170() const { return GetResultWord(170); }
int32_t CGameRule::GetOptions() const { return GetStateWord(kStateOptions); }

// Replaces the whole option word. To change one bit, start from GetOptions and keep the other
// bits; a missing or short storage drops the write silently.
void CGameRule::SetOptions(int32_t nOptions)
{
    const std::span<int32_t> state = GetTableStateStorage();
    if (kStateOptions < state.size())
        state[kStateOptions] = nOptions;
}

int32_t CGameRule::GetBankerChair() const { return GetStateWord(kStateBankerChair); }
int32_t CGameRule::GetStateWord12() const { return GetStateWord(12); }
int32_t CGameRule::GetStateWord13() const { return GetStateWord(kStateTurnChair); }
int32_t CGameRule::GetWallFrontPos() const { return GetStateWord(kStateWallFront); }
int32_t CGameRule::GetWallBreakPos() const { return GetStateWord(kStateWallBreak); }
int32_t CGameRule::GetWallTailCount() const { return GetStateWord(kStateWallTailCount); }

void CGameRule::GetStateWords23(std::array<int32_t, 4> &dice) const
{
    // The four dice lie side by side in state words 23 to 26.
    for (size_t i = 0; i < dice.size(); ++i)
        dice[i] = GetStateWord(kStateDice + i);
}

int32_t CGameRule::GetPointStake() const { return GetStateWord(kStatePointStake); }
int32_t CGameRule::GetSilverStake() const { return GetStateWord(kStateSilverStake); }
int32_t CGameRule::GetHandNumber() const { return GetStateWord(kStateHandNumber); }
int32_t CGameRule::GetFlippedFace() const { return GetStateWord(kStateFlippedFace); }
int32_t CGameRule::GetFlippedPos() const { return GetStateWord(kStateFlippedPos); }
int32_t CGameRule::GetWildFace1() const { return GetStateWord(kStateWildFace1); }
int32_t CGameRule::GetWildFace2() const { return GetStateWord(kStateWildFace2); }
int32_t CGameRule::GetStateWord15() const { return GetStateWord(kStateFirstTurnFlags); }
// No hands are stored here, so the output is left untouched and the count of 0 tells the caller to
// use none of it.
int32_t CGameRule::GetOwnHandTiles(std::span<int32_t, kHandWords>) const { return 0; }
int32_t CGameRule::GetResultHandTiles(int32_t, std::span<int32_t, kHandWords>) const { return 0; }
int32_t CGameRule::GetHandTileCount(int32_t) const { return 0; }
int32_t CGameRule::GetStateWord19() const { return GetStateWord(19); }
// The server sends these words; the clock counts them down, adds to them
// and draws them as two digits, so a negative or huge time is held here,
// where every reader takes it from.
int32_t CGameRule::GetStateWord18() const { return std::clamp(GetStateWord(kStateTurnTime), 0, kMaxClockSeconds); }
// Held to 0..99 like the turn time: 120 is handed out as 99 and -5 as 0, while the stored word
// keeps its value.
int32_t CGameRule::GetStateWord39() const { return std::clamp(GetStateWord(kStateClaimTime), 0, kMaxClockSeconds); }
// Handed out as stored, without the limits put on the two clock times.
int32_t CGameRule::GetStateWord40() const { return GetStateWord(kStateTakeOverSeconds); }

std::string CGameRule::GetScoreUnit() const { return {}; }
std::string CGameRule::GetGangUnit() const { return kGbkGang; }
std::string CGameRule::GetExtraText() const { return {}; }

// Builds two chat lines. For hand 5 the first reads 【第5局】庄： and the banker's name; the second
// holds the score unit, the stake and the stake's unit.
std::string CGameRule::FormatRoundSummary() const
{
    // The program keeps one rule object, so this one is the application's.
    const bool bSilver = IsSilverGame() != 0;
    // The stake and the unit printed after it must follow the same flag, or silver would be shown
    // as points.
    const int32_t nStake = bSilver ? GetSilverStake() : GetPointStake();
    std::string text = kGbkRoundOpen;
    text += std::to_string(GetHandNumber());
    text += kGbkRoundBanker;
    // The name is free text, so it is escaped before it goes between the colour tags; the numbers
    // and fixed texts are added as they are.
    text += "<c=255>" + platform::EscapeChatText(GetHost().GetSeatName(GetBankerChair())) + " <>\r\n";
    // GetScoreUnit is virtual and empty in this class, which leaves just the colon after the
    // indent.
    text += kIndent + GetScoreUnit() + kGbkColon;
    text += "<c=255>" + std::to_string(nStake) + "<> ";
    text += bSilver ? kGbkSilver : kGbkPoints;
    text += "\r\n";
    return text;
}

std::string CGameRule::FormatHandResultLine() const { return {}; }

int32_t CGameRule::GetSeatCaptionLength() const { return 250; }
int32_t CGameRule::GetSeatCaptionThickness() const { return 24; }

// Works from the full screen width. GetTableWidth differs: it returns the pane size that the host
// recorded.
int32_t CGameRule::GetTablePaneWidth() const
{
    return GetTablePaneShare(GetHost().GetScreenWidth());
}

int32_t CGameRule::GetTablePaneShare(int32_t nWidth) const
{
    // Multiplied in 64 bits so that a large width cannot overflow, and before the division so that
    // little is lost: 1024 gives 14336 / 18 = 796.
    const int64_t nShare = int64_t {nWidth} * 14 / 18;
    // The host's screen decides about the 10 pixels, not nWidth, so a narrow window on a large
    // screen keeps its full share.
    return static_cast<int32_t>(GetHost().IsSmallScreen() ? nShare - 10 : nShare);
}

int32_t CGameRule::GetScreenHeightSixth() const { return GetHost().GetScreenHeight() / 6; }

int32_t CGameRule::GetOperatePaneHeight() const
{
    // Both conditions are needed for the two-row height of 72; a small screen with another seat
    // flag gets 36.
    return GetHost().IsSmallScreen() && GetSeatFlag() == kSmallScreenSeatFlag ? 72 : 36;
}

int32_t CGameRule::GetPlayerPaneHeight() const
{
    // Grows by one row for each chair: four chairs take 120 pixels on a small screen and 200
    // otherwise.
    return GetHost().IsSmallScreen() ? GetChairCount() * 16 + 56 : GetChairCount() * 32 + 72;
}

int32_t CGameRule::GetPaneHeight3() const
{
    // Four chairs give 132 on a small screen and 164 otherwise; only the row height differs, the
    // fixed 68 is shared.
    return GetHost().IsSmallScreen() ? GetChairCount() * 16 + 68 : GetChairCount() * 24 + 68;
}
