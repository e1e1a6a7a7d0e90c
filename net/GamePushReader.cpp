/*
 * Decodes push payloads into plain values and judges whether a push is long enough and within
 * range. CheckPush compares the size with a table of minimum lengths and then runs the matching
 * reader on a throwaway result, so checking and later reading follow the same rules. The readers
 * collect into locals and assign the caller's variable only after their tests pass, so a failed
 * read leaves it as it was. Text helpers cut at whole GBK characters and work on copies where a
 * NUL has to be written.
 */
#include "net/GamePushReader.h"

#include <algorithm>
#include <string_view>

#include "mahjong/rules/CMainGameRule.h"
#include "net/channel/ZelByteReader.h"
#include "platform/GbkText.h"

namespace GamePush {

namespace {

// Pairs a push code with the smallest payload that counts as long enough for it.
struct MinimumBytes {
    uint32_t dwCode;
    size_t nBytes;
};

// The last field each handler reads, and its end.
constexpr MinimumBytes kMinimumBytes[] = {
    {kPlayerStarted, 16},  // chair at 12
    {kCallPlayer, 20},  // called user at 16
    {kChatText, kChatTextOffset + 1},
    {kGameAborted, 28},  // silver change at 24
    {kPlayerLeave, 32},  // table at 28
    {kPlayerEnter, kWireUserRecordBytes},
    {kLookerOnLeave, 4},
    {kNotifyHall, 4},
    {kTablePlayers, kTablePlayersHeadBytes},
    {kPlayersUpdate, kPlayersUpdateHeadBytes},
    {kHandStart, CMainGameRule::kTableStateBodyBytes},
    {kHandEnd, CMainGameRule::kHandResultBodyBytes},
    {kSilverShort, 4},
    {kScoreShort, 4},
    {kScoreOverLimit, 4},
    {kPlayerRoundLimit, 16},  // rounds at 12
    {kTableRoundLimit, 12},  // rounds at 8
    {kOutsideOpenHours, 12},  // period count at 8
    {kTableNotice, kNoticeTextOffset + 1},
    {kServerMessage, kServerMessageOffset + 1},
    {kRankingText, kChoiceTextOffset + 1},
    {kGameOverChoice, kChoiceTextOffset + 1},
    {kLookAtTilesRequest, 4},
    {kLookOnPermission, 24},  // permission at 20
    {kExitRequest, kExitReasonOffset + kExitReasonBytes},
    {kExitAnswer, 24},  // answer at 20
};

// Signed fields travel as the same 32 bits: 0xFFFFFFFF comes back as -1.
int32_t ReadInt(ZelByteReader &reader)
{
    return static_cast<int32_t>(reader.ReadU32());
}

// A reader placed at nOffset; invalid when the payload ends before it.
ZelByteReader ReaderAt(Payload payload, size_t nOffset)
{
    ZelByteReader reader(payload);
    reader.ReadBytes(nOffset);
    return reader;
}

}  // namespace

size_t GetMinimumBytes(uint32_t dwCode)
{
    for (const auto &entry : kMinimumBytes)
        if (entry.dwCode == dwCode)
            return entry.nBytes;
    // An unlisted code has no minimum, so CheckPush never calls it short.
    return 0;
}

bool ReadWord(Payload payload, size_t nOffset, uint32_t &dwValue)
{
    ZelByteReader reader = ReaderAt(payload, nOffset);
    const uint32_t dwRead = reader.ReadU32();
    // The reader is asked after the read, which covers both an offset past the end and a word cut
    // off by it.
    if (!reader.IsValid())
        return false;
    dwValue = dwRead;
    return true;
}

int32_t WordAt(Payload payload, size_t nWord)
{
    uint32_t dwValue = 0;
    // Comparing word numbers first keeps nWord * 4 from overflowing. With 10 bytes, word 2 passes
    // this test, but needs bytes 8 to 11 and is refused by ReadWord. The result 0 can therefore
    // mean a missing word as well as a real zero.
    if (nWord > payload.size() / 4 || !ReadWord(payload, nWord * 4, dwValue))
        return 0;
    return static_cast<int32_t>(dwValue);
}

namespace {

// The bytes of the text at nOffset that fit its field: up to its NUL, at
// most nFieldBytes - 1 bytes cut before a GBK character that would not fit
// whole. Only the field and the byte after it are looked at, however long
// the payload.
size_t MeasureFieldText(Payload payload, size_t nOffset, size_t nFieldBytes)
{
    if (nOffset >= payload.size() || nFieldBytes == 0)
        return 0;
    const auto window = payload.subspan(nOffset, std::min(payload.size() - nOffset, nFieldBytes));
    const auto end = std::ranges::find(window, uint8_t{0});
    const std::string_view text(reinterpret_cast<const char *>(window.data()), size_t(end - window.begin()));
    // One byte is kept back for the NUL. In an 8-byte field without a NUL, a two-byte character
    // starting at index 6 does not fit into 7 bytes, so the length is 6.
    return platform::GbkCutLength(text, nFieldBytes - 1);
}

}  // namespace

std::string ReadText(Payload payload, size_t nOffset, size_t nFieldBytes)
{
    const size_t nLength = MeasureFieldText(payload, nOffset, nFieldBytes);
    if (nLength == 0)
        return {};
    return std::string(reinterpret_cast<const char *>(payload.data() + nOffset), nLength);
}

std::vector<uint8_t> CopyWithTerminatedText(Payload payload, size_t nOffset, size_t nFieldBytes)
{
    const size_t nFieldEnd = nOffset + nFieldBytes;
    // Whatever follows the field is dropped from the copy.
    std::vector<uint8_t> copy(payload.begin(), payload.begin() + std::min(payload.size(), nFieldEnd));
    // A payload that ends before the field is padded with zeros, so the text still starts at
    // nOffset and is empty.
    if (copy.size() < nOffset)
        copy.resize(nOffset);
    const size_t nEnd = nOffset + MeasureFieldText(payload, nOffset, nFieldBytes);
    // The NUL overwrites a byte if the text stops inside the copy. It is appended only when the
    // payload ended before the field did, so the copy never grows past the field's end.
    if (nEnd < copy.size())
        copy[nEnd] = 0;
    else
        copy.push_back(0);
    return copy;
}

bool ReadTablePlayers(Payload payload, TablePlayers &players)
{
    ZelByteReader reader = ReaderAt(payload, 8);
    const uint32_t nCount = reader.ReadU32();
    reader = ReaderAt(payload, kTablePlayersHeadBytes);
    // The count is bounded before it is used as a length to skip.
    if (!reader.IsValid() || nCount > static_cast<uint32_t>(kSeatRecords))
        return false;
    reader.ReadBytes(size_t{nCount} * kWireUserRecordBytes);
    if (!reader.IsValid())
        return false;
    players.nCount = nCount;
    // What follows the counted records is the hand start block; a payload that ends with the last
    // record still succeeds and leaves it empty.
    players.handStart = reader.ReadRest();
    return true;
}

bool ReadPlayersUpdate(Payload payload, std::vector<PlayerUpdateItem> &items)
{
    ZelByteReader reader(payload);
    const uint32_t nCount = reader.ReadU32();
    reader = ReaderAt(payload, kPlayersUpdateHeadBytes);
    // The bound comes before the vector is sized, so a wild count cannot cause a huge allocation.
    if (!reader.IsValid() || nCount > kRecordTableSize)
        return false;
    std::vector<PlayerUpdateItem> read(nCount);
    for (auto &item : read) {
        const auto bytes = reader.ReadBytes(kPlayersUpdateItemBytes);
        ZelByteReader fields(bytes);
        item.dwUserId = fields.ReadU32();
        fields.ReadU32();  // not used
        item.nScore = ReadInt(fields);
        item.nSilver = ReadInt(fields);
        item.nLevelId = ReadInt(fields);
        // Five words of four bytes precede the title, hence offset 20.
        item.strLevelTitle = ReadText(bytes, 20, kLevelTitleBytes);
    }
    // A missing item is not noticed inside the loop; this one test afterwards rejects the whole
    // list.
    if (!reader.IsValid())
        return false;
    items = std::move(read);
    return true;
}

bool ReadOpenHours(Payload payload, std::vector<OpenPeriod> &periods)
{
    uint32_t nCount = 0;
    if (!ReadWord(payload, 8, nCount) || nCount > kMaxOpenPeriods)
        return false;
    std::vector<OpenPeriod> read(nCount);
    // Starts and ends lie in two separate arrays: period 0 uses offsets 28 and 60, period 1 uses
    // 32 and 64. One missing word rejects the whole list.
    for (size_t n = 0; n < read.size(); ++n)
        if (!ReadWord(payload, 28 + 4 * n, read[n].dwStart) || !ReadWord(payload, 60 + 4 * n, read[n].dwEnd))
            return false;
    periods = std::move(read);
    return true;
}

bool ReadGameAborted(Payload payload, GameAborted &aborted)
{
    // Chair at 4, forced flag at 8, eight bytes skipped, score at 20 and silver at 24, which gives
    // the 28 bytes of the minimum table.
    ZelByteReader reader = ReaderAt(payload, 4);
    GameAborted read;
    read.nChair = ReadInt(reader);
    read.dwForced = reader.ReadU32();
    reader.ReadBytes(8);
    read.nScore = ReadInt(reader);
    read.nSilver = ReadInt(reader);
    if (!reader.IsValid() || read.nChair < 0 || read.nChair >= kPlayerChairs)
        return false;
    aborted = read;
    return true;
}

bool ReadPlayerLeave(Payload payload, PlayerLeave &leave)
{
    ZelByteReader reader(payload);
    PlayerLeave read;
    read.dwUserId = reader.ReadU32();
    read.nChair = ReadInt(reader);
    // Skips bytes 8 to 27 to reach the table number at 28. Only the length is tested here; chair
    // and table number come back as sent.
    reader.ReadBytes(20);
    read.nTableNo = ReadInt(reader);
    if (!reader.IsValid())
        return false;
    leave = read;
    return true;
}

bool ReadPlayerEnterChair(Payload payload, int32_t &nChair)
{
    uint32_t dwChair = 0;
    // The whole user record must be present, although only the chair at 16 is read.
    if (payload.size() < kWireUserRecordBytes || !ReadWord(payload, 16, dwChair))
        return false;
    // Compared unsigned, so a chair of -1 arrives as 0xFFFFFFFF and is refused too. The limit is
    // the seat records, not the player chairs as in ReadPlayerStartedChair.
    if (dwChair >= static_cast<uint32_t>(kSeatRecords))
        return false;
    nChair = static_cast<int32_t>(dwChair);
    return true;
}

bool ReadPlayerStartedChair(Payload payload, int32_t &nChair)
{
    uint32_t dwChair = 0;
    if (!ReadWord(payload, 12, dwChair) || dwChair >= static_cast<uint32_t>(kPlayerChairs))
        return false;
    nChair = static_cast<int32_t>(dwChair);
    return true;
}

bool ReadExitAnswer(Payload payload, ExitAnswer &answer)
{
    ZelByteReader reader(payload);
    ExitAnswer read;
    read.dwAnswererId = reader.ReadU32();
    // Skips the rest of the sender's head, bytes 4 to 15; asker at 16 and answer at 20 match what
    // CMainConnection::SendExitAnswer writes.
    reader.ReadBytes(12);
    read.dwAskerId = reader.ReadU32();
    read.dwAnswer = reader.ReadU32();
    if (!reader.IsValid())
        return false;
    answer = read;
    return true;
}

bool CheckHandEndSeatCount(Payload payload)
{
    uint32_t nCount = 0;
    // Unsigned again: a negative seat count is refused here, while CheckHandEndRecords takes a
    // negative record count as none.
    return ReadWord(payload, kHandEndSeatCountWord * 4, nCount) && nCount <= static_cast<uint32_t>(kPlayerChairs);
}

bool CheckHandEndRecords(Payload payload)
{
    // The seat records the result counts must all be present (a negative
    // count is none); the settlement copies them.
    uint32_t dwCount = 0;
    if (!ReadWord(payload, CMainGameRule::kResultRecordCountWord * 4, dwCount))
        return false;
    // Held in 64 bits so that a large count times the record size cannot wrap and pass the length
    // test.
    const uint64_t nRecords = static_cast<int32_t>(dwCount) < 0 ? 0 : dwCount;
    return payload.size() >= CMainGameRule::kHandResultBodyBytes + nRecords * CMainGameRule::kResultRecordBytes;
}

std::vector<uint8_t> CopyWithTerminatedTitles(Payload payload)
{
    std::vector<uint8_t> copy(payload.begin(), payload.end());
    for (size_t n = 0; n < static_cast<size_t>(kPlayerChairs); ++n) {
        // The last byte of title n: the start of the titles plus n + 1 title lengths, less one.
        // Only this byte is cleared, so a shorter title keeps its own NUL and the copy keeps the
        // payload's length.
        const size_t nLast = kHandEndTitleWord * 4 + n * kHandEndTitleBytes + kHandEndTitleBytes - 1;
        if (nLast < copy.size())
            copy[nLast] = 0;
    }
    return copy;
}

}  // namespace GamePush

