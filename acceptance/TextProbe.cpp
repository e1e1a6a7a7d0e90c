/*
 * Asks the running client for its texts by signal and turns the tab-separated file it writes back
 * into structs that scenarios can search. The client has to be started with the variable from Env,
 * since it names the same file that Read polls. A write count in the file's first line tells a new
 * answer from the previous one, and the probe remembers the last count it accepted. The lookups
 * then work on the returned copy and don't contact the client.
 */
#include "TextProbe.h"

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace {

// An empty field between tabs is kept, but one after the last tab is dropped: "a\t\tb" gives three
// fields, "a\t" only one. The parser therefore takes trailing texts as optional.
std::vector<std::string> SplitTabs(const std::string &strLine)
{
    std::vector<std::string> fields;
    std::istringstream in(strLine);
    for (std::string strField; std::getline(in, strField, '\t');)
        fields.push_back(strField);
    return fields;
}

// The file's write count, and its texts; none while it is not written.
std::optional<std::pair<long, ProbedTexts>> ParseProbe(const std::string &strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    std::string strLine;
    if (!std::getline(in, strLine))
        return std::nullopt;
    const std::vector<std::string> head = SplitTabs(strLine);
    if (head.size() != 2 || head[0] != "probe")
        return std::nullopt;
    ProbedTexts texts;
    // Lines with an unknown tag or too few fields are skipped. A "line" record joins the latest
    // page only if it names the same owner, so it must follow its page.
    while (std::getline(in, strLine)) {
        const std::vector<std::string> f = SplitTabs(strLine);
        if (f.size() == 5 && f[0] == "list")
            texts.lists.push_back({f[1], f[2] == "1", std::atoi(f[3].c_str()), std::atoi(f[4].c_str())});
        else if (f.size() >= 5 && f[0] == "cell")
            texts.cells.push_back({f[1], std::atoi(f[2].c_str()), std::atoi(f[3].c_str()), f[4] == "1",
                                   f.size() > 5 ? f[5] : std::string(), f.size() > 6 ? f[6] : std::string()});
        else if (f.size() >= 4 && f[0] == "title")
            texts.titles.push_back({f[1], std::atoi(f[2].c_str()), f[3], f.size() > 4 ? f[4] : std::string()});
        else if (f.size() >= 1 && f[0] == "menu")
            texts.menuItems.push_back(f.size() > 1 ? f[1] : std::string());
        else if (f.size() == 6 && f[0] == "page")
            texts.pages.push_back({f[1], f[2] == "1", f[3] == "1", std::atoi(f[4].c_str()), {}});
        else if (f.size() >= 3 && f[0] == "line" && !texts.pages.empty() && texts.pages.back().strOwner == f[1])
            texts.pages.back().lines.push_back(f.size() > 3 ? f[3] : std::string());
    }
    return std::make_pair(std::atol(head[1].c_str()), texts);
}

}  // namespace

std::vector<ProbedCell> ProbedTexts::CellsOf(const std::string &strOwner) const
{
    std::vector<ProbedCell> found;
    // rfind from position 0 is a prefix test; an empty owner matches every cell.
    for (const ProbedCell &cell : cells)
        if (cell.strOwner.rfind(strOwner, 0) == 0)
            found.push_back(cell);
    return found;
}

std::vector<ProbedTitle> ProbedTexts::TitlesOf(const std::string &strOwner) const
{
    std::vector<ProbedTitle> found;
    for (const ProbedTitle &title : titles)
        if (title.strOwner.rfind(strOwner, 0) == 0)
            found.push_back(title);
    return found;
}

std::optional<ProbedList> ProbedTexts::ListOf(const std::string &strOwner) const
{
    // The first match in file order wins, whether visible or not.
    for (const ProbedList &list : lists)
        if (list.strOwner.rfind(strOwner, 0) == 0)
            return list;
    return std::nullopt;
}

std::optional<ProbedPage> ProbedTexts::PageOf(const std::string &strOwner) const
{
    for (const ProbedPage &page : pages)
        if (page.strOwner.rfind(strOwner, 0) == 0)
            return page;
    return std::nullopt;
}

EnvList TextProbe::Env() const
{
    return {{"MJ_TEXT_PROBE", Path()}};
}

std::optional<ProbedTexts> TextProbe::Read()
{
    const pid_t client = m_table.ClientPid();
    // A pid of 0 or below would make kill signal a whole group of processes.
    if (client <= 0 || kill(client, SIGUSR1) != 0)
        return std::nullopt;
    // The client answers from its event loop; a busy one takes a while.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        // After count 3 was accepted, a file still showing 3 is passed over until 4 appears.
        if (auto probe = ParseProbe(Path()); probe && probe->first > m_nLastWrite) {
            m_nLastWrite = probe->first;
            return probe->second;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
}

bool IsAmountText(const std::string &strText)
{
    // The units are alternatives, not a bracket set, because each takes several bytes in UTF-8. "
    // -250两" matches; "1,000" and "+5" don't.
    static const std::regex amount(R"(^ ?-?[0-9]+(分|两)?$)");
    return std::regex_match(strText, amount);
}
