// A picture of a web page as a server sends it: its format and declared
// size are read from the header, and a picture within the view's budget is
// decoded by the image layer. What comes back is the declared size or
// nothing, and a header that was not read is never decoded.
#include "controls/page/CFixHtmlView.h"
#include "controls/page/PagePicture.h"

#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

// Larger inputs only repeat what small ones already reach.
constexpr size_t kMaxInputBytes = 64 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInputBytes)
        return 0;
    const std::span<const uint8_t> bytes(data, size);
    PagePictureHeader header;
    if (!ReadPagePictureHeader(bytes, header)) {
        if (header.dwType != 0 || !header.declared.isEmpty() || !DecodePagePicture(bytes, header).isNull())
            std::abort();
        return 0;
    }
    if (header.declared.isEmpty())
        std::abort();
    if (int64_t{header.declared.width()} * header.declared.height() > CFixHtmlView::kMaxPicturePixels)
        return 0;
    const QImage image = DecodePagePicture(bytes, header);
    if (!image.isNull() && image.size() != header.declared)
        std::abort();
    return 0;
}
