/*
 * Follows messages through the channel's layers and back: ZelEncodeMessage wraps header and data
 * in two layers and cuts them into length-prefixed units, ZelBuildMessageFrames makes a frame of
 * each unit, ZelFrameAssembler turns the byte stream back into items, and ZelDecodeMessage unwraps
 * them. Frames are built whole, then changed word by word, to show which check reports which
 * status. An assembler keeps its state between Feed calls and stays failed after an error, so the
 * tests use a fresh one per case.
 */
#include "net/channel/ZelFrame.h"
#include "net/channel/ZelFrameAssembler.h"
#include "net/channel/ZelMessageCodec.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include "net/channel/ZelByteReader.h"
#include "net/tests/TestBytes.h"

namespace {

// The key pointer refers to a constant that lives as long as the program, so the parameters can be
// copied freely. Passing 0 for the cipher leaves the data unencrypted, which keeps sizes easy to
// work out.
ZelChannelParams TestParams(uint32_t dwCipher = kZelFlagCipher)
{
    ZelChannelParams params;
    params.pKey = kTestKey;
    params.nKeyBits = 128;
    params.dwCipherFlags = dwCipher;
    return params;
}

// Takes the next message id from counters on each call, so a test that wants ids 1, 2 and so on
// must pass the same object. A failed encoding is reported but does not stop the test.
std::vector<std::vector<uint8_t>> EncodeToFrames(const ZelChannelParams &params, uint32_t dwCode,
                                                 const std::vector<uint8_t> &data, ZelFrameCounters &counters,
                                                 bool bReplyWanted = true)
{
    ZelByteBuffer composed;
    EXPECT_TRUE(ZelEncodeMessage(params, ZelAppHeader::ForCode(dwCode), data, composed));
    return ZelBuildMessageFrames(composed.View(), kZelFrameTypeMessage, counters.NextMessageId(), bReplyWanted,
                                 counters, ZelCrcMode::With);
}

// Does not check the frame's size; the offset must leave four bytes to read.
uint32_t WordOf(const std::vector<uint8_t> &frame, size_t nOffset)
{
    return ZelLoadU32(frame.data() + nOffset);
}

TEST(ZelFrame, GreetingIsLengthTextAndNul)
{
    auto greeting = ZelBuildGreeting(kZelGreetingText);
    // The length word counts the text and its zero byte but not itself: 20 + 1 = 21, and with the
    // word's own 4 bytes 25.
    ASSERT_EQ(greeting.size(), 25u);
    EXPECT_EQ(greeting, Concat({Words({21}), std::vector<uint8_t>(kZelGreetingText.begin(), kZelGreetingText.end()),
                                std::vector<uint8_t>{0}}));
}

// The request that carries only its 16-byte head: one frame, n = 100,
// L = 156, 160 bytes on the wire.
TEST(ZelFrame, HeadOnlyRequestIsOne160ByteFrame)
{
    ZelFrameCounters counters;
    // These 16 bytes follow a 28-byte message head, making a block of 44. The inner layer adds 20,
    // giving 64; the cipher pads that to 80, and the outer layer's 20 make the payload of 100.
    auto head = Words({1001, 7, 3, 2});
    auto frames = EncodeToFrames(TestParams(), 229025, head, counters);
    ASSERT_EQ(frames.size(), 1u);
    const auto &frame = frames[0];
    ASSERT_EQ(frame.size(), 160u);
    using namespace ZelFrameOffset;
    // The CRC word is taken from the frame itself, so this comparison says nothing about it; it is
    // checked further down. The first word is 160 - 4, as the length does not count itself.
    EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.begin() + 60),
              Concat({Words({156, 1, 1, 1, WordOf(frame, kCrc), 0, 0, 1, 1, 1, 0, 1, 0, 0, 100})}));
    // The outer layer's header: the cipher flag, the length before encryption and, last, the
    // length after it.
    EXPECT_EQ(std::vector<uint8_t>(frame.begin() + 60, frame.begin() + 80), Words({0x100, 64, 0, 0, 80}));

    // The CRC is zlib's value over all 160 bytes with the flag and CRC words as 0.
    auto zeroed = frame;
    // Bytes 12 to 15 hold the CRC flag and 16 to 19 the CRC. They count as zero because the sum
    // cannot cover itself.
    std::fill(zeroed.begin() + 12, zeroed.begin() + 20, 0);
    EXPECT_EQ(WordOf(frame, kCrc), crc32(0, zeroed.data(), static_cast<uInt>(zeroed.size())));

    ZelFrameAssembler assembler;
    std::vector<ZelReceivedItem> items;
    ASSERT_EQ(assembler.Feed(frame, items), ZelFrameStatus::Ok);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].dwMessageId, 1u);
    EXPECT_TRUE(items[0].bReplyWanted);
    ZelMessage message;
    ASSERT_TRUE(ZelDecodeMessage(TestParams(), items[0].bytes, message).IsOk());
    EXPECT_EQ(message.header, ZelAppHeader::ForCode(229025));
    EXPECT_EQ(message.data, head);
}

