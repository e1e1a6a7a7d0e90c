#pragma once
// The advert page the stand-ins serve the table: an ordinary advert as the
// game's web server writes them (GB2312 text, a picture, a table whose cell
// has a background picture, a list, colours and a link that opens a page
// in the desktop's browser), each drawn in a colour of its own that no
// other part of the table shows, so that a test finds each on the screen.
#include <cstddef>
#include <cstdint>
#include <string>

class CAdvertPageServer;

namespace StandinAdvertPage {

// 0xRRGGBB.
inline constexpr uint32_t kTitleRgb = 0xC00000;    // the title's text
inline constexpr uint32_t kPictureRgb = 0x8000C0;  // the picture, round its square
inline constexpr uint32_t kSquareRgb = 0xFFC000;   // the square in the picture's middle
inline constexpr uint32_t kCellRgb = 0x40E0A0;     // the cell's background picture
inline constexpr uint32_t kLinkRgb = 0x0040E0;     // the link's text
inline constexpr int kPictureSide = 32;

// The advert address the table gets, "http://127.0.0.1:PORT", without a
// '/' at its end: the program puts "/advert/window/GAME/zq.htm" after it.
inline std::string GetRoot(uint16_t nPort)
{
    return "http://127.0.0.1:" + std::to_string(nPort);
}
// The address the page's link opens.
inline std::string GetLinkUrl(uint16_t nPort, int32_t nGameId)
{
    return GetRoot(nPort) + "/advert/window/" + std::to_string(nGameId) + "/go.htm";
}
// The long page: kLongPageBytes of GB2312 markup, group after group of a
// table (a title row, then one row per player: name, winnings, a link)
// and a list, as a season's results page is written. Every row and list
// item holds one numbered mark, kLongPageMark and its number, counted from
// 0 down the page, and nothing else of the page holds the mark: a reader
// finds each item and whether two share a line.
inline constexpr size_t kLongPageBytes = 256 * 1024;
inline constexpr const char8_t kLongPageMark[] = u8"项";
// The page's UTF-8 text and how many marks it holds.
struct LongPage {
    std::string strUtf8;
    int nMarks = 0;
};
LongPage MakeLongPage();

enum class Kind { Ordinary, Long };

// The page, its picture, its cell's background and the page its link
// names, under /advert/window/GAME/ of the server; the page names the
// others relative to itself. The long kind serves the long page as the
// advert, with the same pictures and link beside it.
void AddTo(CAdvertPageServer &server, int32_t nGameId, Kind eKind = Kind::Ordinary);

}  // namespace StandinAdvertPage
