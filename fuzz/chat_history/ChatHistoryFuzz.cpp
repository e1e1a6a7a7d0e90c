// The chat pane's input history file as the pane loads it: any bytes, any
// line ends, lines longer than the read buffer. Every line becomes at most
// one entry of the input list.
#include "fuzz/common/FuzzApplication.h"
#include "fuzz/common/ScratchFile.h"
#include "shell/CMJGameChatView.h"
#include "shell/testing/FakeGameChatHost.h"

#include <QComboBox>
#include <cstdint>
#include <cstdlib>

namespace {

// The history is a few dozen short lines; more only repeats them.
constexpr size_t kMaxInputBytes = 16 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInputBytes)
        return 0;
    fuzz::EnsureApplication();
    const std::string strPath = fuzz::WriteScratchFile("history.txt", data, size);
    FakeGameChatHost host;
    CMJGameChatView view;
    view.SetChatHost(&host);
    if (!view.LoadInputHistory(strPath))
        std::abort();
    auto *pInput = view.findChild<QComboBox *>();
    if (pInput == nullptr || static_cast<size_t>(pInput->count()) > size)
        std::abort();
    fuzz::DeliverPosted();
    return 0;
}
