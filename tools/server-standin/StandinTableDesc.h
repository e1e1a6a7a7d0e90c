#pragma once
// The one table both stand-ins serve: who sits where, the client's chair,
// the stakes and times, and the seed that makes every hand replayable.
//
// The text form has one "key = value" per line; '#' starts a comment. Keys:
//   seed, room, table, client (the client's chair), banker (first hand),
//   silver, points, turn, claim (seconds), think (milliseconds a scripted
//   seat takes), deal (milliseconds before the first move), flowers (flower
//   faces put in the wall), lookon (0 refuses onlookers), claimclose
//   (milliseconds, nClaimCloseMs below),
//   seat0 .. seat3 = "<user id> <name>" (the name in UTF-8).
// Unknown keys and bad values are refused with the line's number.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct StandinSeatDesc {
    int32_t nUserId = 0;
    std::string strName;  // GBK
};

struct StandinTableDesc {
    uint32_t dwSeed = 1;
    int32_t nRoomId = 5;
    int32_t nTableNo = 12;
    int32_t nClientChair = 0;
    int32_t nFirstBanker = 0;
    int32_t nSilverStake = 100;
    int32_t nPointStake = 1;
    int32_t nTurnSeconds = 15;
    int32_t nClaimSeconds = 8;
    uint32_t dwThinkMs = 1000;
    uint32_t dwDealMs = 5000;
    // 0 to 8: that many of the last honour faces give way to flower faces.
    int32_t nFlowers = 0;
    bool bAllowLookOn = true;
    // -1: a claim window lasts the claim time. Otherwise a window on a
    // discard that the client's chair would draw after stays open until this
    // many milliseconds after the client's first draw request into it (the
    // draw of its time-out), which is refused: a server whose window closes
    // a moment after the client's clock ran out. Tests reproduce that race.
    int32_t nClaimCloseMs = -1;
    std::array<StandinSeatDesc, 4> seats;
};

// The table scripts/play uses when no file is given: the hall stand-in's
// user ids (the client's own at its chair) and wind names.
StandinTableDesc MakeDefaultTableDesc(int32_t nClientUserId = 100001, int32_t nClientChair = 0);

// False with the reason in strError; desc keeps the defaults of what the
// text leaves out.
bool ParseTableDesc(std::string_view text, StandinTableDesc &desc, std::string &strError);
bool LoadTableDesc(const std::string &strPath, StandinTableDesc &desc, std::string &strError);

// Reads a stand-in's text file whole; false with the reason in strError.
bool ReadStandinFile(const std::string &strPath, std::string &strText, std::string &strError);