// With both layers idle a message grows by 40 bytes, so 3932 data bytes make
// exactly 4000 and one more makes 4001.
TEST(ZelFrame, CutsAtThePartSize)
{
    // 3932 data bytes and the 28-byte head make 3960, and two layer headers of 20 make 4000.
    // Beyond that, each further 4000 bytes take another frame, and a single byte over takes one
    // too.
    struct Row {
        size_t nData;
        std::vector<size_t> payloads;
    } rows[] = {{3932, {4000}}, {3933, {4000, 1}}, {3932 + 4000, {4000, 4000}}, {3933 + 4000, {4000, 4000, 1}}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.nData);
        ZelFrameCounters counters;
        // The pattern repeats every 251 bytes, which does not divide 4000, so parts that are
        // swapped or repeated give different data.
        std::vector<uint8_t> data(row.nData);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<uint8_t>(i % 251);
        auto frames = EncodeToFrames(TestParams(0), 5, data, counters);
        ASSERT_EQ(frames.size(), row.payloads.size());
        ZelFrameAssembler assembler;
        std::vector<ZelReceivedItem> items;
        for (size_t i = 0; i < frames.size(); ++i) {
            using namespace ZelFrameOffset;
            EXPECT_EQ(frames[i].size(), row.payloads[i] + 60);
            // The send counter goes up with each frame, while the message id stays the same for
            // all parts. Parts are numbered from 1, and only the final one carries the last-part
            // mark.
            EXPECT_EQ(WordOf(frames[i], kSendCounter), i + 1);
            EXPECT_EQ(WordOf(frames[i], kMessageId), 1u);
            EXPECT_EQ(WordOf(frames[i], kPart), i + 1);
            EXPECT_EQ(WordOf(frames[i], kLastPart), i + 1 == frames.size() ? 1u : 0u);
            ASSERT_EQ(assembler.Feed(frames[i], items), ZelFrameStatus::Ok);
        }
        ASSERT_EQ(items.size(), 1u);
        ZelMessage message;
        ASSERT_TRUE(ZelDecodeMessage(TestParams(0), items[0].bytes, message).IsOk());
        EXPECT_EQ(message.data, data);
    }
}

// The length counts all that follows its own word, so a frame's payload is 56 bytes shorter: 57
// stands for one payload byte and 4056 for the full 4000. Values outside that range get 28 bytes
// of header words with the CRC flag at 0.
std::vector<uint8_t> FrameWithLength(int32_t nLength, uint32_t dwType = 1)
{
    if (nLength < 57 || nLength > 4056) {
        // Only the words that fit: enough to show nothing past them is read.
        std::vector<uint8_t> bytes = Words({static_cast<uint32_t>(nLength), dwType, 1, 0, 0, 0, 0});
        return bytes;
    }
    ZelFrameHeader header;
    header.dwType = dwType;
    header.dwMessageId = 9;
    header.dwPart = 1;
    header.dwLastPart = 1;
    return ZelBuildFrame(header, std::vector<uint8_t>(size_t(nLength) - 56, 0xAB), ZelCrcMode::With);
}

