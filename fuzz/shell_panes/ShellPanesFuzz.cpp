// Server blocks as the player list and the settlement dialog read them:
// byte 0 picks the reader (hand scores, player updates, or the settlement's
// hand result followed by the four seat results), the rest is the block.
// Every count, chair and index inside comes from the server.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "fuzz/common/FuzzApplication.h"
#include "mahjong/rules/CMainGameRule.h"
#include "mahjong/rules/testing/FakeRuleHost.h"
#include "shell/CPlayerView.h"
#include "shell/CSettlementDlg.h"
#include "shell/ShellMessages.h"
#include "shell/testing/FakePaneAppHost.h"
#include "shell/testing/FakeSettlementGame.h"

namespace {

// The table every input starts from: a fresh host with its seats and one
// onlooker (the readers write scores and titles into these records).
void ResetTable(FakePaneAppHost &host, CMainGameRule &rule)
{
    host = FakePaneAppHost();
    for (int i = 0; i < 8; ++i)
        host.SetSeat(i, 100 + i, "seat" + std::to_string(i));
    host.SetLooker(0, 200, "looker", 0);
    host.nMyUserId = 100;
    host.pRule = &rule;
}

// One player list serves every input: the game start it gets first rebuilds
// its columns and every row from the host, which is all the two readers
// touch. Building the list's widgets cost more than the readers.
CPlayerView &GetPlayerView(FakePaneAppHost &host)
{
    static CPlayerView *pView = new CPlayerView(host);
    return *pView;
}

// The settlement is built per input: the dialog makes its window on every
// open and deletes it on close, as it does once a hand.
void ReadSettlement(FakePaneAppHost &host, std::span<const uint8_t> body)
{
    FakeSettlementGame game;
    CSettlementDlg dialog(game, host);
    dialog.SetHandResult(body);
    size_t nOffset = CSettlementDlg::kHandResultWords * 4;
    for (size_t c = 0; c < 4 && nOffset < body.size(); ++c, nOffset += CSettlementDlg::kSeatResultBytes)
        dialog.SetSeatResult(c, body.subspan(nOffset));
    dialog.Open(nullptr);
    for (int nChair = -1; nChair <= 4; ++nChair)
        dialog.ShowItems(nChair);
    dialog.Close(true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The largest block read here is the settlement's 1652 + 4 * 176 bytes.
    if (size < 1 || size > 4096)
        return 0;
    fuzz::EnsureApplication();
    static FakeRuleHost ruleHost;
    static CMainGameRule rule(ruleHost);
    static FakePaneAppHost host;
    ResetTable(host, rule);
    std::span<const uint8_t> body(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
    case 1: {
        CPlayerView &view = GetPlayerView(host);
        platform::SendMessage(view.GetHandle(), WM_GAME_START, 0, 0);
        if (data[0] % 3 == 0)
            view.OnHandScores(body);
        else
            view.RefreshSeatRows(body);
        break;
    }
    default:
        ReadSettlement(host, body);
        break;
    }
    fuzz::DeliverPosted();
    return 0;
}
