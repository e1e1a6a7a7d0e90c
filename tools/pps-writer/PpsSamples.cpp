// Small sprite and palette files for seed corpora: one per codec and frame
// kind, the optional parts, and a few broken ones.
#include "tools/pps-writer/PpsWriter.h"

namespace ppswriter {

namespace {

// A w x h colour frame whose pixels step through a few colours, so that the
// run-length code gets both runs and literals.
std::vector<uint8_t> MakeColorPixels(uint16_t w, uint16_t h, uint8_t nAlpha)
{
    std::vector<uint8_t> pixels;
    for (uint32_t i = 0; i < uint32_t {w} * h; ++i) {
        // Three neighbours share a shade, so a 6 x 4 frame is eight runs of three; the last step,
        // 7 x 40 = 280, wraps to 24.
        uint8_t nShade = static_cast<uint8_t>((i / 3) * 40);
        pixels.insert(pixels.end(), {nShade, static_cast<uint8_t>(255 - nShade), 0x30, nAlpha});
    }
    return pixels;
}

// Four neighbours share an index, so the 15 pixels of a 5 x 3 frame hold 0 to 3, inside the
// eight-entry palette. Their alpha values all differ (0, 16, up to 224) and run-length code to one
// literal record.
std::vector<uint8_t> MakeIndexPixels(uint16_t w, uint16_t h, bool bAlpha)
{
    std::vector<uint8_t> pixels;
    for (uint32_t i = 0; i < uint32_t {w} * h; ++i) {
        pixels.push_back(static_cast<uint8_t>(i / 4));
        if (bAlpha)
            pixels.push_back(static_cast<uint8_t>(i * 16));
    }
    return pixels;
}

PpsImage MakeColorImage(uint8_t nCodec, uint32_t dwFrameFlags)
{
    PpsImage image;
    image.nCodec = nCodec;
    image.dwFlags = (dwFrameFlags & 4) != 0 ? 8 : 0;
    image.wWidth = 6;
    image.wHeight = 4;
    image.frames.push_back(MakeFrame(dwFrameFlags, 0, MakeColorPixels(6, 4, 0x80)));
    // Codec 1 stores all four bytes of a pixel, so a frame without flag 4 gets 255 as its last
    // byte; codecs 3 to 6 drop that byte.
    if ((dwFrameFlags & 4) == 0) {
        for (size_t i = 3; i < image.frames[0].pixels.size(); i += 4)
            image.frames[0].pixels[i] = 255;
    }
    return image;
}

PpsImage MakeIndexImage(uint8_t nCodec, uint32_t dwFrameFlags)
{
    PpsImage image;
    image.nCodec = nCodec;
    image.dwFlags = 4 | 1 | ((dwFrameFlags & 4) != 0 ? 8 : 0);
    image.wWidth = 5;
    image.wHeight = 3;
    image.dwColorKey = 2;
    for (int i = 0; i < 8; ++i)
        image.palette.insert(image.palette.end(), {static_cast<uint8_t>(i * 30), 0x10, static_cast<uint8_t>(200 - i)});
    image.frames.push_back(MakeFrame(dwFrameFlags, 0, MakeIndexPixels(5, 3, (dwFrameFlags & 4) != 0)));
    return image;
}

}  // namespace

std::vector<NamedFile> MakePpsSamples()
{
    std::vector<NamedFile> files;
    // EncodePlanes has no encoder for codec 2, so its four files carry plane lengths of 0 beside a
    // decoded size that is not 0.
    for (uint8_t nCodec = 1; nCodec <= 6; ++nCodec) {
        std::string codec = std::to_string(nCodec);
        files.push_back({"color_codec" + codec + ".pps", WritePps(MakeColorImage(nCodec, 0))});
        files.push_back({"color_alpha_codec" + codec + ".pps", WritePps(MakeColorImage(nCodec, 4))});
        files.push_back({"index_codec" + codec + ".pps", WritePps(MakeIndexImage(nCodec, 1))});
        files.push_back({"index_alpha_codec" + codec + ".pps", WritePps(MakeIndexImage(nCodec, 5))});
    }
    files.push_back({"index_zlib_codec6.pps", WritePps(MakeIndexImage(6, 1 | 32))});

    PpsImage animated = MakeColorImage(3, 0);
    animated.dwFlags |= 16 | 32;
    animated.frames.push_back(animated.frames[0]);
    animated.frames[0].dwDelay = 120;
    animated.frames[1].dwDelay = 80;
    animated.wHotspotX = 3;
    animated.wHotspotY = 2;
    files.push_back({"delays_hotspot.pps", WritePps(animated)});

    PpsImage named = MakeIndexImage(4, 1);
    // Replaces the flags, since 4 and 1 must go too. With the palette cleared the derived count
    // would be 0, so the 8 is given by hand.
    named.dwFlags = 2;
    named.paletteName = "tiles";
    named.palette.clear();
    named.paletteCount = 8;
    files.push_back({"named_palette.pps", WritePps(named)});

    std::vector<uint8_t> truncated = WritePps(MakeColorImage(5, 4));
    // The alpha plane comes last, so the cut takes its end, with zlib's four-byte checksum, while
    // the stored lengthB still counts the lost bytes.
    truncated.resize(truncated.size() - 7);
    files.push_back({"truncated_plane.pps", truncated});

    PpsImage overflow = MakeColorImage(1, 0);
    overflow.frames[0].decodedSize = 0x7FFFFFF0;
    files.push_back({"decoded_size_past_block.pps", WritePps(overflow)});

    PpsImage longRun = MakeIndexImage(3, 1);
    // Becomes the three bytes FE FF 07: 16383 repeats of index 7 for a frame whose decoded size
    // stays 15. The stored plane length follows the override and is 3.
    longRun.frames[0].firstPlane = MakeRunRecord(2, 16383, std::vector<uint8_t> {7});
    files.push_back({"run_past_plane.pps", WritePps(longRun)});

    PpsImage huge = MakeColorImage(2, 0);
    // Only the header changes; the decoded size stays 96. At four bytes a pixel these dimensions
    // need more than 32 bits.
    huge.wWidth = 65535;
    huge.wHeight = 65535;
    files.push_back({"huge_dimensions.pps", WritePps(huge)});
    return files;
}

std::vector<NamedFile> MakeQuadSamples()
{
    std::vector<uint8_t> colors;
    for (int i = 0; i < 16; ++i)
        colors.insert(colors.end(), {static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i), 0x40});
    std::vector<NamedFile> files;
    files.push_back({"tiles.quad", WriteQuad("tiles", colors)});
    files.push_back({"count_300.quad", WriteQuad("big", colors, 300)});
    std::vector<uint8_t> cut = WriteQuad("cut", colors);
    // Keeps the 32 name bytes, the count of 16 and just two colours.
    cut.resize(40);
    files.push_back({"cut_colors.quad", cut});
    // Goes through WriteQuadRawName because WriteQuad would cut the name to 31 bytes and end it
    // with a NUL.
    uint8_t fullName[32];
    std::fill(std::begin(fullName), std::end(fullName), uint8_t {'q'});
    files.push_back({"name_without_nul.quad", WriteQuadRawName(fullName, colors)});
    files.push_back({"header_only.quad", std::vector<uint8_t>(20, 'x')});
    return files;
}

}  // namespace ppswriter
