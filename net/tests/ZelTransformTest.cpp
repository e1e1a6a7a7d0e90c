/*
 * Runs messages and files through ZelTransform in both directions and compares the bytes with
 * layers built by hand. Sending wraps a message in a compression layer and then an encryption
 * layer, each with a 20-byte header of five words: flag, inner length, two zeros, body length.
 * Receiving peels them off in reverse order, and the failure table breaks one header field or body
 * at a time. File transforms use the encryption layer alone, once per block read.
 */
#include "net/channel/ZelTransform.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "net/channel/ZelAes.h"
#include "net/channel/ZelByteReader.h"
#include "net/channel/ZelZlib.h"
#include "net/tests/TestBytes.h"

namespace {

// Values step by 3 modulo 256 and so repeat only after 256 bytes, which makes a shifted or swapped
// cipher block show up in a comparison.
std::vector<uint8_t> MessageBlock(size_t n)
{
    std::vector<uint8_t> block(n);
    for (size_t i = 0; i < n; ++i)
        block[i] = static_cast<uint8_t>(i * 3 + 1);
    return block;
}

// Builds the expected cipher text without ZelTransform, enciphering every 16-byte block on its
// own, with no chaining between blocks.
std::vector<uint8_t> EncryptBlocks(std::vector<uint8_t> plain)
{
    ZelAes aes;
    aes.SetKey(kTestKey, 128);
    // Zero padding adds 1 to 16 bytes, and a whole number of blocks still gains one: both 64 and
    // 65 bytes become 80.
    plain.resize(plain.size() / 16 * 16 + 16, 0);
    std::vector<uint8_t> cipher(plain.size());
    for (size_t i = 0; i < plain.size(); i += 16)
        aes.EncryptBlock(plain.data() + i, cipher.data() + i);
    return cipher;
}

// With dwCompress 0 the compression layer still adds its header, but with flag 0 and the bytes
// unchanged.
ZelTransform ChannelTransform(uint32_t dwCompress = 0)
{
    return ZelTransform(kTestKey, 128, kZelFlagCipher, dwCompress);
}

// A request carrying only its 16-byte head: 24 + 4 + 16 = 44 bytes of
// message, 64 after the idle compression layer, 80 enciphered, 100 in all.
TEST(ZelTransform, WorkedSizeChainByteForByte)
{
    auto block = MessageBlock(44);
    ZelByteBuffer buffer;
    buffer.Assign(block);
    ASSERT_EQ(ChannelTransform().Process(buffer, kZelModeSend), ZelTransformStatus::Ok);

    auto compressLayer = Concat({Words({0, 44, 0, 0, 44}), block});
    ASSERT_EQ(compressLayer.size(), 64u);
    auto expected = Concat({Words({0x100, 64, 0, 0, 80}), EncryptBlocks(compressLayer)});
    ASSERT_EQ(expected.size(), 100u);
    EXPECT_EQ(buffer.ToVector(), expected);

    // A fresh transform does the receiving, so everything it needs beyond the key comes from the
    // message itself.
    ASSERT_EQ(ChannelTransform().Process(buffer, kZelModeReceive), ZelTransformStatus::Ok);
    EXPECT_EQ(buffer.ToVector(), block);
}

TEST(ZelTransform, OddLengthGetsAPaddedLastBlock)
{
    ZelByteBuffer buffer;
    buffer.Assign(MessageBlock(45));
    ASSERT_EQ(ChannelTransform().Process(buffer, kZelModeSend), ZelTransformStatus::Ok);
    auto bytes = buffer.ToVector();
    // 45 + 20 makes 65 bytes, padded to 80, the same body length as for a 44-byte block. Only the
    // inner length, 65, tells the receiver where the padding starts.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20), Words({0x100, 65, 0, 0, 80}));
    EXPECT_EQ(bytes.size(), 100u);
    ASSERT_EQ(ChannelTransform().Process(buffer, kZelModeReceive), ZelTransformStatus::Ok);
    EXPECT_EQ(buffer.ToVector(), MessageBlock(45));
}

TEST(ZelTransform, CompressedLayerRoundTripsAndIsSyncFlushed)
{
    auto block = MessageBlock(3000);
    ZelByteBuffer buffer;
    buffer.Assign(block);
    ZelTransform transform(kTestKey, 128, 0, kZelFlagCompress);
    ASSERT_EQ(transform.Process(buffer, kZelModeSend), ZelTransformStatus::Ok);
    auto bytes = buffer.ToVector();
    // Idle encryption layer outside, compression layer inside.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), Words({0}));
    // Offset 20 is where the second header begins. Its inner length is the size before deflating,
    // 3000, not the size of the deflated body.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 20, bytes.begin() + 28), Words({0x400, 3000}));
    // A zlib sync flush ends in an empty stored block, whose last four bytes are 00 00 FF FF.
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), FromHex("0000FFFF"));
    ASSERT_EQ(transform.Process(buffer, kZelModeReceive), ZelTransformStatus::Ok);
    EXPECT_EQ(buffer.ToVector(), block);

    buffer.Assign(block);
    ZelTransform both(kTestKey, 128, kZelFlagCipher, kZelFlagCompress);
    ASSERT_EQ(both.Process(buffer, kZelModeSend), ZelTransformStatus::Ok);
    ASSERT_EQ(both.Process(buffer, kZelModeReceive), ZelTransformStatus::Ok);
    EXPECT_EQ(buffer.ToVector(), block);
}