TEST(ZelFrameAssembler, ChecksTheLengthWordAsSoonAsItIsIn)
{
    // A bad length is refused after the 4 bytes of its word, before the rest is awaited; otherwise
    // the huge value would make the assembler collect data without end. Besides 57 to 4056, a
    // length of 24 passes this check, and such a frame fails on its type first and then on the
    // message id it has no room for.
    struct Row {
        const char *name;
        std::vector<uint8_t> bytes;
        ZelFrameStatus eExpected;
        size_t nConsumed;
        size_t nItems;
    } rows[] = {
        {"0", FrameWithLength(0), ZelFrameStatus::BadLength, 4, 0},
        {"-1", FrameWithLength(-1), ZelFrameStatus::BadLength, 4, 0},
        {"25", FrameWithLength(25), ZelFrameStatus::BadLength, 4, 0},
        {"56: no payload", FrameWithLength(56), ZelFrameStatus::BadLength, 4, 0},
        {"57", FrameWithLength(57), ZelFrameStatus::Ok, 61, 1},
        {"4056", FrameWithLength(4056), ZelFrameStatus::Ok, 4060, 1},
        {"4057", FrameWithLength(4057), ZelFrameStatus::BadLength, 4, 0},
        {"huge", Concat({Words({0x7FFFFFF0}), std::vector<uint8_t>(100000)}), ZelFrameStatus::BadLength, 4, 0},
        {"24, type 1: no room for an id", FrameWithLength(24), ZelFrameStatus::BadMessageId, 28, 0},
        {"24, type 7", FrameWithLength(24, 7), ZelFrameStatus::BadType, 28, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ZelFrameAssembler assembler;
        std::vector<ZelReceivedItem> items;
        // Trailing bytes stay unread after a failure.
        auto bytes = Concat({row.bytes, FrameWithLength(57)});
        size_t nConsumed = 0;
        // Only the row's own bytes are fed, and nConsumed tells how far the assembler read into
        // them.
        auto eStatus = assembler.Feed(std::span(bytes).first(row.bytes.size()), items, &nConsumed);
        EXPECT_EQ(eStatus, row.eExpected);
        EXPECT_EQ(nConsumed, row.nConsumed);
        EXPECT_EQ(items.size(), row.nItems);
        if (eStatus != ZelFrameStatus::Ok) {
            // After an error the place of the next frame is no longer known, so even a good frame
            // returns the old status and adds no item.
            EXPECT_EQ(assembler.Feed(FrameWithLength(57), items), eStatus) << "a failed assembler stays failed";
            EXPECT_EQ(items.size(), row.nItems);
        }
    }
}

TEST(ZelFrameAssembler, ShortFrameIsNotReadPastItsEnd)
{
    // A 24-byte frame whose CRC is flagged covers only its 28 bytes.
    auto frame = Words({24, 1, 1, 1, 0, 0, 0});
    // The CRC covers 28 bytes and treats its own word as zero, so storing it afterwards does not
    // change the sum. The frame then passes the CRC test and fails on the missing id.
    ZelStoreU32(frame.data() + 16, ZelComputeFrameCrc(frame));
    ZelFrameAssembler assembler;
    std::vector<ZelReceivedItem> items;
    EXPECT_EQ(assembler.Feed(frame, items), ZelFrameStatus::BadMessageId);
    // The same frame with a wrong CRC reports BadCrc, which shows that the CRC is tested before
    // the message id.
    ZelStoreU32(frame.data() + 16, 1);
    ZelFrameAssembler other;
    EXPECT_EQ(other.Feed(frame, items), ZelFrameStatus::BadCrc);
}

TEST(ZelFrameAssembler, CrcOnOffAndTampered)
{
    const auto good = FrameWithLength(120);
    std::vector<ZelReceivedItem> items;
    ASSERT_EQ(ZelFrameAssembler().Feed(good, items), ZelFrameStatus::Ok);

    // Starts after the length word, whose change would move the end of the frame. Bytes 12 to 19
    // are left out because they hold the CRC flag and the CRC.
    for (size_t i = 4; i < good.size(); ++i) {
        if (i >= 12 && i < 20)
            continue;
        auto tampered = good;
        tampered[i] ^= 0x01;
        auto eStatus = ZelFrameAssembler().Feed(tampered, items);
        // The payload length at 56 is compared with the frame length before the CRC is tested, so
        // damage there has its own status. A changed type byte, by contrast, reports BadCrc, as
        // the type is looked at later.
        if (i >= 56 && i < 60)
            ASSERT_EQ(eStatus, ZelFrameStatus::PayloadLengthMismatch) << i;
        else
            ASSERT_EQ(eStatus, ZelFrameStatus::BadCrc) << i;
    }

    // With the flag cleared, neither the wrong CRC nor the changed payload byte at 100 is noticed.
    auto unchecked = good;
    ZelStoreU32(unchecked.data() + 12, 0);
    ZelStoreU32(unchecked.data() + 16, 0xDEADBEEF);
    unchecked[100] ^= 0xFF;
    EXPECT_EQ(ZelFrameAssembler().Feed(unchecked, items), ZelFrameStatus::Ok) << "flag 0: no CRC test";
}

// A frame with a 3-byte payload and a correct CRC. Unless byFill is given, the bytes name their
// origin: id 5, part 2 gives 0x52. A byFill of 0 means the default and cannot be used as a value.
std::vector<uint8_t> Part(uint32_t dwType, uint32_t dwId, uint32_t dwPart, bool bLast, uint8_t byFill = 0)
{
    ZelFrameHeader header;
    header.dwType = dwType;
    header.dwMessageId = dwId;
    header.dwPart = dwPart;
    header.dwLastPart = bLast ? 1 : 0;
    return ZelBuildFrame(header, std::vector<uint8_t>(3, byFill ? byFill : uint8_t(dwId * 16 + dwPart)), ZelCrcMode::With);
}

TEST(ZelFrameAssembler, HeaderWordsAndPayloadLengthAreChecked)
{
    // The payload is 3 bytes but its length word says 4000. The CRC flag is cleared as well, so
    // that only the length can be at fault.
    auto badPayloadLength = Part(1, 1, 1, true);
    ZelStoreU32(badPayloadLength.data() + 56, 4000);
    ZelStoreU32(badPayloadLength.data() + 12, 0);
    // Ids and part numbers count as signed and must be above 0, for messages and replies alike;
    // types other than 1 and 2 are refused.
    struct Row {
        const char *name;
        std::vector<uint8_t> frame;
        ZelFrameStatus eExpected;
    } rows[] = {
        {"type 0", Part(0, 1, 1, true), ZelFrameStatus::BadType},
        {"type 3", Part(3, 1, 1, true), ZelFrameStatus::BadType},
        {"id 0", Part(1, 0, 1, true), ZelFrameStatus::BadMessageId},
        {"id negative", Part(2, 0x80000000u, 1, true), ZelFrameStatus::BadMessageId},
        {"part 0", Part(1, 1, 0, true), ZelFrameStatus::BadPart},
        {"part negative", Part(2, 1, 0xFFFFFFFFu, true), ZelFrameStatus::BadPart},
        {"payload length word", badPayloadLength, ZelFrameStatus::PayloadLengthMismatch},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<ZelReceivedItem> items;
        EXPECT_EQ(ZelFrameAssembler().Feed(row.frame, items), row.eExpected);
        EXPECT_TRUE(items.empty());
    }
}

// Out-of-order type-1 parts lose messages silently; the assembler then goes
// on with the next part 1.
TEST(ZelFrameAssembler, PartOrder)
{
    // A part 1 that arrives during an assembly drops the message in progress and does not start
    // its own. In "new part 1 during assembly", message 6 ends message 5 and is lost too, as its
    // part 2 then finds nothing begun. A gap or a foreign id drops the message in the same way, so
    // a later fitting part does not save it.
    struct Row {
        const char *name;
        std::vector<std::vector<uint8_t>> frames;
        std::vector<uint32_t> delivered;
    } rows[] = {
        {"1-2-3", {Part(1, 5, 1, false), Part(1, 5, 2, false), Part(1, 5, 3, true)}, {5}},
        {"gap 1-3", {Part(1, 5, 1, false), Part(1, 5, 3, true), Part(1, 6, 1, true)}, {6}},
        {"repeat 1-1-2", {Part(1, 5, 1, false), Part(1, 5, 1, false), Part(1, 5, 2, true)}, {}},
        {"foreign id", {Part(1, 5, 1, false), Part(1, 7, 2, true), Part(1, 5, 2, true)}, {}},
        {"new part 1 during assembly",
         {Part(1, 5, 1, false), Part(1, 6, 1, false), Part(1, 6, 2, true), Part(1, 5, 2, true)},
         {}},
        {"starts mid-message", {Part(1, 5, 2, true), Part(1, 6, 1, true)}, {6}},
        {"reply parts pass between", {Part(1, 5, 1, false), Part(2, 3, 1, true), Part(1, 5, 2, true)}, {5}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ZelFrameAssembler assembler;
        std::vector<ZelReceivedItem> items;
        // Lost messages are not an error of the stream: Feed keeps returning Ok, and the loss
        // shows only in the items.
        for (const auto &frame : row.frames)
            ASSERT_EQ(assembler.Feed(frame, items), ZelFrameStatus::Ok);
        std::vector<uint32_t> delivered;
        for (const auto &item : items) {
            // Reply parts come out as items of their own and are left out of this count.
            if (item.eKind == ZelReceivedItem::Kind::Message)
                delivered.push_back(item.dwMessageId);
        }
        EXPECT_EQ(delivered, row.delivered);
        // 0 means no message is being assembled, which holds after a delivery and after a drop.
        EXPECT_EQ(assembler.GetIncomingId(), 0u);
    }
}

TEST(ZelFrameAssembler, AssembledMessageIsAComposedBuffer)
{
    ZelFrameAssembler assembler;
    std::vector<ZelReceivedItem> items;
    // The reply frame lies between the two parts of message 5 and is handed out at once, ahead of
    // the message. It is part 2 with no part 1 before it, as the assembler does not check the
    // order of reply parts.
    auto stream = Concat({Part(1, 5, 1, false, 0x11), Part(2, 4, 2, false, 0x22), Part(1, 5, 2, true, 0x33)});
    ASSERT_EQ(assembler.Feed(stream, items), ZelFrameStatus::Ok);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].eKind, ZelReceivedItem::Kind::ReplyPart);
    EXPECT_EQ(items[0].dwMessageId, 4u);
    EXPECT_EQ(items[0].dwPart, 2u);
    EXPECT_FALSE(items[0].bLastPart);
    EXPECT_EQ(items[0].bytes, (std::vector<uint8_t>{0x22, 0x22, 0x22}));
    EXPECT_EQ(items[1].eKind, ZelReceivedItem::Kind::Message);
    // Each part's bytes get their length in front again, the form ZelDecodeMessage takes as input.
    // Reply parts above come without it.
    EXPECT_EQ(items[1].bytes, FromHex("03000000 111111 03000000 333333"));
}

