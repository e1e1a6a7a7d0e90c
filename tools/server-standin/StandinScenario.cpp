/*
 * Parses a scenario text line by line into setup values and a list of events. ParseScenario cuts
 * comments, looks at the first word and hands the line to ParseWhen and ParseAction or to
 * ParseSetup. These keep the unread part of the line in rest, and the word helpers take their word
 * off its front, so the order of calls is the order of words in the file. The result is built
 * aside and moved out once the whole text has been read.
 */
#include "tools/server-standin/StandinScenario.h"

#include "platform/GbkText.h"
#include "tools/server-standin/StandinDealText.h"
#include "tools/server-standin/StandinTableDesc.h"

#include <charconv>

namespace {

// A user record's name holds 31 bytes and a NUL; the chat push's text field 79.
constexpr size_t kNameBytes = 31;
constexpr size_t kChatBytes = 79;
// A notice has no fixed field; a few lines of text are all a scenario needs.
constexpr size_t kNoticeBytes = 255;
constexpr size_t kSignalChars = 64;
// Ten minutes: an at event may be set for 600000 ms at the latest.
constexpr uint32_t kLongestWaitMs = 10 * 60 * 1000;
constexpr uint32_t kLargestCode = 999999;
constexpr size_t kLargestFile = 64 * 1024;

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The first word of text, which loses it and the blanks after it.
std::string_view NextWord(std::string_view &text)
{
    text = Trim(text);
    const size_t nEnd = text.find_first_of(" \t");
    std::string_view word = text.substr(0, nEnd);
    text = nEnd == std::string_view::npos ? std::string_view() : Trim(text.substr(nEnd));
    return word;
}

// The whole text must be the number: 12a, +5 and a blank before it fail, and so does -1 for an
// unsigned type. value changes on success alone.
template <class T>
bool ParseNumber(std::string_view text, T &value, T low, T high)
{
    T parsed{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

bool ParseChair(std::string_view &rest, int32_t &nChair)
{
    return ParseNumber<int32_t>(NextWord(rest), nChair, 0, 3);
}

bool ParseUserId(std::string_view &rest, int32_t &nUserId)
{
    return ParseNumber<int32_t>(NextWord(rest), nUserId, 1, INT32_MAX);
}

// Text in UTF-8 to GBK, refused when empty or longer than the field holds.
bool ParseText(std::string_view rest, size_t nMaxBytes, std::string &strOut)
{
    // nMaxBytes counts GBK bytes, not those of the file: 15 Chinese characters of two bytes make
    // 30 and fit a 31-byte name, 16 make 32 and don't.
    std::string gbk = platform::Utf8ToGbk(rest);
    if (gbk.empty() || gbk.size() > nMaxBytes)
        return false;
    strOut = std::move(gbk);
    return true;
}

bool IsSignalName(std::string_view name)
{
    if (name.empty() || name.size() > kSignalChars)
        return false;
    // With no dot or slash allowed, a name can't hold a path or a file extension.
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    return true;
}

// Takes two words, so rest then starts at the action. event may be half filled on failure;
// ParseScenario drops it then.
bool ParseWhen(std::string_view &rest, StandinScenarioEvent &event)
{
    const std::string_view kind = NextWord(rest);
    const std::string_view value = NextWord(rest);
    if (kind == "at") {
        event.eWhen = ScenarioWhen::At;
        return ParseNumber<uint32_t>(value, event.dwMs, 0, kLongestWaitMs);
    }
    if (kind == "on") {
        event.eWhen = ScenarioWhen::On;
        event.strSignal = std::string(value);
        return IsSignalName(value);
    }
    if (kind == "after") {
        event.eWhen = ScenarioWhen::After;
        return ParseNumber<uint32_t>(value, event.dwCode, 1, kLargestCode);
    }
    return false;
}

bool ParseAction(std::string_view rest, StandinScenarioEvent &event)
{
    const std::string_view action = NextWord(rest);
    if (action == "sit") {
        event.eAction = ScenarioAction::Sit;
        // && runs left to right, and each call depends on the one before having taken its word:
        // from "2 200005 East Wind" the chair is 2, the user id 200005 and the name the rest,
        // inner blank included.
        return ParseChair(rest, event.nChair) && ParseUserId(rest, event.nUserId) &&
               ParseText(rest, kNameBytes, event.strText);
    }
    if (action == "leave") {
        event.eAction = ScenarioAction::Leave;
        // Words left over make the line an error rather than being ignored.
        return ParseChair(rest, event.nChair) && rest.empty();
    }
    if (action == "reseat") {
        event.eAction = ScenarioAction::Reseat;
        for (int32_t &nUserId : event.seating)
            if (!ParseUserId(rest, nUserId))
                return false;
        return rest.empty();
    }
    if (action == "chat") {
        event.eAction = ScenarioAction::Chat;
        return ParseChair(rest, event.nChair) && ParseText(rest, kChatBytes, event.strText);
    }
    if (action == "notice") {
        event.eAction = ScenarioAction::Notice;
        return ParseText(rest, kNoticeBytes, event.strText);
    }
    if (action == "onlooker") {
        event.eAction = ScenarioAction::Onlooker;
        return ParseUserId(rest, event.nUserId) && ParseChair(rest, event.nChair) &&
               ParseText(rest, kNameBytes, event.strText);
    }
    return false;
}

bool ParseSetup(std::string_view key, std::string_view rest, StandinScenario &scenario, StandinDealText &tiles,
                std::string &strReason)
{
    StandinDealPlan &deal = scenario.deal;
    if (key == "empty") {
        int32_t nChair = 0;
        if (!ParseChair(rest, nChair) || !rest.empty())
            return false;
        scenario.emptyChairs[size_t(nChair)] = true;
        return true;
    }
    // rest goes in whole here, so a second number on the line fails. The break is a position and
    // stops one short of the wall's size; draws is a count and may equal it.
    if (key == "break")
        return ParseNumber<int32_t>(rest, deal.nBreak, 0, CStandinGame::StandinWallTiles() - 1);
    if (key == "draws")
        return ParseNumber<int32_t>(rest, deal.nDrawsLeft, 0, CStandinGame::StandinWallTiles());
    std::vector<int32_t> *pFaces = nullptr;
    if (key == "hand") {
        int32_t nChair = 0;
        if (!ParseChair(rest, nChair))
            return false;
        pFaces = &deal.hands[size_t(nChair)];
    } else if (key == "front") {
        pFaces = &deal.frontDraws;
    } else if (key == "tail") {
        pFaces = &deal.tailDraws;
    } else {
        return false;
    }
    // Reached by hand, front and tail lines alone; break and draws return earlier and don't set
    // it. A repeated key appends to the same list, as Faces does not clear it.
    scenario.bHasDeal = true;
    return tiles.Faces(rest, *pFaces, strReason);
}

}  // namespace

bool IsHallAction(ScenarioAction eAction)
{
    return eAction == ScenarioAction::Onlooker;
}

bool ParseScenario(std::string_view text, StandinScenario &scenario, std::string &strError)
{
    StandinScenario parsed;
    // One reader for the whole text, so copies are counted across hands and draws: with four 5s in
    // one hand, a fifth in the tail is refused.
    StandinDealText tiles;
    int nLine = 0;
    while (!text.empty()) {
        ++nLine;
        const size_t nEnd = text.find('\n');
        std::string_view line = text.substr(0, nEnd);
        text = nEnd == std::string_view::npos ? std::string_view() : text.substr(nEnd + 1);
        // A '#' cuts the line anywhere, so names and chat texts can't hold one.
        line = Trim(line.substr(0, line.find('#')));
        if (line.empty())
            continue;
        std::string_view rest = line;
        const std::string_view key = NextWord(rest);
        std::string strReason;
        bool bGood = false;
        if (key == "at" || key == "on" || key == "after") {
            StandinScenarioEvent event;
            event.nLine = nLine;
            // NextWord took the key off rest; ParseWhen reads that word itself, so it gets the
            // line back whole.
            rest = line;
            bGood = ParseWhen(rest, event) && ParseAction(rest, event);
            if (bGood)
                parsed.events.push_back(std::move(event));
        } else {
            bGood = ParseSetup(key, rest, parsed, tiles, strReason);
        }
        if (!bGood) {
            strError = "line " + std::to_string(nLine) + ": " + (strReason.empty() ? "cannot read" : strReason) +
                       ": " + std::string(line);
            return false;
        }
    }
    scenario = std::move(parsed);
    return true;
}

bool LoadScenario(const std::string &strPath, StandinScenario &scenario, std::string &strError)
{
    std::string strText;
    if (!ReadStandinFile(strPath, strText, strError))
        return false;
    // The size is checked once the file is in memory; exactly 65536 bytes still pass.
    if (strText.size() > kLargestFile) {
        strError = strPath + " is larger than a scenario can be";
        return false;
    }
    if (!ParseScenario(strText, scenario, strError)) {
        strError = strPath + ": " + strError;
        return false;
    }
    return true;
}
