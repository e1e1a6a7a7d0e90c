// Chat markup and chat push payloads over arbitrary bytes: other players'
// lines reach every client unchanged, so every value a tag carries must stay
// within its bounds and no read may leave the input.
#include "platform/ChatText.h"
#include "shell/CGameChatView.h"
#include "shell/ChatMarkup.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

namespace {

// A chat line is at most a few hundred bytes; notices a few KiB.
constexpr size_t kMaxInputBytes = 16 * 1024;

void CheckRuns(std::string_view text, const ChatMarkupOptions &options)
{
    size_t nTextBytes = 0;
    for (const ChatRun &run : ParseChatMarkup(text, options)) {
        if (run.nHeight <= 0 || (run.bTagged && run.nHeight > options.nSizeCap))
            std::abort();
        if (run.strFace.size() > kChatFaceBytes || run.strLink.size() > kChatLinkBytes)
            std::abort();
        if ((run.dwEffects & kChatLink) && !options.bLinksEnabled)
            std::abort();
        if (run.bHasFace && (run.nFace < -99 || run.nFace > 999))
            std::abort();
        nTextBytes += run.strText.size();
    }
    if (nTextBytes > text.size())
        std::abort();
}

// Outside text escaped for a line reads back as it was, with no tag, face
// or link of its own.
void CheckEscapedText(std::string_view text)
{
    std::string strShown;
    for (const ChatRun &run : ParseChatMarkup(platform::EscapeChatText(text), {})) {
        if (run.bTagged || run.bHasFace || run.dwEffects != 0)
            std::abort();
        strShown += run.strText;
    }
    if (strShown != text)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInputBytes)
        return 0;
    std::string_view text(reinterpret_cast<const char *>(data), size);
    CheckRuns(text, {});
    CheckRuns(text, {300, false});
    CheckEscapedText(text);
    std::span<const uint8_t> payload(data, size);
    for (size_t nOffset : {36u, 48u}) {
        if (chat_payload::ReadText(payload, nOffset).size() > (size > nOffset ? size - nOffset : 0))
            std::abort();
    }
    int32_t nWord = 0;
    if (chat_payload::ReadWord(payload, 5, nWord) != (size >= 24))
        std::abort();
    return 0;
}
