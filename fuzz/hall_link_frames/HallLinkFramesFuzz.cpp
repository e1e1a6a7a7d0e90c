// The hall link's frame reader over arbitrary bytes, whole and in small
// pieces: the two must give the same frames, and a frame read back must
// encode to the bytes it came from.
#include "platform/qt/HallLinkFrame.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

constexpr size_t kMaxInputBytes = 64 * 1024;
constexpr size_t kPieceBytes = 7;

std::vector<std::vector<uint8_t>> ReadFrames(std::span<const uint8_t> bytes, size_t nPiece)
{
    platform::HallLinkFrameReader reader;
    std::vector<std::vector<uint8_t>> frames;
    platform::HallLinkFrame frame;
    for (size_t i = 0; i < bytes.size(); i += nPiece) {
        reader.Append(bytes.subspan(i, std::min(nPiece, bytes.size() - i)));
        while (reader.Next(frame))
            frames.push_back(platform::EncodeHallLinkFrame(frame));
    }
    return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInputBytes)
        return 0;
    std::span<const uint8_t> bytes(data, size);
    auto whole = ReadFrames(bytes, size == 0 ? 1 : size);
    if (whole != ReadFrames(bytes, kPieceBytes))
        std::abort();
    size_t nOffset = 0;
    for (const auto &frame : whole) {
        if (!std::equal(frame.begin(), frame.end(), bytes.begin() + std::ptrdiff_t(nOffset)))
            std::abort();
        nOffset += frame.size();
    }
    return 0;
}
