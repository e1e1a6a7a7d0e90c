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

void FillTable(FakePaneAppHost &host)
{
    for (int i = 0; i < 8; ++i)
        host.SetSeat(i, 100 + i, "seat" + std::to_string(i));
    host.SetLooker(0, 200, "looker", 0);
    host.nMyUserId = 100;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The largest block read here is the settlement's 1652 + 4 * 176 bytes.
    if (size < 1 || size > 4096)
        return 0;
    fuzz::EnsureApplication();
    FakePaneAppHost host;
    FillTable(host);
    FakeRuleHost ruleHost;
    CMainGameRule rule(ruleHost);
    host.pRule = &rule;
    std::span<const uint8_t> body(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
    case 1: {
        CPlayerView view(host);
        platform::SendMessage(view.GetHandle(), WM_GAME_START, 0, 0);
        if (data[0] % 3 == 0)
            view.OnHandScores(body);
        else
            view.RefreshSeatRows(body);
        break;
    }
    default: {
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
        break;
    }
    }
    fuzz::DeliverPosted();
    return 0;
}
