/*
 * Draws small bitmaps in memory and writes them to disk with the ini files and the advert host
 * list that a hall installation holds. WriteHallFiles drives the work: it gets each picture from
 * MakePortraitBmp or MakeFaceBmp and hands the bytes to WriteFile, while key and value pairs go
 * through WriteIni. Both picture makers only decide the colour of a pixel; MakeBmp calls them back
 * for each pixel and lays out the header and rows. Nothing is kept between calls, so the same
 * arguments give the same bytes.
 */
#include "tools/hall-standin/HallStandinFiles.h"

#include "controls/page/AdvertHostList.h"
#include "platform/GbkText.h"
#include "platform/IniFile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

// The 14-byte file header plus the 40-byte info header; the pixel rows start right after them.
constexpr size_t kBmpHeaderBytes = 54;
constexpr int kPortraitPixels = 32;
constexpr int kFacePixels = 24;
// RGB(0, 128, 128) as 0xRRGGBB: the portraits' transparent colour.
constexpr uint32_t kPortraitMaskRgb = 0x008080;
constexpr uint32_t kWhiteRgb = 0xFFFFFF;
constexpr uint32_t kFaceLineRgb = 0x402000;

// The emoticons' kinds: a colour and a mouth, each told apart at a glance.
// The mouth's test takes the offset from the face's centre in pixels.
struct FaceKind {
    uint32_t dwRgb;
    // A plain function pointer, so a mouth test must be a lambda without captures.
    bool (*fnMouth)(double dx, double dy);
};
constexpr FaceKind kFaceKinds[] = {
    // A smile: the lower part of a ring round the eyes' line.
    {0xFFD028, [](double dx, double dy) {
         // y grows downwards, so dy > 2 keeps the ring's lower arc. At dx 0.5, dy 4.5 the distance
         // is about 5.52, inside the ring, so the pixel is mouth.
         const double r = std::hypot(dx, dy + 1);
         return dy > 2 && r > 5 && r < 6.5;
     }},
    // A frown: the upper part of a ring below the face.
    {0x60A8F0, [](double dx, double dy) {
         // The ring's centre lies 9 pixels below the face's, so only its top arc shows. At dx 0.5,
         // dy 4.5 the distance is about 4.53, just inside the band.
         const double r = std::hypot(dx, dy - 9);
         return dy < 7 && dy > 3 && r > 4.5 && r < 6;
     }},
    // Surprise: a round open mouth.
    {0x70C858, [](double dx, double dy) {
         const double r = std::hypot(dx, dy - 5);
         return r < 2.5;
     }},
};

// Stores the low byte first, as BMP fields need, and drops the bits above 16, which PutU32 relies
// on. The buffer must already reach past nAt + 1.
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

