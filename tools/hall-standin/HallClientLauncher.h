#pragma once
// Starting the client as the hall does: one argument, the quoted
// '|'-separated command line, and the hall link's path in MJ_HALL_SOCKET.
#include <cstdint>
#include <string>
#include <sys/types.h>

struct HallCommandFields {
    int32_t nGameId = 1234;
    std::string strServerHost = "127.0.0.1";
    int32_t nRoomId = 5;
    uint32_t dwHallWindow = 777;
    int32_t nHallField4 = 0;
    int32_t nUserId = 100001;
    int32_t nTableNo = 12;
    int32_t nChair = 0;
    int32_t nLookOn = 0;
    int32_t nHallParam9 = 0;
    std::string strTitle = "Table 12";  // GBK
    int32_t nPort = 31183;
    int32_t nOption1 = 0;
    int32_t nOption2 = 0;
    int32_t nHallField14 = 0;
};

// "\"f0|f1|...|f14\"".
std::string MakeHallCommandLine(const HallCommandFields &fields);

// The child's id, or -1 when it could not start.
pid_t StartClientProgram(const std::string &strProgram, const std::string &strCommandLine,
                         const std::string &strSocketPath);
