#pragma once
// A scenario for one run of the stand-ins: the first hand's deal, chairs the
// hall leaves free, and what the other side of the table does and when. Both
// stand-ins read the same file; each runs the events that are its own.
//
// One item a line; '#' starts a comment. Setup lines:
//   empty CHAIR             the hall's table has nobody at that chair
//   hand CHAIR TILES        the first hand's tiles of that chair (the
//                           banker's first tile is its drawn one)
//   front TILES, tail TILES the wall's next draws from the front and the tail
//   break N, draws N        where the wall breaks; how many tiles it gives
//                           after the deal
// TILES are written as StandinDealText reads them. Event lines are WHEN
// ACTION, with WHEN one of
//   at MS                   MS milliseconds after the client's enter request
//                           (server) or its window's registration (hall)
//   on NAME                 once a file NAME appears in the signal folder
//   after CODE              once the client's first request of that code has
//                           been answered (server)
// and ACTION one of
//   sit CHAIR USERID NAME   a player sits down (server, push 211011)
//   leave CHAIR             the player there leaves (server, push 211010)
//   reseat ID ID ID ID      the table is seated anew, chairs 0 to 3 (server,
//                           push 211028); each ID is one the table knows
//   chat CHAIR TEXT         the player there says TEXT (server, push 201210)
//   notice TEXT             a notice to the table, which the client shows in
//                           a timed box (server, push 211138)
//   onlooker USERID CHAIR NAME  an onlooker comes to watch CHAIR (hall, type 4)
// Names and texts are UTF-8 in the file. Anything else is refused with the
// line's number.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/server-standin/CStandinGame.h"

enum class ScenarioWhen { At, On, After };
enum class ScenarioAction { Sit, Leave, Reseat, Chat, Notice, Onlooker };

struct StandinScenarioEvent {
    int nLine = 0;
    ScenarioWhen eWhen = ScenarioWhen::At;
    uint32_t dwMs = 0;
    std::string strSignal;
    uint32_t dwCode = 0;
    ScenarioAction eAction = ScenarioAction::Sit;
    int32_t nChair = 0;
    int32_t nUserId = 0;
    std::string strText;  // the name or the chat text, GBK
    std::array<int32_t, 4> seating{};
};

struct StandinScenario {
    bool bHasDeal = false;
    StandinDealPlan deal;
    std::array<bool, 4> emptyChairs{};
    std::vector<StandinScenarioEvent> events;
};

bool IsHallAction(ScenarioAction eAction);

// False with the reason in strError; scenario is left as it was then.
bool ParseScenario(std::string_view text, StandinScenario &scenario, std::string &strError);
bool LoadScenario(const std::string &strPath, StandinScenario &scenario, std::string &strError);
