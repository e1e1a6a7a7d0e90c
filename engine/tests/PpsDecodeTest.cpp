/*
 * Builds pictures in memory with the pps writer, decodes the resulting bytes and compares status,
 * pixels and header fields with what was written. Most tests go through Decode, which gathers the
 * outputs of one DecodePps call in a Decoded; two others drive the run-length decoder directly
 * with hand-made records. Damaged input comes from changing fields of a valid PpsImage before it
 * is written, or from cutting the finished bytes short. The tests share no state, since a new
 * image record is made for each decode.
 */
#include "engine/resource/PpsDecoder.h"
#include "tools/pps-writer/PpsWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

using ppswriter::PpsFrame;
using ppswriter::PpsImage;

// The default status is Ok, so tests that expect a failure rely on DecodePps writing eStatus
// through the pointer it is given.
struct Decoded {
    PpsStatus eStatus = PpsStatus::Ok;
    uint32_t dwResult = 0;
    ImageRecord image;
    std::string paletteName;
};

// Decodes into a new record whose resource id is already 77. DecodePps must leave that id alone on
// success and on failure, and tests check for 77 to prove it.
Decoded Decode(std::span<const uint8_t> bytes)
{
    Decoded decoded;
    decoded.image.m_dwResourceId = 77;
    decoded.dwResult = DecodePps(bytes, decoded.image, decoded.paletteName, &decoded.eStatus);
    return decoded;
}

// Takes ints so that literals need no casts; a value keeps only its low eight bits.
std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> bytes;
    for (int value : values)
        bytes.push_back(static_cast<uint8_t>(value));
    return bytes;
}

// 40 x 5 pixels: long runs (past the one-byte record forms) and long
// stretches of distinct values, so every run-length opcode is written.
std::vector<uint8_t> MakeFramePixels(uint32_t dwFrameFlags, uint8_t nSeed)
{
    size_t nPixels = 40 * 5;
    // Index frames take one byte a pixel, or two with an alpha plane. Colour frames take four
    // either way, because the decoded block has an alpha byte even when the file stores none.
    size_t nPixelBytes = (dwFrameFlags & kPpsIndexFrame) != 0 ? ((dwFrameFlags & kPpsAlphaPlane) != 0 ? 2 : 1) : 4;
    std::vector<uint8_t> pixels;
    for (size_t i = 0; i < nPixels; ++i) {
        // The first 100 pixels form one run. After that the value steps by 7 modulo 256, so
        // neighbours differ and no two of the last 100 are equal. With seed 3, pixel 100 is 703
        // mod 256 = 191.
        uint8_t nValue = i < 100 ? nSeed : static_cast<uint8_t>(i * 7 + nSeed);
        // The offset of 50 a byte makes the channels differ, so a swapped channel or plane shows
        // up. Seed 3 gives 3, 53, 103, 153.
        for (size_t b = 0; b < nPixelBytes; ++b)
            pixels.push_back(static_cast<uint8_t>(nValue + b * 50));
        // Without an alpha plane the decoder fills in 255, so the expected pixels must hold 255
        // there too.
        if (nPixelBytes == 4 && (dwFrameFlags & kPpsAlphaPlane) == 0)
            pixels.back() = 255;
    }
    return pixels;
}

