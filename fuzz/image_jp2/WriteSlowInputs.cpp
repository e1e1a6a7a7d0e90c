// Writes the hostile code streams kept in slow/ (each beside its .bound):
// main headers of a few hundred bytes that ask OpenJPEG to set up far more
// than a picture of the game holds. Run from the source tree:
//     build/<preset>/fuzz/image_jp2/write_image_jp2_slow_inputs fuzz/image_jp2/slow
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "image/testing/J2kStreamWriter.h"

namespace {

using fixtures::J2kStreamSpec;

struct SlowInput {
    const char *szName;
    J2kStreamSpec spec;
};

// 2048 x 1024 (the layer's pixel budget, past JPEG 2000's own): the first
// four, as they were found, are refused from their headers. 512 x 512 (the
// most JPEG 2000 takes): the last five sit just inside the other bounds
// and go to OpenJPEG.
const SlowInput kInputs[] = {
    {"j2k-256-components.j2k",
     {.nWidth = 2048, .nHeight = 1024, .nTileWidth = 16, .nTileHeight = 16, .nComponents = 256,
      .nSubsampling = 255, .nLevels = 4}},
    {"j2k-32-levels-4x4-code-blocks.j2k",
     {.nWidth = 2048, .nHeight = 1024, .nTileWidth = 2048, .nTileHeight = 1024, .nLevels = 32,
      .nCodeBlockExponent = 2}},
    {"j2k-8192-tiles-of-16x16.j2k",
     {.nWidth = 2048, .nHeight = 1024, .nTileWidth = 16, .nTileHeight = 16, .nLevels = 4}},
    {"j2k-4000-tile-parts.j2k",
     {.nWidth = 2048, .nHeight = 1024, .nTileWidth = 32, .nTileHeight = 16, .nLevels = 4, .nTileParts = 4000}},
    {"j2k-2048-tile-components-within-bounds.j2k",
     {.nWidth = 512, .nHeight = 512, .nTileWidth = 16, .nTileHeight = 16, .nComponents = 2, .nLevels = 4,
      .nTileParts = 1024}},
    {"j2k-9-levels-16x16-code-blocks-within-bounds.j2k",
     {.nWidth = 512, .nHeight = 512, .nTileWidth = 512, .nTileHeight = 512, .nComponents = 4, .nLevels = 9,
      .nCodeBlockExponent = 4}},
    {"j2k-4096-tile-parts-within-bounds.j2k",
     {.nWidth = 512, .nHeight = 512, .nTileWidth = 64, .nTileHeight = 64, .nComponents = 4, .nTileParts = 4096,
      .nPartsPerTile = 64}},
    // Quality layers times precincts at their bound: 191 layers of 342
    // precincts, and 42 layers of 64 tiles of 4 components of 6 precincts.
    {"j2k-191-layers-342-precincts-within-bounds.j2k",
     {.nWidth = 512, .nHeight = 512, .nTileWidth = 512, .nTileHeight = 512, .nCodeBlockExponent = 4,
      .nPrecinctExponent = 5, .nLayers = 191}},
    {"j2k-42-layers-64-tiles-4-components-within-bounds.j2k",
     {.nWidth = 512, .nHeight = 512, .nTileWidth = 64, .nTileHeight = 64, .nComponents = 4, .nLayers = 42,
      .nTileParts = 64}},
};

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    for (const SlowInput &input : kInputs) {
        const std::vector<uint8_t> bytes = fixtures::J2kStreamWriter::Write(input.spec);
        const std::filesystem::path path = std::filesystem::path(argv[1]) / input.szName;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
    }
    return 0;
}
