/*
 * Tests the byte format of link frames and the reader that puts them together again from a stream.
 * Bytes go in through Append in pieces of any size, and Next is called until it answers false,
 * since one piece may complete several frames or none. A header that contradicts itself breaks the
 * reader for good.
 */
#include "platform/qt/HallLinkFrame.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace platform {
namespace {

HallLinkFrame MakeFrame(std::vector<uint8_t> bytes)
{
    HallLinkFrame frame;
    frame.eKind = HallLinkKind::Send;
    frame.dwSeq = 7;
    frame.dwTarget = 777;
    frame.dwMessage = 0x4A;
    frame.dwWParam = 3;
    frame.dwLParam = 4;
    frame.dwData = 1;
    frame.bytes = std::move(bytes);
    return frame;
}

TEST(HallLinkFrame, EncodesWordsInOrderAndAssemblesWhateverTheSplit)
{
    std::vector<uint8_t> wire = EncodeHallLinkFrame(MakeFrame({ 0xAA, 0xBB }));
    // The header is nine words, 36 bytes: the length word and the eight it counts. With two
    // payload bytes the wire holds 38, and the length word says 34.
    ASSERT_EQ(wire.size(), kHallLinkHeaderBytes + 2);
    // Length of the rest (8 words + 2 bytes), then kind 1 and sequence 7.
    EXPECT_EQ((std::vector<uint8_t>(wire.begin(), wire.begin() + 12)),
              (std::vector<uint8_t> { 34, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0 }));

    std::vector<uint8_t> two = wire;
    two.insert(two.end(), wire.begin(), wire.end());
    HallLinkFrameReader reader;
    HallLinkFrame frame;
    int nFrames = 0;
    // One byte at a time is the hardest split: every field is cut at every place, and the second
    // frame must start cleanly after the first.
    for (uint8_t byte : two) {
        reader.Append(std::span<const uint8_t>(&byte, 1));
        while (reader.Next(frame)) {
            ++nFrames;
            EXPECT_EQ(frame.dwTarget, 777u);
            EXPECT_EQ(frame.dwData, 1u);
            EXPECT_EQ(frame.bytes, (std::vector<uint8_t> { 0xAA, 0xBB }));
        }
    }
    EXPECT_EQ(nFrames, 2);
    EXPECT_FALSE(reader.IsBroken());
}

TEST(HallLinkFrame, MemoryStaysWithinAFewFramesOfAStreamOfAnyLength)
{
    // Frames back to back, cut into reads that never end on a frame's edge,
    // as a busy hall's socket delivers them.
    std::vector<uint8_t> one = EncodeHallLinkFrame(MakeFrame(std::vector<uint8_t>(1000, 0x5A)));
    std::vector<uint8_t> stream;
    // Whole frames only, so that wrapping back to the start continues with a header. Each is 1036
    // bytes, so 64 of them make 66304.
    while (stream.size() < 64 * 1024)
        stream.insert(stream.end(), one.begin(), one.end());
    constexpr size_t kReadBytes = 16 * 1024;
    constexpr uint64_t kStreamBytes = uint64_t(256) << 20;
    HallLinkFrameReader reader;
    HallLinkFrame frame;
    uint64_t nFrames = 0;
    size_t nPos = 0;
    for (uint64_t nSent = 0; nSent < kStreamBytes;) {
        size_t nTake = std::min(kReadBytes, stream.size() - nPos);
        reader.Append(std::span<const uint8_t>(stream.data() + nPos, nTake));
        nPos = (nPos + nTake) % stream.size();
        nSent += nTake;
        while (reader.Next(frame))
            ++nFrames;
        // The bound is 65536 bytes against a 256 MB stream, so a reader that kept consumed bytes
        // would fail early on.
        ASSERT_LE(reader.GetBufferCapacity(), 4 * kReadBytes) << "after " << nSent << " bytes";
    }
    EXPECT_FALSE(reader.IsBroken());
    // The slack allows for a last frame that is still incomplete when sending stops.
    EXPECT_GT(nFrames, kStreamBytes / one.size() - 2);
}

TEST(HallLinkFrame, BadHeadersBreakTheStream)
{
    struct Case {
        const char *name;
        size_t nOffset;
        uint32_t dwValue;
    } cases[] = {
        { "length disagrees with count", 0, 35 },
        { "unknown kind", 4, 9 },
        { "count over the cap", 32, kMaxHallLinkBytes + 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> wire = EncodeHallLinkFrame(MakeFrame({ 1, 2 }));
        // Overwrites one little-endian word of a good frame. For two payload bytes the right
        // length is 34, so 35 is off by one.
        for (int i = 0; i < 4; ++i)
            wire[c.nOffset + size_t(i)] = uint8_t(c.dwValue >> (8 * i));
        HallLinkFrameReader reader;
        reader.Append(wire);
        HallLinkFrame frame;
        EXPECT_FALSE(reader.Next(frame));
        EXPECT_TRUE(reader.IsBroken());
        // A good frame after the bad one must not revive the reader, as the place where it starts
        // can no longer be known.
        reader.Append(EncodeHallLinkFrame(MakeFrame({})));
        EXPECT_FALSE(reader.Next(frame));
    }
}

}  // namespace
}  // namespace platform
