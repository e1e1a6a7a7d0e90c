#pragma once
// The fields the notification layers take from the server's pushes. Pushes
// are untrusted: every read goes through the checked byte reader, a push
// shorter than its code's minimum is refused whole, counts are checked
// against the tables they fill and against the bytes present, and texts end
// at their NUL, their field or the payload, whichever comes first.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "net/IGameNotifyApp.h"

namespace GamePush {

using Payload = std::span<const uint8_t>;

// Push codes the three layers route.
enum : uint32_t {
    kPlayerStarted = 201160,
    kCallPlayer = 201200,
    kChatText = 201210,
    kGameAborted = 211000,
    kPlayerLeave = 211010,
    kPlayerEnter = 211011,
    kLookerOnLeave = 211020,
    kNotifyHall = 211025,
    kTablePlayers = 211028,
    kPlayersUpdate = 211030,
    kHandStart = 211040,
    kHandEnd = 211080,
    kSilverShort = 211110,
    kScoreShort = 211130,
    kScoreOverLimit = 211132,
    kPlayerRoundLimit = 211134,
    kTableRoundLimit = 211136,
    kOutsideOpenHours = 211137,
    kTableNotice = 211138,
    kServerMessage = 211200,
    kWaitForTable = 211300,
    kRankingText = 211400,
    kGameOverChoice = 211410,
    kLookAtTilesRequest = 221050,
    kLookOnPermission = 221160,
    kTileDiscarded = 221170,
    kHandTiles = 221200,
    kTileDrawn = 229160,
    kServerTimeout = 229165,
    kPengAnnounced = 229170,
    kChiAnnounced = 229175,
    kGangAnnounced = 229180,
    kPengDone = 229185,
    kChiDone = 229190,
    kGangDone1 = 229195,
    kGangDone2 = 229197,
    kGangDone3 = 229199,
    kFlowerReplaced = 229210,
    kConnectionLost = 229405,
    kPlayerConnection = 229500,
    kExitRequest = 400006,
    kExitAnswer = 400007,
};

// Four players sit at a table; the record tables hold 8 seats and 64 onlookers.
inline constexpr int32_t kPlayerChairs = 4;
inline constexpr int32_t kSeatRecords = 8;
inline constexpr size_t kRecordTableSize = 8 + 64;

// Table snapshot (211028): seat records from byte 64, then the hand-start block.
inline constexpr size_t kTablePlayersHeadBytes = 64;
inline constexpr size_t kMaxOpenPeriods = 8;
// 211030 items.
inline constexpr size_t kPlayersUpdateHeadBytes = 20;
inline constexpr size_t kPlayersUpdateItemBytes = 52;
inline constexpr size_t kLevelTitleBytes = 32;
// Text fields. Each is a door of outside text: its bytes are cut to the
// field (at a whole GBK character) before anything converts or copies
// them, so a push of any length costs a field's worth of text.
// The chat echo is the 128-byte chat request body, text at 48: a chat line
// is at most kChatTextBytes - 1 bytes.
inline constexpr size_t kChatTextOffset = 48;
inline constexpr size_t kChatTextBytes = 80;
inline constexpr size_t kServerMessageOffset = 36;
inline constexpr size_t kNoticeTextOffset = 8;
inline constexpr size_t kChoiceTextOffset = 32;
// Notices and server lines have no fixed field; no box or line the server
// sends comes near this, and it keeps a hostile push from building a huge one.
inline constexpr size_t kMaxNoticeBytes = 2048;
// The application's ranking text field.
inline constexpr size_t kRankingTextBytes = 256;
inline constexpr size_t kExitReasonOffset = 16;
inline constexpr size_t kExitReasonBytes = 64;
// 211080: word 2 the seat count, 16-byte level titles from word 104.
inline constexpr size_t kHandEndSeatCountWord = 2;
inline constexpr size_t kHandEndTitleWord = 104;
inline constexpr size_t kHandEndTitleBytes = 16;

// The fewest bytes a push of that code must hold for the fields its handlers
// read; 0 for codes that read none or whose payload belongs to the game.
size_t GetMinimumBytes(uint32_t dwCode);

// A 32-bit word at a byte offset; false when the payload does not hold it.
bool ReadWord(Payload payload, size_t nOffset, uint32_t &dwValue);
// The nWord-th 32-bit word; 0 for a word the payload does not hold.
int32_t WordAt(Payload payload, size_t nWord);
// The text at nOffset: up to its NUL, at most nFieldBytes - 1 bytes cut
// before a GBK character that would not fit whole, never past the payload.
// Empty when the offset lies beyond the payload.
std::string ReadText(Payload payload, size_t nOffset, size_t nFieldBytes);
// A copy of the payload cut after the text field at nOffset, whose text is
// NUL-terminated inside the field where ReadText would end it (a NUL added,
// or put after the last whole character that fits).
std::vector<uint8_t> CopyWithTerminatedText(Payload payload, size_t nOffset, size_t nFieldBytes);

struct TablePlayers {
    uint32_t nCount = 0;
    // The data behind the seat records: the hand-start block, if any.
    Payload handStart;
};
// False for a count above 8 or seat records the payload does not hold.
bool ReadTablePlayers(Payload payload, TablePlayers &players);

// False for a count above the record tables or items the payload lacks.
bool ReadPlayersUpdate(Payload payload, std::vector<PlayerUpdateItem> &items);

struct OpenPeriod {
    uint32_t dwStart = 0;  // hours * 100 + minutes
    uint32_t dwEnd = 0;
};
// False for more than 8 periods or periods the payload lacks.
bool ReadOpenHours(Payload payload, std::vector<OpenPeriod> &periods);

struct GameAborted {
    int32_t nChair = 0;
    uint32_t dwForced = 0;
    int32_t nScore = 0;
    int32_t nSilver = 0;
};
// False for a chair outside 0 to 3.
bool ReadGameAborted(Payload payload, GameAborted &aborted);

struct PlayerLeave {
    uint32_t dwUserId = 0;
    int32_t nChair = 0;
    int32_t nTableNo = 0;
};
bool ReadPlayerLeave(Payload payload, PlayerLeave &leave);

// The chair (0 to 7) of push 211011's record; false otherwise.
bool ReadPlayerEnterChair(Payload payload, int32_t &nChair);
// The chair (0 to 3) of push 201160; false otherwise.
bool ReadPlayerStartedChair(Payload payload, int32_t &nChair);

struct ExitAnswer {
    uint32_t dwAnswererId = 0;
    uint32_t dwAskerId = 0;
    uint32_t dwAnswer = 0;
};
bool ReadExitAnswer(Payload payload, ExitAnswer &answer);

// Word 2 of push 211080, which the player pane loops over; false above 4.
bool CheckHandEndSeatCount(Payload payload);
// Every seat record the result's count (word 181) names is in the payload.
bool CheckHandEndRecords(Payload payload);
// A copy of push 211080 whose level titles are NUL-terminated in their fields.
std::vector<uint8_t> CopyWithTerminatedTitles(Payload payload);

}  // namespace GamePush

namespace GamePush {

enum class PushCheck {
    Sound,
    Short,       // under the code's minimum length
    OutOfRange,  // a count or chair outside its table, or a list the payload lacks
};
// The checks every push passes before any layer acts on it.
PushCheck CheckPush(uint32_t dwCode, Payload payload);

}  // namespace GamePush
