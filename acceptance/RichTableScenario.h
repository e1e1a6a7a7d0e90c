#pragma once
// The rich table the amount and name scenarios play: the client deals
// (chair 0) and draws its winning 4p on its third turn; nobody claims. A
// million points a fan and a million silver a point move each payer's score
// by seven digits and his silver by more than a word holds, which the server
// clamps to ten digits; every name is fifteen characters and a letter.
#include "AcceptanceTable.h"
#include "TableLayout.h"
#include "TextProbe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr const char *kRichHands[4] = {"N 123m 456m 789m 99p 23p", "147m 147p 147s ESWN",
                                              "147m 147p 147s ESWN", "147m 147p 147s ESWN"};
inline constexpr const char *kRichFront = "D F R D F R D 4p";

inline constexpr const char *kRichTable = "seed = 7\n"
                                          "client = 0\n"
                                          "banker = 0\n"
                                          "turn = 30\n"
                                          "claim = 30\n"
                                          "think = 300\n"
                                          "deal = 1000\n"
                                          "silver = 1000000\n"
                                          "points = 1000000\n"
                                          // Fifteen characters and a letter: 31 bytes.
                                          "seat0 = 100001 东将高手麻将高手麻将高手麻将高A\n"
                                          "seat1 = 200001 南将高手麻将高手麻将高手麻将高B\n"
                                          "seat2 = 200002 西将高手麻将高手麻将高手麻将高C\n"
                                          "seat3 = 200003 北将高手麻将高手麻将高手麻将高D\n";

// The request codes the scenarios wait for at the server.
inline constexpr uint32_t kRichDiscard = 221080, kRichDraw = 229000, kRichHu = 229080;

// The digits of an amount's text.
inline size_t CountDigits(const std::string &strText)
{
    size_t n = 0;
    for (char c : strText)
        n += c >= '0' && c <= '9' ? 1 : 0;
    return n;
}

// The rich table's setup, its texts read through the probe.
inline TableSetup MakeRichTableSetup(const TextProbe &probe)
{
    TableSetup setup;
    setup.strTable = kRichTable;
    for (int n = 0; n < 4; ++n)
        setup.strScenario += "hand " + std::to_string(n) + " " + kRichHands[n] + "\n";
    setup.strScenario += std::string("front ") + kRichFront + "\nbreak 40\n";
    setup.env = probe.Env();
    return setup;
}

// The client's side of the hand, by clicks as a player plays it: it lets go
// of its north and of the dragon it draws, and its third draw wins,
// self-drawn, with 胡 pressed. Call through ASSERT_NO_FATAL_FAILURE.
inline void PlayRichHandToHu(AcceptanceTable &table, const TableLayout &layout)
{
    for (size_t nTurn = 0; nTurn < 2; ++nTurn) {
        if (nTurn > 0)
            ASSERT_TRUE(table.WaitFor("the own draw of turn " + std::to_string(nTurn + 1),
                                      [&] { return table.CountRequests(kRichDraw) >= nTurn; }));
        ASSERT_TRUE(table.WaitFor("the clicked tile at the server", [&] {
            table.MoveTo(layout.OwnTile(0) + QPoint(0, 10));
            table.Click(layout.OwnTile(0));
            return table.WaitFor("the discard", [&] { return table.CountRequests(kRichDiscard) > nTurn; },
                                 std::chrono::seconds(5));
        }));
    }
    ASSERT_TRUE(table.WaitFor("the draw of the winning tile", [&] { return table.CountRequests(kRichDraw) >= 2; }));
    ASSERT_TRUE(table.WaitFor("胡 pressed and at the server", [&] {
        table.Click(layout.OperateButton(TableLayout::kHuPlace));
        return table.WaitFor("the hu", [&] { return table.CountRequests(kRichHu) > 0; }, std::chrono::seconds(5));
    }));
}