TEST(ZelFrameAssembler, ByteByByteEqualsWhole)
{
    ZelFrameCounters counters;
    // 9000 bytes become 9048 with the head and the inner layer, 9056 after padding and 9076 in
    // all, so the message takes three frames of 4000, 4000 and 1076 payload bytes.
    std::vector<uint8_t> data(9000, 0x5C);
    auto frames = EncodeToFrames(TestParams(), 211000, data, counters);
    frames.push_back(Part(2, 1, 1, true));
    std::vector<uint8_t> stream;
    for (const auto &f : frames)
        stream.insert(stream.end(), f.begin(), f.end());

    ZelFrameAssembler whole, bytewise;
    std::vector<ZelReceivedItem> wholeItems, byteItems;
    ASSERT_EQ(whole.Feed(stream, wholeItems), ZelFrameStatus::Ok);
    for (uint8_t b : stream) {
        ASSERT_EQ(bytewise.Feed(std::span(&b, 1), byteItems), ZelFrameStatus::Ok);
        // 4060 is the largest frame, 4000 bytes of payload and 60 of header. Finished parts do not
        // count as buffered here.
        ASSERT_LE(bytewise.GetBufferedSize(), 4060u) << "never more than one frame held";
    }
    ASSERT_EQ(wholeItems.size(), 2u);
    ASSERT_EQ(byteItems.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(byteItems[i].eKind, wholeItems[i].eKind);
        EXPECT_EQ(byteItems[i].bytes, wholeItems[i].bytes);
    }
    EXPECT_EQ(whole.GetBufferedSize(), 0u);
}

