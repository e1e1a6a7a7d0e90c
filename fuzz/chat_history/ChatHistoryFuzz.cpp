// The chat pane's input history file as the pane loads it: any bytes, any
// line ends, lines longer than the read buffer, more lines than a file may
// add. Every line becomes at most one entry of the input list, no entry is
// longer than the input box sends, and no file adds more than the cap.
#include "fuzz/common/FuzzApplication.h"
#include "fuzz/common/ScratchFile.h"
#include "platform/GbkText.h"
#include "shell/CMJGameChatView.h"
#include "shell/testing/FakeGameChatHost.h"

#include <QComboBox>
#include <cstdint>
#include <cstdlib>

namespace {

// The history is a few dozen short lines; more only repeats them.
constexpr size_t kMaxInputBytes = 16 * 1024;

// One pane serves every input (building it costs far more than a load); each
// input starts from an empty input list.
CMJGameChatView &GetView()
{
    static FakeGameChatHost host;
    static CMJGameChatView *pView = [] {
        auto *pNew = new CMJGameChatView;
        pNew->SetChatHost(&host);
        return pNew;
    }();
    return *pView;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInputBytes)
        return 0;
    fuzz::EnsureApplication();
    const std::string strPath = fuzz::WriteScratchFile("history.txt", data, size);
    CMJGameChatView &view = GetView();
    auto *pInput = view.findChild<QComboBox *>();
    if (pInput == nullptr)
        std::abort();
    pInput->clear();
    if (!view.LoadInputHistory(strPath) || static_cast<size_t>(pInput->count()) > size
        || static_cast<size_t>(pInput->count()) > CGameChatView::kMaxHistoryLines)
        std::abort();
    for (int i = 0; i < pInput->count(); ++i) {
        if (platform::Utf8ToGbk(pInput->itemText(i).toStdString()).size() > CGameChatView::kInputBytes)
            std::abort();
    }
    fuzz::DeliverPosted();
    return 0;
}