TEST(PpsDecode, EveryCodecAndFrameKindDecodesToTheWrittenPixels)
{
    struct Kind {
        const char *name;
        uint32_t dwFrameFlags;
        uint32_t dwImageFlags;
    };
    const Kind kinds[] = {
        {"colour", 0, 0},
        {"colour alpha", kPpsAlphaPlane, kImageAlpha},
        {"index", kPpsIndexFrame, kImageOwnPalette},
        {"index alpha", kPpsIndexFrame | kPpsAlphaPlane, kImageOwnPalette | kImageAlpha},
        {"index zlib plane", kPpsIndexFrame | kPpsZlibFirstPlane, kImageOwnPalette},
        {"colour zlib plane", kPpsZlibFirstPlane, 0},
    };
    // Codec 2 is left out because it decodes no pixels; the header test covers it.
    for (uint8_t nCodec : {1, 3, 4, 5, 6}) {
        for (const Kind &kind : kinds) {
            SCOPED_TRACE(std::string(kind.name) + " codec " + std::to_string(nCodec));
            PpsImage image;
            image.nCodec = nCodec;
            image.dwFlags = kind.dwImageFlags;
            image.wWidth = 40;
            image.wHeight = 5;
            if ((kind.dwImageFlags & kImageOwnPalette) != 0)
                image.palette.assign(256 * 3, 5);
            // The two frames use different seeds, so a second frame decoded to the wrong offset,
            // or a repeat of the first, fails the comparison.
            image.frames.push_back(ppswriter::MakeFrame(kind.dwFrameFlags, 0, MakeFramePixels(kind.dwFrameFlags, 3)));
            image.frames.push_back(ppswriter::MakeFrame(kind.dwFrameFlags, 0, MakeFramePixels(kind.dwFrameFlags, 9)));
            Decoded decoded = Decode(ppswriter::WritePps(image));
            ASSERT_EQ(decoded.eStatus, PpsStatus::Ok);
            std::vector<uint8_t> expected = image.frames[0].pixels;
            expected.insert(expected.end(), image.frames[1].pixels.begin(), image.frames[1].pixels.end());
            // The result is the byte total over both frames: 1600 for the colour kinds, 800 for
            // index with alpha, 400 for plain index.
            EXPECT_EQ(decoded.dwResult, expected.size());
            EXPECT_EQ(decoded.image.m_pixels, expected);
            EXPECT_EQ(decoded.image.m_dwResourceId, 77u);
        }
    }
}

TEST(PpsDecode, RunLengthRecordsOfEveryOpcode)
{
    struct Row {
        const char *name;
        std::vector<uint8_t> plane;
        size_t nUnitBytes;
        std::vector<uint8_t> expected;
    };
    std::vector<uint8_t> literal64;
    for (int i = 0; i < 64; ++i)
        literal64.push_back(static_cast<uint8_t>(i));
    // The low two bits of the first byte are the opcode and the rest is the count. Opcodes 2 and 3
    // add a high byte: 0x0103 is opcode 3 with count 0x0103 >> 2 = 64.
    std::vector<uint8_t> longLiteral = Bytes({0x03, 0x01});
    longLiteral.insert(longLiteral.end(), literal64.begin(), literal64.end());
    // Opcode 0 repeats one unit and opcode 1 copies units: 0x05 copies one, 0x10 repeats four
    // times. Opcode 2 is the long repeat, 0x0402 >> 2 = 256. A repeat of zero still consumes its
    // unit, so 0x55 is skipped and the next record starts at 0x04. The count is in units, not
    // bytes, so 0x08 with three-byte units writes six bytes.
    const Row rows[] = {
        {"repeat and literal", Bytes({0x05, 0x01, 0x10, 0x02}), 1, Bytes({1, 2, 2, 2, 2})},
        {"long repeat", Bytes({0x02, 0x04, 0xAA}), 1, std::vector<uint8_t>(256, 0xAA)},
        {"long literal", longLiteral, 1, literal64},
        {"zero repeat", Bytes({0x00, 0x55, 0x04, 0x66}), 1, Bytes({0x66})},
        {"colour units", Bytes({0x08, 0x10, 0x20, 0x30, 0x05, 1, 2, 3}), 3, Bytes({0x10, 0x20, 0x30, 0x10, 0x20, 0x30, 1, 2, 3})},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The four extra bytes show that a plane may end before the buffer is full, and that the
        // byte after the output is not touched.
        std::vector<uint8_t> buffer(row.expected.size() + 4, 0xEE);
        ASSERT_EQ(DecodeRunLength(row.plane, buffer, row.nUnitBytes), PpsStatus::Ok);
        EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(row.expected.size())),
                  row.expected);
        EXPECT_EQ(buffer[row.expected.size()], 0xEE);
    }
    // The writer's encoder round-trips through every form.
    std::vector<uint8_t> units(100, 4);
    for (int i = 0; i < 100; ++i)
        units.push_back(static_cast<uint8_t>(i));
    std::vector<uint8_t> encoded = ppswriter::EncodeRunLength(units, 1);
    // A run of 100 is over the 63 that fit in six bits, so the long form is needed. It takes two
    // header bytes and one unit byte, which puts the long literal's header at index 3.
    EXPECT_EQ(encoded[0] & 3, 2);
    EXPECT_EQ(encoded[3] & 3, 3);
    std::vector<uint8_t> buffer(units.size());
    ASSERT_EQ(DecodeRunLength(encoded, buffer, 1), PpsStatus::Ok);
    EXPECT_EQ(buffer, units);
}