TEST(ZelFrameAssembler, MessageOverTheCapFailsThePass)
{
    // The second argument caps the whole message: two parts of 4000 fit under 10000, the third
    // does not. The limit acts as the part arrives, without waiting for a last part, and unlike a
    // wrong part order it is an error of the stream.
    ZelFrameAssembler assembler(kZelMaxPartBytes, 10000);
    std::vector<ZelReceivedItem> items;
    ZelFrameHeader header;
    header.dwMessageId = 1;
    std::vector<uint8_t> payload(4000);
    header.dwPart = 1;
    ASSERT_EQ(assembler.Feed(ZelBuildFrame(header, payload, ZelCrcMode::Without), items), ZelFrameStatus::Ok);
    header.dwPart = 2;
    ASSERT_EQ(assembler.Feed(ZelBuildFrame(header, payload, ZelCrcMode::Without), items), ZelFrameStatus::Ok);
    header.dwPart = 3;
    EXPECT_EQ(assembler.Feed(ZelBuildFrame(header, payload, ZelCrcMode::Without), items),
              ZelFrameStatus::MessageTooLarge);
    EXPECT_TRUE(items.empty());
}

// What drops one delivered message (without failing the connection).
TEST(ZelMessageCodec, DecodeFailures)
{
    // Wraps a block in two layers with no flags set, so the length before and after is the same. A
    // block of 36 gives an inner layer of 56 and 76 bytes in all.
    auto plainLayers = [](std::vector<uint8_t> block) {
        uint32_t n = static_cast<uint32_t>(block.size());
        return Concat({Words({0, n + 20, 0, 0, n + 20}), Words({0, n, 0, 0, n}), block});
    };
    // Puts the length word in front that marks one unit of the composed form.
    auto unit = [](std::vector<uint8_t> bytes) {
        return Concat({Words({static_cast<uint32_t>(bytes.size())}), bytes});
    };
    auto okBlock = ZelBuildMessageBlock(ZelAppHeader::ForCode(3), Words({1, 2}));
    auto longD = okBlock;
    // The last word of the 28-byte head is the data length. It now says 9 where 8 bytes follow.
    ZelStoreU32(longD.data() + 24, 9);
    // The rows go from the outside in: first the units, then the layers, then the message block. A
    // transform status other than Ok appears only when a layer is what failed. A unit of 4001 is
    // refused although its bytes are all there, because no frame could have carried it.
    struct Row {
        const char *name;
        std::vector<uint8_t> composed;
        ZelDecodeStatus eExpected;
        ZelTransformStatus eTransform;
    } rows[] = {
        {"ok", unit(plainLayers(okBlock)), ZelDecodeStatus::Ok, ZelTransformStatus::Ok},
        {"unit past the bytes left", Concat({Words({100}), std::vector<uint8_t>(50)}),
         ZelDecodeStatus::DecomposeFailed, ZelTransformStatus::Ok},
        {"unit above the part size", Concat({Words({4001}), std::vector<uint8_t>(4001)}),
         ZelDecodeStatus::DecomposeFailed, ZelTransformStatus::Ok},
        {"negative unit", Concat({Words({0xFFFFFFF0}), std::vector<uint8_t>(8)}), ZelDecodeStatus::DecomposeFailed,
         ZelTransformStatus::Ok},
        {"layer header short", unit(std::vector<uint8_t>(12)), ZelDecodeStatus::TransformFailed,
         ZelTransformStatus::ShortLayer},
        {"cipher length not whole blocks", unit(Concat({Words({0x100, 8, 0, 0, 24}), std::vector<uint8_t>(24)})),
         ZelDecodeStatus::TransformFailed, ZelTransformStatus::BadCipherLength},
        {"block shorter than its head", unit(plainLayers(std::vector<uint8_t>(27))), ZelDecodeStatus::BadMessage,
         ZelTransformStatus::Ok},
        {"data length past the block", unit(plainLayers(longD)), ZelDecodeStatus::BadMessage, ZelTransformStatus::Ok},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ZelMessage message;
        auto result = ZelDecodeMessage(TestParams(), row.composed, message);
        EXPECT_EQ(result.eStatus, row.eExpected);
        EXPECT_EQ(result.eTransform, row.eTransform);
    }
}

