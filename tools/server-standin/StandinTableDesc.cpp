/*
 * Reads "key = value" text into a table description and holds the file reader that the scenario
 * loader uses too. ParseTableDesc writes into the caller's desc line by line through ParseEntry,
 * so the caller sets the defaults first, and a failed read leaves the lines before the bad one
 * applied. User ids are compared after the last line, since they must differ across the four
 * seats.
 */
#include "tools/server-standin/StandinTableDesc.h"

#include "platform/GbkText.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace {

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // Lines are split at '\n' and files are read in binary, so a CRLF line still ends in '\r'
    // here.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

template <class T>
bool ParseNumber(std::string_view text, T &value, T low, T high)
{
    T parsed{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (ec != std::errc() || end != text.data() + text.size() || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

// The user id must be a number from 1 up; the name may be missing. An overlong name is cut to 31
// bytes, not refused.
bool ParseSeat(std::string_view text, StandinSeatDesc &seat)
{
    size_t nSpace = text.find_first_of(" \t");
    std::string_view id = text.substr(0, nSpace);
    std::string_view name = nSpace == std::string_view::npos ? std::string_view() : Trim(text.substr(nSpace));
    if (!ParseNumber<int32_t>(id, seat.nUserId, 1, INT32_MAX))
        return false;
    // The name field of a user record holds 31 bytes and a NUL.
    seat.strName = platform::GbkTruncate(platform::Utf8ToGbk(name), 31);
    return true;
}

bool ParseEntry(std::string_view key, std::string_view value, StandinTableDesc &desc)
{
    // The length is tested first so that key[4] exists; seat4 falls through to the refusal at the
    // end.
    if (key.size() == 5 && key.substr(0, 4) == "seat" && key[4] >= '0' && key[4] <= '3')
        return ParseSeat(value, desc.seats[size_t(key[4] - '0')]);
    if (key == "seed")
        return ParseNumber<uint32_t>(value, desc.dwSeed, 0, UINT32_MAX);
    if (key == "room")
        return ParseNumber<int32_t>(value, desc.nRoomId, 0, INT32_MAX);
    if (key == "table")
        return ParseNumber<int32_t>(value, desc.nTableNo, 0, INT32_MAX);
    // Moves the client's chair alone: the user ids stay with their seats unless seat lines change
    // them.
    if (key == "client")
        return ParseNumber<int32_t>(value, desc.nClientChair, 0, 3);
    if (key == "banker")
        return ParseNumber<int32_t>(value, desc.nFirstBanker, 0, 3);
    if (key == "silver")
        return ParseNumber<int32_t>(value, desc.nSilverStake, 0, 1000000);
    if (key == "points")
        return ParseNumber<int32_t>(value, desc.nPointStake, 0, 1000000);
    // The client shows both times in two digits.
    if (key == "turn")
        return ParseNumber<int32_t>(value, desc.nTurnSeconds, 1, 99);
    if (key == "claim")
        return ParseNumber<int32_t>(value, desc.nClaimSeconds, 1, 99);
    if (key == "think")
        return ParseNumber<uint32_t>(value, desc.dwThinkMs, 0, 60000);
    if (key == "deal")
        return ParseNumber<uint32_t>(value, desc.dwDealMs, 0, 60000);
    // -1 is let in as the value that turns the special closing off; 0 is a real delay.
    if (key == "claimclose")
        return ParseNumber<int32_t>(value, desc.nClaimCloseMs, -1, 60000);
    if (key == "flowers")
        return ParseNumber<int32_t>(value, desc.nFlowers, 0, 8);
    if (key == "lookon") {
        int32_t nAllow = 1;
        if (!ParseNumber<int32_t>(value, nAllow, 0, 1))
            return false;
        desc.bAllowLookOn = nAllow != 0;
        return true;
    }
    return false;
}

}  // namespace

StandinTableDesc MakeDefaultTableDesc(int32_t nClientUserId, int32_t nClientChair)
{
    StandinTableDesc desc;
    desc.nClientChair = nClientChair;
    const char8_t *names[] = {u8"东家", u8"南家", u8"西家", u8"北家"};
    for (int32_t nChair = 0; nChair < 4; ++nChair) {
        auto &seat = desc.seats[size_t(nChair)];
        // With the client in chair 0 the others get 200001 to 200003. An nClientUserId equal to
        // one of them would make ParseTableDesc report a shared id, even for an empty text.
        seat.nUserId = nChair == nClientChair ? nClientUserId : 200000 + nChair;
        seat.strName = platform::Gbk(names[nChair]);
    }
    return desc;
}

bool ParseTableDesc(std::string_view text, StandinTableDesc &desc, std::string &strError)
{
    int nLine = 0;
    while (!text.empty()) {
        ++nLine;
        size_t nEnd = text.find('\n');
        std::string_view line = text.substr(0, nEnd);
        text = nEnd == std::string_view::npos ? std::string_view() : text.substr(nEnd + 1);
        line = Trim(line.substr(0, line.find('#')));
        if (line.empty())
            continue;
        // The first '=' splits the line, so a name may contain another.
        size_t nEqual = line.find('=');
        if (nEqual == std::string_view::npos ||
            !ParseEntry(Trim(line.substr(0, nEqual)), Trim(line.substr(nEqual + 1)), desc)) {
            strError = "line " + std::to_string(nLine) + ": " + std::string(line);
            return false;
        }
    }
    // Checking here lets two seat lines swap ids without a clash midway. Seats left at the default
    // 0 count too, so a desc with two such seats is refused.
    for (size_t i = 0; i < desc.seats.size(); ++i)
        for (size_t j = i + 1; j < desc.seats.size(); ++j)
            if (desc.seats[i].nUserId == desc.seats[j].nUserId) {
                strError = "two seats share user id " + std::to_string(desc.seats[i].nUserId);
                return false;
            }
    return true;
}

bool ReadStandinFile(const std::string &strPath, std::string &strText, std::string &strError)
{
    std::ifstream file(strPath, std::ios::binary);
    if (!file) {
        strError = "cannot read " + strPath;
        return false;
    }
    std::ostringstream text;
    // An empty file sends nothing and sets the fail bit on text, but str() still gives an empty
    // string, and the read counts as a success.
    text << file.rdbuf();
    strText = std::move(text).str();
    return true;
}

bool LoadTableDesc(const std::string &strPath, StandinTableDesc &desc, std::string &strError)
{
    std::string strText;
    return ReadStandinFile(strPath, strText, strError) && ParseTableDesc(strText, desc, strError);
}