TEST(PpsDecode, RunLengthRefusesRecordsPastThePlaneOrTheBuffer)
{
    struct Row {
        const char *name;
        std::vector<uint8_t> plane;
    };
    // The buffer holds 16 bytes. The first row asks for 256; 0x0D asks for three literal bytes
    // where two follow; 0x02 lacks its second count byte; 0x04 repeats a unit that is not there.
    const Row rows[] = {
        {"repeat past buffer", Bytes({0x02, 0x04, 0xAA})},
        {"literal cut by plane", Bytes({0x0D, 1, 2})},
        {"long form without high byte", Bytes({0x02})},
        {"repeat without unit", Bytes({0x04})},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> buffer(16, 0);
        EXPECT_EQ(DecodeRunLength(row.plane, buffer, 1), PpsStatus::CorruptPlane);
    }
}

TEST(PpsDecode, ColourFramesFromTheFormatExamples)
{
    // Two 4 x 2 frames, codec 3, frame flags 0: one record 0x20 (op 0,
    // eight times) of the unit 10 20 30.
    PpsImage image;
    image.nCodec = 3;
    image.wWidth = 4;
    image.wHeight = 2;
    for (int f = 0; f < 2; ++f) {
        PpsFrame frame;
        frame.firstPlane = Bytes({0x20, 0x10, 0x20, 0x30});
        // The declared size counts merged pixels, 4 * 2 * 4 = 32, while the plane itself expands
        // to 8 * 3 = 24 bytes. The merge supplies the missing alpha bytes.
        frame.decodedSize = 32;
        image.frames.push_back(frame);
    }
    Decoded decoded = Decode(ppswriter::WritePps(image));
    ASSERT_EQ(decoded.eStatus, PpsStatus::Ok);
    EXPECT_EQ(decoded.dwResult, 64u);
    std::vector<uint8_t> expected;
    for (int i = 0; i < 16; ++i)
        expected.insert(expected.end(), {0x10, 0x20, 0x30, 0xFF});
    EXPECT_EQ(decoded.image.m_pixels, expected);

    std::vector<uint8_t> output(6, 0);
    // The planes are interleaved index first, then alpha, so three entries of each become six
    // bytes.
    MergePpsPlanes(Bytes({7, 8, 9}), Bytes({0x00, 0x80, 0xFF}), output, 3, PpsMergeMode::IndexAlpha8);
    EXPECT_EQ(output, Bytes({0x07, 0x00, 0x08, 0x80, 0x09, 0xFF}));
}

