// pps-writer samples DIR: writes the sample sprites and palettes (the seed
// corpora of the sprite and palette fuzz targets) into DIR/pps and DIR/quad.
#include "tools/pps-writer/PpsWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

bool WriteFiles(const std::filesystem::path &dir, const std::vector<ppswriter::NamedFile> &files)
{
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    for (const ppswriter::NamedFile &file : files) {
        std::ofstream out(dir / file.name, std::ios::binary);
        out.write(reinterpret_cast<const char *>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", (dir / file.name).c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3 || std::string(argv[1]) != "samples") {
        std::fprintf(stderr, "usage: %s samples DIR\n", argv[0]);
        return 2;
    }
    std::filesystem::path dir(argv[2]);
    bool bOk = WriteFiles(dir / "pps", ppswriter::MakePpsSamples()) &&
               WriteFiles(dir / "quad", ppswriter::MakeQuadSamples());
    return bOk ? 0 : 1;
}