namespace GamePush {

namespace {

bool CheckFields(uint32_t dwCode, Payload payload)
{
    int32_t nChair = 0;
    switch (dwCode) {
    case kPlayerStarted:
        return ReadPlayerStartedChair(payload, nChair);
    case kGameAborted: {
        GameAborted aborted;
        return ReadGameAborted(payload, aborted);
    }
    case kPlayerEnter:
        return ReadPlayerEnterChair(payload, nChair);
    case kTablePlayers: {
        TablePlayers players;
        return ReadTablePlayers(payload, players);
    }
    case kPlayersUpdate: {
        std::vector<PlayerUpdateItem> items;
        return ReadPlayersUpdate(payload, items);
    }
    case kHandEnd:
        return CheckHandEndSeatCount(payload) && CheckHandEndRecords(payload);
    case kOutsideOpenHours: {
        std::vector<OpenPeriod> periods;
        return ReadOpenHours(payload, periods);
    }
    // For the remaining codes the minimum length is the only test made here.
    default:
        return true;
    }
}

}  // namespace

PushCheck CheckPush(uint32_t dwCode, Payload payload)
{
    // Length goes first: a kPlayerStarted push of 15 bytes is Short, one of 16 bytes with chair -1
    // is OutOfRange. A push that passes the minimum but lacks records its count promises is also
    // reported as OutOfRange.
    if (payload.size() < GetMinimumBytes(dwCode))
        return PushCheck::Short;
    return CheckFields(dwCode, payload) ? PushCheck::Sound : PushCheck::OutOfRange;
}

}  // namespace GamePush
