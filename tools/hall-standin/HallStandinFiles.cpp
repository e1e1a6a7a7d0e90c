#include "tools/hall-standin/HallStandinFiles.h"

#include "controls/AdvertHostList.h"
#include "platform/GbkText.h"
#include "platform/IniFile.h"

#include <filesystem>
#include <fstream>

namespace {

constexpr size_t kBmpHeaderBytes = 54;
constexpr int kPortraitPixels = 32;
constexpr int kFacePixels = 24;
// RGB(0, 128, 128) as 0xRRGGBB: the portraits' transparent colour.
constexpr uint32_t kPortraitMaskRgb = 0x008080;
constexpr uint32_t kWhiteRgb = 0xFFFFFF;

void PutU16(std::vector<uint8_t> &out, size_t nAt, uint32_t v)
{
    out[nAt] = uint8_t(v);
    out[nAt + 1] = uint8_t(v >> 8);
}

void PutU32(std::vector<uint8_t> &out, size_t nAt, uint32_t v)
{
    PutU16(out, nAt, v);
    PutU16(out, nAt + 2, v >> 16);
}

bool WriteFile(const std::filesystem::path &path, const std::vector<uint8_t> &bytes)
{
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

bool WriteIni(const std::string &strPath, const char *pSection,
              const std::vector<std::pair<std::string, std::string>> &values)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(strPath).parent_path(), error);
    for (const auto &[key, value] : values) {
        if (!platform::WritePrivateProfileString(pSection, key, value, strPath))
            return false;
    }
    return true;
}

}  // namespace

std::vector<uint8_t> MakeBmp(int nWidth, int nHeight, uint32_t dwBackground, uint32_t dwSquare)
{
    size_t nStride = (size_t(nWidth) * 3 + 3) & ~size_t(3);
    std::vector<uint8_t> out(kBmpHeaderBytes + nStride * size_t(nHeight), 0);
    out[0] = 'B';
    out[1] = 'M';
    PutU32(out, 2, uint32_t(out.size()));
    PutU32(out, 10, kBmpHeaderBytes);
    PutU32(out, 14, 40);
    PutU32(out, 18, uint32_t(nWidth));
    PutU32(out, 22, uint32_t(nHeight));
    PutU16(out, 26, 1);
    PutU16(out, 28, 24);
    PutU32(out, 34, uint32_t(nStride * size_t(nHeight)));
    for (int y = 0; y < nHeight; ++y) {
        for (int x = 0; x < nWidth; ++x) {
            bool bSquare = x >= nWidth / 4 && x < nWidth * 3 / 4 && y >= nHeight / 4 && y < nHeight * 3 / 4;
            uint32_t rgb = bSquare ? dwSquare : dwBackground;
            size_t nAt = kBmpHeaderBytes + size_t(y) * nStride + size_t(x) * 3;
            out[nAt] = uint8_t(rgb);
            out[nAt + 1] = uint8_t(rgb >> 8);
            out[nAt + 2] = uint8_t(rgb >> 16);
        }
    }
    return out;
}

bool WriteHallFiles(const HallFiles &files)
{
    std::string strExe = files.strHallExe.empty() ? files.strHallRoot + "hall-standin" : files.strHallExe;
    bool bOk = WriteIni(files.strSystemDir + "qarn.ini", "SYSTEM", { { "ExePath", strExe } });
    bOk = bOk && WriteIni(files.strHallRoot + "ZaveZora.ini", "PROXY",
                          { { "Need", "0" }, { "Port", "1080" }, { "Sock", "3" },
                            { "Host", "" }, { "User", "" }, { "pwd", "" } });
    std::filesystem::path root(files.strHallRoot);
    for (int32_t nId : files.portraitIds) {
        uint32_t dwColour = 0x204080u + uint32_t(nId) * 0x101010u;
        bOk = bOk && WriteFile(root / "Share/Image/portrait" / (std::to_string(nId) + "_0.bmp"),
                               MakeBmp(kPortraitPixels, kPortraitPixels, kPortraitMaskRgb, dwColour & 0xFFFFFF));
    }
    std::string strFaceIni = (root / "Share/Image/face/face.ini").string();
    for (int n = 1; n <= files.nFaceCount; ++n) {
        bOk = bOk && WriteFile(root / "Share/Image/face" / (std::to_string(n) + ".bmp"),
                               MakeBmp(kFacePixels, kFacePixels, kWhiteRgb, 0xE0A000u + uint32_t(n) * 0x10));
        bOk = bOk && WriteIni(strFaceIni, "Remark", { { std::to_string(n), platform::Gbk(u8"表情") + std::to_string(n) } });
    }
    bOk = bOk && WriteIni(files.strHallRoot + "users/" + std::to_string(files.nUserId) + ".dat", "PLAYER",
                          { { "FriendColor", "8421440" }, { "KnowColor", "10715996" }, { "UnwelcomeColor", "3158064" } });
    bOk = bOk && WriteFile(root / "Share/advert/domain.dat", EncodeAdvertHostList(files.advertHosts));
    return bOk;
}