// The error from making the folder is not looked at here: without the folder the stream fails to
// open, and the returned state tells that.
bool WriteFile(const std::filesystem::path &path, const std::vector<uint8_t> &bytes)
{
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// Writes the keys one by one in the given order and stops at the first that fails, so later keys
// are not tried.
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

std::vector<uint8_t> MakeBmp(int nWidth, int nHeight, const std::function<uint32_t(int x, int y)> &fnPixel)
{
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and give 16, while 24
    // pixels take 72 and stay 72.
    size_t nStride = (size_t(nWidth) * 3 + 3) & ~size_t(3);
    // The zero fill also supplies the row padding and the header fields not set below, among them
    // compression 0, which means plain pixels.
    std::vector<uint8_t> out(kBmpHeaderBytes + nStride * size_t(nHeight), 0);
    out[0] = 'B';
    out[1] = 'M';
    // For 32 x 32 pixels the size is 54 + 96 * 32 = 3126, stored as 36 0C 00 00.
    PutU32(out, 2, uint32_t(out.size()));
    PutU32(out, 10, kBmpHeaderBytes);
    PutU32(out, 14, 40);
    PutU32(out, 18, uint32_t(nWidth));
    // A positive height tells readers that the bottom row comes first, which the loop below must
    // match.
    PutU32(out, 22, uint32_t(nHeight));
    PutU16(out, 26, 1);
    PutU16(out, 28, 24);
    PutU32(out, 34, uint32_t(nStride * size_t(nHeight)));
    // Rows run bottom-up; fnPixel takes y from the top.
    for (int y = 0; y < nHeight; ++y) {
        for (int x = 0; x < nWidth; ++x) {
            uint32_t rgb = fnPixel(x, nHeight - 1 - y);
            size_t nAt = kBmpHeaderBytes + size_t(y) * nStride + size_t(x) * 3;
            // Pixels are stored blue, green, red: 0xFFD028 becomes 28 D0 FF.
            out[nAt] = uint8_t(rgb);
            out[nAt + 1] = uint8_t(rgb >> 8);
            out[nAt + 2] = uint8_t(rgb >> 16);
        }
    }
    return out;
}

std::vector<uint8_t> MakeBmp(int nWidth, int nHeight, uint32_t dwBackground, uint32_t dwSquare)
{
    return MakeBmp(nWidth, nHeight, [&](int x, int y) {
        // The square covers the middle half each way: at 32 pixels it spans 8 to 23, at 8 pixels 2
        // to 5.
        bool bSquare = x >= nWidth / 4 && x < nWidth * 3 / 4 && y >= nHeight / 4 && y < nHeight * 3 / 4;
        return bSquare ? dwSquare : dwBackground;
    });
}

// Faces 1, 2 and 3 take kinds 0, 1 and 2, and face 4 starts again at 0. Zero and negative numbers
// are raised to kind 0 before the conversion to size_t.
std::vector<uint8_t> MakeFaceBmp(int nFace)
{
    // Hard edges only: the picker keys white out exactly, so a blended rim
    // would stay as a pale ring.
    const size_t nKind = size_t(std::max(nFace - 1, 0)) % std::size(kFaceKinds);
    const FaceKind &kind = kFaceKinds[nKind];
    return MakeBmp(kFacePixels, kFacePixels, [&](int x, int y) {
        // Half a pixel is added to measure from pixel centres: columns 11 and 12 give -0.5 and
        // 0.5, so the face is symmetrical.
        const double dx = x + 0.5 - kFacePixels / 2.0;
        const double dy = y + 0.5 - kFacePixels / 2.0;
        const double r = std::hypot(dx, dy);
        // The tests run from the outside in: white beyond 11, the outline between 10 and 11, then
        // eyes and mouth, and the fill for what is left.
        if (r > 11)
            return kWhiteRgb;
        if (r > 10)
            return kFaceLineRgb;
        // The columns mirror each other about the centre: 8 and 15 lie 3.5 pixels from it, 9 and
        // 14 lie 2.5.
        const bool bEye = (x == 8 || x == 9 || x == 14 || x == 15) && y >= 7 && y <= 9;
        if (bEye || kind.fnMouth(dx, dy))
            return kFaceLineRgb;
        return kind.dwRgb;
    });
}

std::vector<uint8_t> MakePortraitBmp(int32_t nId)
{
    // Eight clothes colours far apart, so neighbouring ids never look alike.
    static constexpr uint32_t kClothes[] = {0xC02020, 0x2040C0, 0x20A020, 0xE08000,
                                            0x8020A0, 0x00A0A0, 0x707070, 0xE0E040};
    // The colours repeat every eight ids, so id 8 wears the colour of id 0.
    const uint32_t dwClothes = kClothes[size_t(nId) % std::size(kClothes)];
    constexpr uint32_t kSkinRgb = 0xF0C8A0;
    return MakeBmp(kPortraitPixels, kPortraitPixels, [&](int x, int y) {
        const double cx = x + 0.5 - kPortraitPixels / 2.0;
        // The head is a circle of radius 7 that fills rows 4 to 17, which leaves row 18 as mask
        // colour above the shoulders.
        if (std::hypot(cx, y + 0.5 - 11) < 7)
            return kSkinRgb;
        // The shoulders widen row by row: the half width is 9 at row 19, 10 at row 20, 11 at row
        // 21 and 12 from row 22 down.
        if (y >= 19 && std::abs(cx) < 12 - (y < 22 ? 22 - y : 0))
            return dwClothes;
        return kPortraitMaskRgb;
    });
}

bool WriteHallFiles(const HallFiles &files)
{
    // The root is joined by plain concatenation here and below, so it must end with '/'.
    std::string strExe = files.strHallExe.empty() ? files.strHallRoot + "hall-standin" : files.strHallExe;
    bool bOk = WriteIni(files.strSystemDir + "qarn.ini", "SYSTEM", { { "ExePath", strExe } });
    // From here on each step runs only while bOk holds: after the first failure nothing more is
    // written, and files already written stay.
    bOk = bOk && WriteIni(files.strHallRoot + "ZaveZora.ini", "PROXY",
                          { { "Need", "0" }, { "Port", "1080" }, { "Sock", "3" },
                            { "Host", "" }, { "User", "" }, { "pwd", "" } });
    std::filesystem::path root(files.strHallRoot);
    for (int32_t nId : files.portraitIds) {
        bOk = bOk && WriteFile(root / "Share/Image/portrait" / (std::to_string(nId) + "_0.bmp"), MakePortraitBmp(nId));
    }
    std::string strFaceIni = (root / "Share/Image/face/face.ini").string();
    // Counts from 1 because MakeFaceBmp does; the same number names the bitmap and its key in
    // face.ini. A count of 0 writes neither.
    for (int n = 1; n <= files.nFaceCount; ++n) {
        bOk = bOk && WriteFile(root / "Share/Image/face" / (std::to_string(n) + ".bmp"), MakeFaceBmp(n));
        bOk = bOk && WriteIni(strFaceIni, "Remark", { { std::to_string(n), platform::Gbk(u8"表情") + std::to_string(n) } });
    }
    bOk = bOk && WriteIni(files.strHallRoot + "users/" + std::to_string(files.nUserId) + ".dat", "PLAYER",
                          { { "FriendColor", "8421440" }, { "KnowColor", "10715996" }, { "UnwelcomeColor", "3158064" } });
    bOk = bOk && WriteFile(root / "Share/advert/domain.dat", EncodeAdvertHostList(files.advertHosts));
    return bOk;
}
