// A storm of score updates from the table's server through the whole
// program: every update reaches the player list, in order, the list's
// columns are fitted between the slices of delivery and never while a push
// is taken, and a key typed while the storm is still coming gets into the
// chat box within a slice of delivery.
#include "shell/tests/StandinTableFixture.h"

#include "controls/CColumnListCtrl.h"
#include "platform/GbkText.h"
#include "platform/qt/MessagePort.h"
#include "platform/qt/testing/KeyArrivalWatch.h"
#include "shell/CGameChatViewvok.h"
#include "shell/CPlayerView.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <cstring>

namespace startup_testing {
namespace {

constexpr uint32_t kScoreStormSeed = 7;
constexpr uint32_t kScoreStormPush = 211030;
// The push: the item count, then from byte 20 items of 52 bytes, each the
// user id, a word not used, the score, the silver, the level id and the
// level title.
constexpr size_t kScoreStormItemsByte = 20;
constexpr size_t kScoreStormItemBytes = 52;
constexpr size_t kScoreStormScoreByte = 8;

// The slices' clock moves by a millisecond for each push the program takes,
// so a slice is as many pushes on every machine.
class SliceClockPerPush {
public:
    SliceClockPerPush() { platform::SetDeliveryClock(&m_clock); }
    ~SliceClockPerPush() { platform::SetDeliveryClock(nullptr); }
    void Step() { m_clock.Advance(1); }

private:
    platform::ManualClock m_clock;
};

class ScoreStorm : public StandinTableProgram {
protected:
    // One update of every row of the list, in its order; the first row's
    // score is nScore, the others keep theirs.
    std::vector<uint8_t> ScoreUpdate(const std::vector<int32_t> &userIds, int32_t nScore)
    {
        std::vector<uint8_t> body(kScoreStormItemsByte + kScoreStormItemBytes * userIds.size(), 0);
        const int32_t nCount = int32_t(userIds.size());
        std::memcpy(body.data(), &nCount, sizeof nCount);
        for (size_t i = 0; i < userIds.size(); ++i) {
            uint8_t *pItem = body.data() + kScoreStormItemsByte + kScoreStormItemBytes * i;
            const int32_t nItemScore = i == 0 ? nScore : 100;
            std::memcpy(pItem, &userIds[i], sizeof(int32_t));
            std::memcpy(pItem + kScoreStormScoreByte, &nItemScore, sizeof nItemScore);
        }
        return body;
    }
};

TEST_F(ScoreStorm, EveryUpdateOfAStormIsShownInOrderWhileAKeyGetsIn)
{
    constexpr int kStorm = 20000;
    // The key is typed when this many pushes of the storm have been taken,
    // with the rest still coming.
    constexpr int kKeyAt = 1000;
    StartTable(Desc(kScoreStormSeed));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    CColumnListCtrl &list = Frame()->GetPlayerView()->GetList();
    const int nScoreColumn = list.FindColumn(platform::Gbk(u8"积分"));
    ASSERT_GE(nScoreColumn, 0);
    ASSERT_GT(list.GetItemCount(), 0);
    std::vector<int32_t> userIds;
    for (int nRow = 0; nRow < list.GetItemCount(); ++nRow)
        userIds.push_back(int32_t(list.GetItemData(nRow)));
    QLineEdit *pInput = Frame()->GetChatView()->GetInputBox()->lineEdit();
    ASSERT_NE(pInput, nullptr);

    // Push n carries score n. Before the program takes push n the list must
    // show score n - 1: each update was shown, and none out of its turn.
    // A fit measures every cell: one for each changed cell or row while a
    // push is taken made the storm cost the square of the rows. A fit waits
    // for the pushes queued before it, and how many are queued depends on
    // how fast the channel's thread reads them, so the count of fits is no
    // fixed share of the slices: what holds on every machine is that none
    // runs while a push is taken, and no two run between the same pushes.
    CPlayerView &view = *Frame()->GetPlayerView();
    uint64_t nFitsBeforePush = 0;
    uint64_t nFitsAfterPush = view.GetColumnFitCount();
    uint64_t nFitsInPushes = 0;
    uint64_t nMostFitsBetweenPushes = 0;
    int nPushesWatched = 0;
    App().afterPush = [&](uint32_t dwCode) {
        if (dwCode != kScoreStormPush)
            return;
        ++nPushesWatched;
        nFitsAfterPush = view.GetColumnFitCount();
        nFitsInPushes += nFitsAfterPush - nFitsBeforePush;
    };
    SliceClockPerPush sliceClock;
    int nTaken = 0;
    int nShownInTurn = 0;
    int nTakenAtKeyPost = -1;
    App().bKeepPushes = false;
    App().beforePush = [&](uint32_t dwCode, std::span<const uint8_t> data) {
        if (dwCode != kScoreStormPush)
            return;
        nFitsBeforePush = view.GetColumnFitCount();
        nMostFitsBetweenPushes = std::max(nMostFitsBetweenPushes, nFitsBeforePush - nFitsAfterPush);
        int32_t nScore = -1;
        std::memcpy(&nScore, data.data() + kScoreStormItemsByte + kScoreStormScoreByte, sizeof nScore);
        if (nScore == nTaken && (nTaken == 0 || list.GetItemText(0, nScoreColumn) == std::to_string(nTaken - 1)))
            ++nShownInTurn;
        if (++nTaken == kKeyAt) {
            nTakenAtKeyPost = nTaken;
            QCoreApplication::postEvent(pInput, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
        }
        sliceClock.Step();
    };
    const platform::testing::KeyArrivalWatch watch(pInput, [&nTaken] { return nTaken; });

    {
        auto order = Channel().LockOrder();
        for (int n = 0; n < kStorm; ++n) {
            CStandinReply push;
            push.dwStatus = kScoreStormPush;
            push.data = ScoreUpdate(userIds, n);
            ASSERT_TRUE(Channel().PushTo(nSession, push));
        }
    }
    // Each push has its own bound: the storm is long under the sanitizers
    // on a busy machine, but it never stalls.
    while (nTaken < kStorm) {
        const int nBefore = nTaken;
        ASSERT_TRUE(platform::testing::WaitForRealEvent([&] { return nTaken != nBefore; })) << nTaken;
    }
    App().beforePush = nullptr;
    App().afterPush = nullptr;

    EXPECT_EQ(nShownInTurn, kStorm);
    EXPECT_EQ(list.GetItemText(0, nScoreColumn), std::to_string(kStorm - 1));
    EXPECT_EQ(nPushesWatched, kStorm);
    EXPECT_EQ(nFitsInPushes, 0u);
    EXPECT_LE(nMostFitsBetweenPushes, 1u);
    // The last push's texts are fitted too, after it.
    EXPECT_TRUE(platform::testing::WaitForRealEvent([&] { return view.GetColumnFitCount() > nFitsAfterPush; }));
    ASSERT_EQ(watch.GetCountsAtKeys().size(), 1u);
    EXPECT_LE(watch.GetCountsAtKeys()[0] - nTakenAtKeyPost, 2 * int(platform::kDeliverySliceMs));
    EXPECT_EQ(pInput->text(), "a");
}

}  // namespace
}  // namespace startup_testing
