/*
 * Checks the AES block cipher against published vectors, its zero-padded ECB form, and the
 * flag-driven ZelCipher entry point above it. The fixture runs the same tests on the portable and
 * the accelerated code by way of ZelAes::SetPath, a static setting that outlives a single test. It
 * must be set before SetKey, since an object keeps the path that was in force when its key was
 * set.
 */
#include "net/channel/ZelAes.h"
#include "net/channel/ZelCipher.h"

#include <gtest/gtest.h>

#include <random>

#include "net/tests/TestBytes.h"

namespace {

// Runs its tests once per code path, and skips the accelerated one on a processor without AES-NI.
class ZelAesPaths : public ::testing::TestWithParam<ZelCpuPath> {
protected:
    void SetUp() override
    {
        if (GetParam() == ZelCpuPath::Accelerated && !ZelCpuHasAesNi())
            GTEST_SKIP() << "no AES-NI on this processor";
        ZelAes::SetPath(GetParam());
    }
    // The path is shared by all ZelAes objects, so leaving it set would change what later tests
    // run on.
    void TearDown() override { ZelAes::SetPath(ZelCpuPath::Auto); }
};

// One key size with its expected ciphertext; key and plaintext are common to the rows.
struct FipsVector {
    const char *name;
    uint32_t nBits;
    const char *cipher;
};

// FIPS-197 Appendix C: key 00 01 02 ..., plaintext 00 11 22 ... ff.
const FipsVector kFips[] = {
    {"AES-128", 128, "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"AES-192", 192, "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"AES-256", 256, "8ea2b7ca516745bfeafc49904b496089"},
};

TEST_P(ZelAesPaths, Fips197Vectors)
{
    // Filled for the longest key. The shorter sizes use its first 16 or 24 bytes, as the
    // standard's examples do.
    uint8_t key[32];
    for (int i = 0; i < 32; ++i)
        key[i] = static_cast<uint8_t>(i);
    auto plain = FromHex("00112233445566778899aabbccddeeff");
    for (const auto &row : kFips) {
        SCOPED_TRACE(row.name);
        ZelAes aes;
        ASSERT_TRUE(aes.SetKey(key, row.nBits));
        // Only 128-bit keys take the AES-NI path. Larger keys run on the tables even when the
        // accelerated path is asked for.
        EXPECT_EQ(aes.IsUsingAesNi(), GetParam() == ZelCpuPath::Accelerated && row.nBits == 128);
        uint8_t out[16], back[16];
        aes.EncryptBlock(plain.data(), out);
        EXPECT_EQ(std::vector<uint8_t>(out, out + 16), FromHex(row.cipher));
        aes.DecryptBlock(out, back);
        EXPECT_EQ(std::vector<uint8_t>(back, back + 16), plain);
    }
}

// ECB lengths around the block size: output is whole blocks plus one, the
// last block of a whole-block input is the encryption of 16 zero bytes.
TEST_P(ZelAesPaths, EcbPaddingAndLengths)
{
    ZelAes aes;
    ASSERT_TRUE(aes.SetKey(kTestKey, 128));
    uint8_t zeros[16] = {}, zeroBlock[16];
    aes.EncryptBlock(zeros, zeroBlock);
    // The output size is (n / 16 + 1) * 16. For 44 that is 3 * 16 = 48, for 32 also 48, and an
    // empty input still gives 16.
    struct Row {
        size_t n, nOut;
    } rows[] = {{0, 16}, {16, 32}, {32, 48}, {44, 48}, {45, 48}, {64, 80}, {200, 208}};
    for (auto row : rows) {
        SCOPED_TRACE(row.n);
        std::vector<uint8_t> in(row.n);
        for (size_t i = 0; i < row.n; ++i)
            in[i] = static_cast<uint8_t>(0xA0 + i);
        ASSERT_EQ(ZelAes::GetEcbOutputSize(row.n), row.nOut);
        std::vector<uint8_t> cipher(row.nOut);
        aes.EncryptEcb(in, cipher.data());
        if (row.n % 16 == 0) {
            EXPECT_EQ(std::vector<uint8_t>(cipher.end() - 16, cipher.end()),
                      std::vector<uint8_t>(zeroBlock, zeroBlock + 16));
        }
        // Filled with 0xEE so that a byte DecryptEcb fails to write cannot pass for zero padding.
        std::vector<uint8_t> plain(row.nOut, 0xEE);
        aes.DecryptEcb(cipher, plain.data());
        EXPECT_EQ(std::vector<uint8_t>(plain.begin(), plain.begin() + row.n), in);
        // The zeros do not say how many of them are padding, so the true length has to travel
        // apart from the ciphertext. For 44 bytes, positions 44 to 47 are checked here.
        for (size_t i = row.n; i < row.nOut; ++i)
            ASSERT_EQ(plain[i], 0) << "padding decrypts to zeros at " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(, ZelAesPaths, ::testing::Values(ZelCpuPath::Portable, ZelCpuPath::Accelerated));

TEST(ZelAes, TablePathAndAesNiAgreeOnLongInput)
{
    if (!ZelCpuHasAesNi())
        GTEST_SKIP() << "no AES-NI on this processor";
    std::mt19937 rng(3);
    // 597 bytes, 37 whole blocks and a tail of 5, which pad to 608.
    std::vector<uint8_t> data(16 * 37 + 5);
    for (auto &b : data)
        b = static_cast<uint8_t>(rng());
    std::vector<uint8_t> a(ZelAes::GetEcbOutputSize(data.size())), b(a.size());
    ZelAes table, fast;
    // Each object gets its key under a different path and keeps that path afterwards. The setting
    // goes back to Auto before the first assertion, as a failing one returns at once and would
    // skip the reset.
    ZelAes::SetPath(ZelCpuPath::Portable);
    table.SetKey(kTestKey, 128);
    ZelAes::SetPath(ZelCpuPath::Accelerated);
    fast.SetKey(kTestKey, 128);
    ZelAes::SetPath(ZelCpuPath::Auto);
    ASSERT_FALSE(table.IsUsingAesNi());
    ASSERT_TRUE(fast.IsUsingAesNi());
    table.EncryptEcb(data, a.data());
    fast.EncryptEcb(data, b.data());
    EXPECT_EQ(a, b);
    std::vector<uint8_t> pa(a.size()), pb(a.size());
    // Both decrypt the same ciphertext, so a difference here comes from decryption alone.
    table.DecryptEcb(a, pa.data());
    fast.DecryptEcb(a, pb.data());
    EXPECT_EQ(pa, pb);
}

TEST(ZelAes, RefusesOtherKeySizes)
{
    ZelAes aes;
    // Neither a size below 128 nor one just beside it is rounded to a valid size. A null key is
    // refused even with a valid size.
    EXPECT_FALSE(aes.SetKey(kTestKey, 64));
    EXPECT_FALSE(aes.SetKey(kTestKey, 129));
    EXPECT_FALSE(aes.SetKey(nullptr, 128));
}

TEST(ZelCipher, FlagCasesAndOutputLength)
{
    std::vector<uint8_t> in(32, 0x11), cipher(48), plain(48, 0xEE);
    uint32_t nOut = 0;
    // In the flags, 0x100 turns the cipher on, 1 asks for encryption and 2 for decryption. Process
    // returns 1 on success and 0 on refusal.
    ASSERT_EQ(ZelCipher::Process(kTestKey, 128, in, nullptr, &nOut, 0x101), 1);
    EXPECT_EQ(nOut, 48u) << "a null output only reports the length";
    ASSERT_EQ(ZelCipher::Process(kTestKey, 128, in, cipher.data(), &nOut, 0x101), 1);

    nOut = 0;
    // Only the two data blocks are passed in, without the padding block.
    ASSERT_EQ(ZelCipher::Process(kTestKey, 128, std::span(cipher).first(32), plain.data(), &nOut, 0x102), 1);
    // The reported length uses the encryption formula in both directions: 32 bytes in give 48,
    // although only 32 are written. When decrypting it is thus a size to allocate, not a count of
    // valid bytes.
    EXPECT_EQ(nOut, 48u);
    EXPECT_EQ(std::vector<uint8_t>(plain.begin(), plain.begin() + 32), in);
    EXPECT_EQ(plain[32], 0xEE) << "the extra block is not written when decrypting";

    EXPECT_EQ(ZelCipher::Process(kTestKey, 128, in, plain.data(), &nOut, 0x002), 0) << "no cipher bit";
    EXPECT_EQ(ZelCipher::Process(kTestKey, 128, in, plain.data(), &nOut, 0x100), 0) << "no direction";
    EXPECT_EQ(ZelCipher::Process(kTestKey, 100, in, plain.data(), &nOut, 0x101), 0) << "bad key size";
}

// A partial tail is decrypted as a zero-padded block; it never reads past the input.
TEST(ZelCipher, DecryptsAPartialTailWithoutOverreading)
{
    // One whole block and 4 bytes more. The result takes two blocks, 32 bytes.
    std::vector<uint8_t> in(20, 0x42);
    std::vector<uint8_t> out(32);
    uint32_t nOut = 0;
    ASSERT_EQ(ZelCipher::Process(kTestKey, 128, in, out.data(), &nOut, 0x102), 1);
    EXPECT_EQ(nOut, 32u);
    ZelAes aes;
    aes.SetKey(kTestKey, 128);
    // The 4 tail bytes followed by 12 zeros, which is the block Process must have decrypted
    // second.
    uint8_t tail[16] = {0x42, 0x42, 0x42, 0x42}, expected[16];
    aes.DecryptBlock(tail, expected);
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 16, out.end()), std::vector<uint8_t>(expected, expected + 16));
}

}  // namespace