TEST(PpsDecode, HeaderFlagsKeysPalettesDelaysAndHotspot)
{
    PpsImage named;
    named.nCodec = 2;
    // With both palette flags set the named palette wins: the decoder clears the own-palette flag
    // and leaves the palette pointer null.
    named.dwFlags = kImageNamedPalette | kImageOwnPalette | kImageFrameDelays | kImageHotspot;
    named.wWidth = 2;
    named.wHeight = 2;
    named.paletteName = std::string(32, 'p');  // no terminator in the file
    named.paletteCount = 16;
    named.frames.push_back(ppswriter::MakeFrame(kPpsIndexFrame, 120, std::vector<uint8_t>(4)));
    named.frames.push_back(ppswriter::MakeFrame(kPpsIndexFrame, 80, std::vector<uint8_t>(4)));
    // Codec 2 decodes nothing but still steps over the planes.
    named.frames[0].firstPlane = Bytes({1, 2, 3, 4, 5});
    named.wHotspotX = 32;
    named.wHotspotY = 16;
    Decoded decoded = Decode(ppswriter::WritePps(named));
    ASSERT_EQ(decoded.eStatus, PpsStatus::Ok);
    // All 32 bytes of the name field are in use, yet the decoded name stops at 31 characters.
    EXPECT_EQ(decoded.paletteName, std::string(31, 'p'));
    EXPECT_EQ(decoded.image.m_dwFlags & (kImageNamedPalette | kImageOwnPalette), uint32_t {kImageNamedPalette});
    EXPECT_EQ(decoded.image.m_pPalette, nullptr);
    EXPECT_EQ(decoded.image.m_dwColorKey, kSharedPaletteNoKey);
    EXPECT_EQ(decoded.image.m_frameDelays, (std::vector<uint32_t> {120, 80}));
    EXPECT_EQ(decoded.image.m_wHotspotX, 32);
    EXPECT_EQ(decoded.image.m_wHotspotY, 16);
    EXPECT_EQ(decoded.image.m_pixels, std::vector<uint8_t>(8, 0));

    named.dwFlags |= kImageKeyed;
    // With the keyed flag the colour key is 0 instead of kSharedPaletteNoKey.
    EXPECT_EQ(Decode(ppswriter::WritePps(named)).image.m_dwColorKey, 0u);

    // Codecs outside 1 to 6 decode nothing either, and still step over their
    // planes to the next frame and the hotspot.
    named.frames[1].alphaPlane = Bytes({9, 9, 9});
    for (uint8_t nCodec : {0, 7, 255}) {
        // The cast makes the trace print a number; a uint8_t would be streamed as a character.
        SCOPED_TRACE(static_cast<int>(nCodec));
        named.nCodec = nCodec;
        Decoded unknown = Decode(ppswriter::WritePps(named));
        ASSERT_EQ(unknown.eStatus, PpsStatus::Ok);
        EXPECT_EQ(unknown.image.m_pixels, std::vector<uint8_t>(8, 0));
        EXPECT_EQ(unknown.image.m_frameDelays, (std::vector<uint32_t> {120, 80}));
        EXPECT_EQ(unknown.image.m_wHotspotX, 32);
        EXPECT_EQ(unknown.image.m_wHotspotY, 16);
    }

    PpsImage own;
    own.nCodec = 1;
    own.dwFlags = kImageOwnPalette;
    own.wWidth = 1;
    own.wHeight = 1;
    // Six bytes make two entries, which is the count reported. The stored palette is still padded
    // to 256 entries, so that any one-byte pixel can index it.
    own.palette = Bytes({9, 8, 7, 6, 5, 4});
    own.frames.push_back(ppswriter::MakeFrame(kPpsIndexFrame, 0, Bytes({200})));
    Decoded ownDecoded = Decode(ppswriter::WritePps(own));
    ASSERT_EQ(ownDecoded.eStatus, PpsStatus::Ok);
    EXPECT_EQ(ownDecoded.image.m_wPaletteCount, 2);
    ASSERT_EQ(ownDecoded.image.m_ownPalette.size(), 256u * 3);
    // The pointer must still refer to this record's own storage after Decode has returned the
    // struct by value.
    EXPECT_EQ(ownDecoded.image.m_pPalette, ownDecoded.image.m_ownPalette.data());
    EXPECT_EQ(ownDecoded.image.m_pPalette[3], 6);
    // Pixel 200 indexes a padded entry, not past the palette.
    EXPECT_EQ(ownDecoded.image.m_pPalette[200 * 3], 0);
}

