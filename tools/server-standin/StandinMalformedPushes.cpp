/*
 * Builds a fixed list of bad move pushes: first a too-short body for each code in the table, then
 * longer bodies with one or more values out of range. Bodies are filled by word index through
 * StandinWords, four bytes to a word, and each push carries a label that says what is wrong with
 * it.
 */
#include "tools/server-standin/StandinMalformedPushes.h"

#include "mahjong/rules/CMainGameRule.h"
#include "tools/server-standin/CStandinGame.h"
#include "tools/server-standin/StandinWords.h"

using namespace StandinCode;
namespace W = StandinWords;

namespace {

// The bytes each move push must hold for the words its handler reads.
struct Minimum {
    uint32_t dwCode;
    size_t nBytes;
};
constexpr Minimum kMinimums[] = {
    {kDrawn, 12},         {kDiscarded, 88},        {kFlowerDone, 28},     {kPengAnnounced, 16},
    {kChiAnnounced, 16},  {kGangAnnounced, 32},    {kPengDone, 32},       {kChiDone, 32},
    {kGangDone, 48},      {kConcealedGangDone, 48}, {kAddedGangDone, 48}, {kConnection, 20},
    {kHandTiles, 12},     {kLookOnPermission, 24}, {kSeeCards, 4},        {kReady, 16},
    {kHandStart, CMainGameRule::kTableStateBodyBytes}, {kHandEnd, CMainGameRule::kHandResultBodyBytes},
};

// A full-length hand start, zero but for words 11 and 14 and the one under test. nWord is written
// last so that it can replace word 11 too, as the banker chair case does.
std::vector<uint8_t> HandStart(size_t nWord, int32_t nValue)
{
    std::vector<uint8_t> body(CMainGameRule::kTableStateBodyBytes, 0);
    W::Set(body, 11, 0);
    W::Set(body, 14, 0x101);
    W::Set(body, nWord, nValue);
    return body;
}

}  // namespace

std::vector<StandinMalformedPush> MakeMalformedPushes()
{
    std::vector<StandinMalformedPush> pushes;
    // A minimum must be at least 4, or the subtraction would wrap round. kSeeCards, with 4, gets
    // an empty body; kDrawn gets 8 of its 12 bytes.
    for (const Minimum &minimum : kMinimums)
        pushes.push_back({minimum.dwCode, std::vector<uint8_t>(minimum.nBytes - 4, 0xff), "one word short"});
    for (int32_t nFace : {152, 199, 200, 255}) {
        pushes.push_back({kDrawn, W::Make(3, {1, nFace, 5}), "drawn face"});
        // Word 21 is the last of the 22 words, bytes 84 to 87, so the body just reaches the 88
        // bytes of the table.
        auto discard = W::Make(22, {0, 1});
        W::Set(discard, 21, nFace);
        pushes.push_back({kDiscarded, discard, "discarded face"});
        pushes.push_back({kFlowerDone, W::Make(7, {0, 0, 0, 1, nFace, nFace, 7}), "flower faces"});
        pushes.push_back({kPengDone, W::Make(8, {0, 0, 0, 1, 2, nFace, nFace, nFace}), "meld faces"});
        pushes.push_back({kHandTiles, W::Make(5, {0, 0, 2, nFace, nFace}), "hand faces"});
    }
    // The count word claims 99 faces but three follow, so a reader that goes by it would run past
    // the body.
    pushes.push_back({kHandTiles, W::Make(6, {0, 0, 99, 1, 2, 3}), "count 99 over three faces"});
    pushes.push_back({kHandStart, HandStart(49, 99), "hand count 99"});
    pushes.push_back({kHandStart, HandStart(229, 99), "flower count 99"});
    pushes.push_back({kHandStart, HandStart(23, 9), "dice 9"});
    pushes.push_back({kHandStart, HandStart(18, 150), "turn time 150 s"});
    pushes.push_back({kHandStart, HandStart(39, 150), "claim time 150 s"});
    pushes.push_back({kHandStart, HandStart(11, 7), "banker chair 7"});
    pushes.push_back({kHandStart, HandStart(32, 500), "wall break 500"});
    pushes.push_back({kDrawn, W::Make(3, {7, 5, 5}), "chair 7"});
    pushes.push_back({kDrawn, W::Make(3, {1, 5, 300}), "wall index 300"});
    pushes.push_back({kConnection, W::Make(5, {0, 0, 0, -1, 2}), "chair -1"});
    pushes.push_back({kGangAnnounced, W::Make(8, {9, 9, 5, 3, 0x08, 0x08, 0x08, 0x08}), "chairs 9, kind 3"});
    std::vector<uint8_t> end(CMainGameRule::kHandResultBodyBytes, 0);
    W::Set(end, 2, 99);
    W::Set(end, 170, 9);
    W::Set(end, 181, 99);
    pushes.push_back({kHandEnd, end, "seat and record counts 99, winner 9"});
    return pushes;
}