TEST(ZelMessageCodec, GameChannelRoundTripsUnderItsOwnKey)
{
    ZelFrameCounters counters;
    auto params = ZelGameChannelParams();
    auto first = EncodeToFrames(params, 201001, {}, counters, true);
    // The same counters give the second message id 2, and it is sent without asking for a reply.
    // The first one carries no data at all, which is allowed.
    auto second = EncodeToFrames(params, 201020, Words({1, 0, 0, 0}), counters, false);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(WordOf(second[0], ZelFrameOffset::kMessageId), 2u);
    EXPECT_EQ(WordOf(second[0], ZelFrameOffset::kReplyWanted), 0u);

    ZelFrameAssembler assembler;
    std::vector<ZelReceivedItem> items;
    // Both frames go in with one call; the assembler finds the border between them from the length
    // words.
    ASSERT_EQ(assembler.Feed(Concat({first[0], second[0]}), items), ZelFrameStatus::Ok);
    ASSERT_EQ(items.size(), 2u);
    ZelMessage message;
    ASSERT_TRUE(ZelDecodeMessage(params, items[1].bytes, message).IsOk());
    EXPECT_EQ(message.header.GetCode(), 201020u);
    EXPECT_EQ(message.data, Words({1, 0, 0, 0}));
    // Decryption itself cannot tell a wrong key. The failure comes from the checks on the lengths
    // read out of the result.
    EXPECT_FALSE(ZelDecodeMessage(TestParams(), items[1].bytes, message).IsOk()) << "another key gives noise";
}

}  // namespace