TEST(ZelTransform, UnencryptedMessageIsAcceptedAsItStands)
{
    auto block = MessageBlock(30);
    // Both flags are 0: 30 bytes plus a 20-byte header make the outer 50. The receiver is set up
    // with the cipher flag, yet goes by the flag in the header.
    auto plainMessage = Concat({Words({0, 50, 0, 0, 50}), Words({0, 30, 0, 0, 30}), block});
    ZelByteBuffer buffer;
    buffer.Assign(plainMessage);
    ASSERT_EQ(ChannelTransform().Process(buffer, kZelModeReceive), ZelTransformStatus::Ok);
    EXPECT_EQ(buffer.ToVector(), block);
}

TEST(ZelTransform, OtherModesFailAndLeaveTheBuffer)
{
    ZelByteBuffer buffer;
    buffer.Assign(MessageBlock(44));
    for (int nMode : {0, 3, -1}) {
        EXPECT_EQ(ChannelTransform().Process(buffer, nMode), ZelTransformStatus::BadMode);
        EXPECT_EQ(buffer.ToVector(), MessageBlock(44));
    }
}

std::vector<uint8_t> SentMessage(size_t n, uint32_t dwCompress = 0)
{
    ZelByteBuffer buffer;
    buffer.Assign(MessageBlock(n));
    ZelTransform(kTestKey, 128, kZelFlagCipher, dwCompress).Process(buffer, kZelModeSend);
    return buffer.ToVector();
}

// Overwrites one header word: offset 0 is the flag, 4 the inner length and 16 the body length. The
// bytes are taken by value, so the caller's message stays intact for the next row.
std::vector<uint8_t> Patched(std::vector<uint8_t> bytes, size_t nAt, uint32_t dwWord)
{
    ZelStoreU32(bytes.data() + nAt, dwWord);
    return bytes;
}

// An idle cipher layer around a compression layer that declares nInner
// bytes and holds n bytes deflated.
std::vector<uint8_t> CompressedLayer(size_t n, uint32_t nInner)
{
    std::vector<uint8_t> deflated;
    ZelDeflate(MessageBlock(n), deflated);
    return Concat({Words({0, 0, 0, 0, 0}), Words({0x400, nInner, 0, 0, static_cast<uint32_t>(deflated.size())}),
                   deflated});
}

// Zeros deflate to a tiny fraction of their size, so a small message unpacks to one byte more than
// kZelMaxMessageBytes.
std::vector<uint8_t> CompressedBomb()
{
    std::vector<uint8_t> zeros(kZelMaxMessageBytes + 1), deflated;
    ZelDeflate(zeros, deflated);
    return Concat({Words({0, 0, 0, 0, 0}), Words({0x400, 0, 0, 0, static_cast<uint32_t>(deflated.size())}), deflated});
}