TEST(PpsDecode, BrokenFilesFailWithTheirReasonAndLeaveTheImage)
{
    auto colourImage = [](uint8_t nCodec) {
        PpsImage image;
        image.nCodec = nCodec;
        image.wWidth = 2;
        image.wHeight = 2;
        image.frames.push_back(ppswriter::MakeFrame(0, 0, std::vector<uint8_t>(16, 0x40)));
        return image;
    };
    struct Row {
        const char *name;
        PpsImage image;
        PpsStatus eExpected;
    };
    // Rows start from a valid image and are then altered through back(), so a row's edits must
    // follow its own push_back.
    std::vector<Row> rows;
    rows.push_back({"magic ppz", colourImage(1), PpsStatus::BadMagic});
    rows.back().image.magic = "ppz";
    rows.push_back({"codec 1 copy longer than its plane", colourImage(1), PpsStatus::Truncated});
    // One byte more than the 16 in the plane. The block is declared as 64 bytes so that the copy
    // does not fail for lack of room first.
    rows.back().image.frames[0].decodedSize = 17;
    rows.back().image.pixelBytes = 64;
    rows.push_back({"decoded sizes past the block", colourImage(1), PpsStatus::FrameOverflow});
    rows.back().image.frames.push_back(rows.back().image.frames[0]);
    rows.back().image.pixelBytes = 16;
    rows.back().image.frameCount = 1;
    // The plane is also far shorter than this size, so the expected FrameOverflow fixes the order:
    // the block is checked before the plane.
    rows.back().image.frames[0].decodedSize = 0xFFFFFFF0;
    rows.push_back({"plane length past the file", colourImage(3), PpsStatus::Truncated});
    rows.back().image.frames[0].lengthA = 1000;
    rows.push_back({"frame count past the file", colourImage(3), PpsStatus::Truncated});
    rows.back().image.frameCount = 2;
    rows.push_back({"run past the plane buffer", colourImage(3), PpsStatus::CorruptPlane});
    // The longest run, 16383 units of three bytes, is 49149 bytes, against 12 for the colour plane
    // of a 2 x 2 frame.
    rows.back().image.frames[0].firstPlane = ppswriter::MakeRunRecord(2, 16383, Bytes({1, 2, 3}));
    rows.push_back({"own palette over 256", colourImage(2), PpsStatus::BadPalette});
    rows.back().image.dwFlags = kImageOwnPalette;
    rows.back().image.palette.assign(300 * 3, 1);
    rows.push_back({"hotspot missing", colourImage(3), PpsStatus::Truncated});
    rows.back().image.dwFlags = kImageHotspot;
    rows.back().image.bWriteHotspot = false;
    rows.push_back({"too large", colourImage(2), PpsStatus::TooLarge});
    // At four bytes a pixel this is over 17 billion bytes, more than 32 bits can hold. Codec 2
    // fills nothing, so TooLarge also has to be decided before the check for planes too small for
    // their block.
    rows.back().image.wWidth = 65535;
    rows.back().image.wHeight = 65535;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Decoded decoded = Decode(ppswriter::WritePps(row.image));
        EXPECT_EQ(decoded.eStatus, row.eExpected);
        EXPECT_EQ(decoded.dwResult, 0u);
        EXPECT_TRUE(decoded.image.m_pixels.empty());
        EXPECT_EQ(decoded.image.m_dwResourceId, 77u);
    }
}

