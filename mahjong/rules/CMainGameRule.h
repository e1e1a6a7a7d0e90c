#pragma once
// This game's rule object: the storage behind the CGameRule accessors,
// filled from the hand-start and hand-end bodies the server sends, and this
// game's chat texts. One instance lives as long as the application; UI
// thread only. Bodies are untrusted: a short one is refused, logged through
// the host, and leaves the stored state as it was.
#include <array>
#include <cstdint>
#include <span>
#include <type_traits>

#include "mahjong/rules/CGameRule.h"
#include "mahjong/rules/TableRecords.h"

class CMainGameRule : public CGameRule {
public:
    // The hand-start body: state 0-48, hand counts 49-52, own hand 53-84,
    // flowers 85-228, flower counts 229-232.
    static constexpr size_t kTableStateBodyWords = 233;
    static constexpr size_t kTableStateBodyBytes = kTableStateBodyWords * 4;
    // The hand-end body: 413 result words, then the result records.
    static constexpr size_t kHandResultBodyBytes = kHandResultWords * 4;
    static constexpr size_t kResultRecordBytes = 176;
    static constexpr size_t kResultRecordWords = kResultRecordBytes / 4;
    static constexpr size_t kMaxResultRecords = 4;
    // Result words read here.
    static constexpr size_t kResultWinnerWord = 165;
    static constexpr size_t kResultRecordCountWord = 181;
    static constexpr size_t kResultHandWord = 212;

    using ResultRecord = std::array<int32_t, kResultRecordWords>;

    // The table snapshot of the enter reply and the game-data reply, word
    // for word in the server's order, so one copy fills it.
    struct TableSnapshot {
        std::array<int32_t, kTableStateWords> nTableState;
        TableRecords records;
        std::array<int32_t, 8> nReserved;
        std::array<int32_t, 4> nHandTileCounts;
        std::array<int32_t, kHandWords> nOwnHand;
    };
    static constexpr size_t kSnapshotWords = 1249;
    static constexpr size_t kSnapshotBytes = kSnapshotWords * 4;

    explicit CMainGameRule(IRuleHost &host);

    // False (and nothing stored) for a body under 932 bytes.
    bool SetTableState(std::span<const uint8_t> body) override;
    // Returns the record count of word 181 (a negative one counts as 0),
    // which may exceed the four records kept. A body under 1652 bytes is
    // refused and returns 0. Only whole records present in the body are
    // taken; slots the count claims but the body lacks are zeroed.
    int32_t SetHandResult(std::span<const uint8_t> body) override;
    std::span<const int32_t> GetTableState() const override;
    const TableRecords *GetTableRecords() const override;
    std::span<const int32_t> GetHandResult() const override;
    int32_t GetOwnHandTiles(std::span<int32_t, kHandWords> out) const override;
    int32_t GetResultHandTiles(int32_t nChair, std::span<int32_t, kHandWords> out) const override;
    int32_t GetHandTileCount(int32_t nChair) const override;
    std::string GetScoreUnit() const override;
    std::string FormatHandResultLine() const override;

    const ResultRecord &GetResultRecord(size_t nRecord) const { return m_resultRecords[nRecord]; }
    // How often that chair asked to leave; the exit-request dialog counts.
    int32_t GetExitRequestCount(int32_t nChair) const;
    void AddExitRequest(int32_t nChair);

    // The whole snapshot as words, for the copy of a server reply.
    std::span<int32_t, kSnapshotWords> GetSnapshotStorage();

protected:
    std::span<int32_t> GetTableStateStorage() override;

private:
    TableSnapshot m_snapshot{};
    std::array<int32_t, 4> m_exitRequestCounts{};
    std::array<int32_t, kHandResultWords> m_handResult{};
    std::array<ResultRecord, kMaxResultRecords> m_resultRecords{};
};

static_assert(std::is_standard_layout_v<CMainGameRule::TableSnapshot>);
static_assert(sizeof(CMainGameRule::TableSnapshot) == CMainGameRule::kSnapshotBytes);