// Every way a received message fails the reverse transform.
TEST(ZelTransform, ReverseFailures)
{
    const auto good = SentMessage(44);  // encryption header, c = 80
    const std::vector<uint8_t> garbage = {1, 2, 3, 4, 5, 6, 7, 8};
    // The good message is 100 bytes, 20 of header and 80 of body, so a length word of 81 or 79
    // disagrees with what follows. A cipher length must be a non-zero multiple of 16, which rules
    // out 0 and 20, and the inner length may not exceed the body, as 81 does. In the nested rows
    // the outer 28 is 20 + 8; a 10-byte inner layer cannot hold a header, and 9 declared over 8
    // bytes is a mismatch.
    struct Row {
        const char *name;
        std::vector<uint8_t> bytes;
        ZelTransformStatus eExpected;
    } rows[] = {
        {"empty", {}, ZelTransformStatus::ShortLayer},
        {"19 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 19), ZelTransformStatus::ShortLayer},
        {"length word + 1", Patched(good, 16, 81), ZelTransformStatus::LengthMismatch},
        {"length word - 1", Patched(good, 16, 79), ZelTransformStatus::LengthMismatch},
        {"cipher length 0", Words({0x100, 0, 0, 0, 0}), ZelTransformStatus::BadCipherLength},
        {"cipher length 20", Concat({Words({0x100, 4, 0, 0, 20}), std::vector<uint8_t>(20)}),
         ZelTransformStatus::BadCipherLength},
        {"inner beyond body", Patched(good, 4, 81), ZelTransformStatus::InnerTooLong},
        {"cipher header without 0x100", Patched(good, 0, 0x400), ZelTransformStatus::CipherFailed},
        {"inner layer short", Concat({Words({0, 10, 0, 0, 10}), std::vector<uint8_t>(10)}),
         ZelTransformStatus::ShortLayer},
        {"compressed length off", Concat({Words({0, 28, 0, 0, 28}), Words({0x400, 9, 0, 0, 9}), garbage}),
         ZelTransformStatus::LengthMismatch},
        {"compressed garbage", Concat({Words({0, 28, 0, 0, 28}), Words({0x400, 9, 0, 0, 8}), garbage}),
         ZelTransformStatus::InflateFailed},
        {"inflates past the cap", CompressedBomb(), ZelTransformStatus::InflateTooLarge},
        // The compression layer's inner length is what its sender deflated.
        {"declares more than the cap", CompressedLayer(100, uint32_t(kZelMaxMessageBytes) + 1),
         ZelTransformStatus::InflateTooLarge},
        {"inflates past what it declares", CompressedLayer(100, 99), ZelTransformStatus::InflateTooLarge},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ZelByteBuffer buffer;
        buffer.Assign(row.bytes);
        EXPECT_EQ(ChannelTransform().Process(buffer, kZelModeReceive), row.eExpected);
    }
}

TEST(ZelTransform, FileRoundTripThroughEncryptionLayers)
{
    auto dir = std::filesystem::temp_directory_path() / ("zeltf_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto data = MessageBlock(10000);
    {
        // The temporary stream closes at the end of this statement, so the data is on file before
        // the transform opens it.
        std::ofstream(dir / "a", std::ios::binary).write(reinterpret_cast<const char *>(data.data()), data.size());
    }
    auto transform = ChannelTransform();
    ASSERT_TRUE(transform.TransformFile(dir / "a", dir / "b", 4096, kZelModeSend));
    // Three layers: 4096 and 4096 bytes (4112 enciphered each), then 1808 (1824).
    EXPECT_EQ(std::filesystem::file_size(dir / "b"), 3 * 20 + 4112 * 2 + 1824u);
    ASSERT_TRUE(transform.TransformFile(dir / "b", dir / "c", 4096, kZelModeReceive));
    std::ifstream in(dir / "c", std::ios::binary);
    std::vector<uint8_t> back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(back, data);

    // This leaves the first header and 80 of the 4112 bytes it announces.
    std::filesystem::resize_file(dir / "b", 100);
    EXPECT_FALSE(transform.TransformFile(dir / "b", dir / "c", 4096, kZelModeReceive)) << "a cut file fails";
    EXPECT_FALSE(transform.TransformFile(dir / "missing", dir / "c", 4096, kZelModeSend));
    std::filesystem::remove_all(dir);
}

}  // namespace