// A 2048 x 1024 colour sprite needs a block of 8 MiB. Over 4 MiB, a block
// is made only when the frames' planes could fill a sixteenth of it: a
// stored frame byte for byte, a run-length record of five bytes with 16383
// pixels; blank codecs fill nothing.
TEST(PpsDecode, ABlockOverFourMebibytesNeedsPlanesThatCouldFillASixteenth)
{
    const struct {
        const char *name;
        uint8_t nCodec;
        std::vector<uint8_t> pixels;
        PpsStatus eExpected;
    } rows[] = {
        {"stored, a sixteenth", 1, std::vector<uint8_t>(524288, 7), PpsStatus::Ok},
        {"stored, a pixel short of a sixteenth", 1, std::vector<uint8_t>(524284, 7), PpsStatus::Truncated},
        {"run-length, every pixel", 3, std::vector<uint8_t>(2048 * 1024 * 4, 255), PpsStatus::Ok},
        {"run-length, four pixels", 3, std::vector<uint8_t>(16, 255), PpsStatus::Truncated},
        {"zlib, four pixels", 5, std::vector<uint8_t>(16, 255), PpsStatus::Truncated},
        {"codec 2", 2, std::vector<uint8_t>(16, 255), PpsStatus::Truncated},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        PpsImage image;
        image.nCodec = row.nCodec;
        image.wWidth = 2048;
        image.wHeight = 1024;
        image.frames.push_back(ppswriter::MakeFrame(0, 0, row.pixels));
        Decoded decoded = Decode(ppswriter::WritePps(image));
        EXPECT_EQ(decoded.eStatus, row.eExpected);
        // The block has its full size even when the stored plane fills only a sixteenth of it.
        EXPECT_EQ(decoded.image.m_pixels.size(), row.eExpected == PpsStatus::Ok ? 2048u * 1024 * 4 : 0u);
    }
}

TEST(PpsDecode, ShortDeclaredSizesStillGiveABlockReadersCanWalk)
{
    // Header and frame declare 8 bytes for a 4 x 2 colour image that the
    // blitter reads as 32: the block covers 32, and the merge fills all 8
    // pixels from zero-filled planes.
    PpsImage image;
    image.nCodec = 3;
    image.wWidth = 4;
    image.wHeight = 2;
    PpsFrame frame;
    frame.firstPlane = Bytes({0x08, 1, 2, 3});  // two pixels only
    frame.decodedSize = 8;
    image.frames.push_back(frame);
    Decoded decoded = Decode(ppswriter::WritePps(image));
    ASSERT_EQ(decoded.eStatus, PpsStatus::Ok);
    // The result repeats the declared 8 bytes, not the 32 of the block, so it must not be taken
    // for the size of m_pixels.
    EXPECT_EQ(decoded.dwResult, 8u);
    std::vector<uint8_t> expected = Bytes({1, 2, 3, 255, 1, 2, 3, 255});
    for (int i = 0; i < 6; ++i)
        expected.insert(expected.end(), {0, 0, 0, 255});
    EXPECT_EQ(decoded.image.m_pixels, expected);

    // A zlib plane that does not inflate leaves the colours blank.
    image.nCodec = 5;
    // A usual zlib header, then a stored block that ends inside its length fields. Unlike a bad
    // run-length record, this does not fail the decode: the status stays Ok and alpha is still
    // 255.
    image.frames[0].firstPlane = Bytes({0x78, 0x9C, 1, 2, 3, 4});
    image.frames[0].decodedSize = 32;
    Decoded blank = Decode(ppswriter::WritePps(image));
    ASSERT_EQ(blank.eStatus, PpsStatus::Ok);
    std::vector<uint8_t> blankPixels;
    for (int i = 0; i < 8; ++i)
        blankPixels.insert(blankPixels.end(), {0, 0, 0, 255});
    EXPECT_EQ(blank.image.m_pixels, blankPixels);
}

TEST(PpsDecode, EveryCutOfTheSampleFilesFailsCleanly)
{
    for (const ppswriter::NamedFile &file : ppswriter::MakePpsSamples()) {
        SCOPED_TRACE(file.name);
        Decoded whole = Decode(file.bytes);
        // A sample that fails when whole says nothing about cuts, so it is skipped.
        if (whole.eStatus != PpsStatus::Ok)
            continue;
        // Runs from the empty file to one byte short of the whole. The samples must therefore end
        // with a byte the decoder needs; trailing bytes it ignores would let a cut succeed.
        for (size_t nCut = 0; nCut < file.bytes.size(); ++nCut) {
            Decoded decoded = Decode(std::span(file.bytes).first(nCut));
            ASSERT_NE(decoded.eStatus, PpsStatus::Ok) << "cut at " << nCut;
            ASSERT_TRUE(decoded.image.m_pixels.empty());
        }
    }
}

}  // namespace
}  // namespace engine
