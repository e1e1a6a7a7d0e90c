#pragma once
// What the client's lists and menus hold, as the client itself writes it on
// SIGUSR1 when started with MJ_TEXT_PROBE (see shell/CTextProbe.h): a
// scenario reads the program's own texts instead of guessing them from
// pixels.
#include <optional>
#include <string>
#include <vector>

#include "AcceptanceTable.h"

struct ProbedCell {
    std::string strOwner;  // the list's parent class and object name
    int nRow = 0;
    int nCol = 0;
    bool bWhole = false;
    std::string strText;  // UTF-8
    std::string strShown;  // as drawn: the text, or a part with "…"
};

struct ProbedTitle {
    std::string strOwner;
    int nCol = 0;
    std::string strText;
    std::string strShown;  // as drawn: the title, or a part with "…"
};

struct ProbedList {
    std::string strOwner;
    bool bVisible = false;
    int nColumnsWidth = 0;
    int nInsideWidth = 0;
};

// A page view and its text, a line for each block, table cell and line
// break of its document.
struct ProbedPage {
    std::string strOwner;
    bool bVisible = false;
    bool bSidewaysBar = false;
    int nSidewaysRange = 0;
    std::vector<std::string> lines;  // UTF-8
};

struct ProbedTexts {
    std::vector<ProbedList> lists;
    std::vector<ProbedCell> cells;
    std::vector<ProbedTitle> titles;
    std::vector<std::string> menuItems;
    std::vector<ProbedPage> pages;

    // The cells of lists whose owner starts with strOwner.
    std::vector<ProbedCell> CellsOf(const std::string &strOwner) const;
    std::vector<ProbedTitle> TitlesOf(const std::string &strOwner) const;
    std::optional<ProbedList> ListOf(const std::string &strOwner) const;
    std::optional<ProbedPage> PageOf(const std::string &strOwner) const;
};

class TextProbe {
public:
    explicit TextProbe(const AcceptanceTable &table) : m_table(table) {}

    // The variable that makes the client write its texts to this probe's file.
    EnvList Env() const;
    // Asks the client for its texts and waits for the file it writes.
    std::optional<ProbedTexts> Read();

private:
    std::string Path() const { return m_table.GetWorkDir() + "/text-probe.txt"; }

    const AcceptanceTable &m_table;
    long m_nLastWrite = 0;
};

// A number as the lists show amounts: digits with a sign, a leading blank
// or a unit (分, 两) around them.
bool IsAmountText(const std::string &strText);
