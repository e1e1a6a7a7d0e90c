#pragma once
// The records and message numbers the program and the hall client exchange,
// in the hall's layouts: little-endian 32-bit words and zero-padded GBK texts
// at fixed offsets. Header only and free of Qt, so the stand-in hall builds
// its payloads from the same definitions.
#include <array>
#include <cstddef>
#include <cstdint>

constexpr uint32_t kHallWmUser = 0x0400;
constexpr uint32_t WM_HALL_GAMEWINDOW = kHallWmUser + 36101;
constexpr uint32_t WM_HALL_NOTIFY = kHallWmUser + 36103;
constexpr uint32_t WM_HALL_SHOWUSER = kHallWmUser + 36104;
constexpr uint32_t WM_HALL_SIGNREQUEST = kHallWmUser + 36108;

// dwData of the hall's WM_COPYDATA payloads.
enum HallCopyDataType : uint32_t {
    kHallTableSnapshot = 1,
    kHallLookerEnter = 4,
    kHallPlayerLeft = 6,
    kHallUserDetails = 7,
    kHallCommand13 = 13,
    kHallSignAnswer = 14,
};
// dwData of the program's report.
constexpr uint32_t kHallReportNormal = 2;
constexpr uint32_t kHallReportDisconnected = 5;

// Every message the program sends to the hall waits at most this long.
constexpr uint32_t kHallSendTimeoutMs = 5000;
constexpr uint32_t kHallSignTimeoutMs = 6000;
constexpr int kDefaultGamePort = 31183;

// The key of the hall's WM_COPYDATA payloads (AES-128, ECB, no IV).
inline constexpr std::array<uint8_t, 16> kHallPayloadKey = { 0x9f, 0x3a, 0x62, 0xd1, 0xc0, 0x7e, 0x5b, 0x48,
                                                             0xa2, 0xd6, 0xe1, 0x3f, 0x80, 0xb7, 0xc5, 0x94 };

constexpr size_t kSeatRecordCount = 8;
constexpr size_t kLookerRecordCount = 64;
constexpr size_t kLevelTitleListBytes = 360;

struct UserRecord {
    int32_t nUserId;  // 0 marks a free record
    int32_t nServerWord1;
    int32_t nServerWord2;
    uint8_t reserved12[8];
    char szName[32];
    char szNickName[16];
    int32_t nServerWord5;
    int32_t nPortraitId;
    int32_t nServerWord8;
    int32_t nSilver;
    int32_t nLevelId;
    char szLevelTitle[16];
    int32_t nScore;
    int32_t nExperience;  // online minutes
    int32_t nDisconnects;
    int32_t nNetSpeed;
    int32_t nWins;
    int32_t nLosses;
    int32_t nDraws;
    int32_t nServerWord28;
    int32_t nOnlineSeconds;
    int32_t nServerWord3;
    int32_t nChair;  // an onlooker's: the chair he watches
    int32_t nLookOn;
    uint8_t reserved152[8];
    int32_t nFriend;
    int32_t nUnwelcome;
    int32_t nKnown;
    uint8_t reserved172[20];
    char szWatchedName[32];
    uint8_t reserved224[96];
};
static_assert(sizeof(UserRecord) == 320);
static_assert(offsetof(UserRecord, szName) == 20 && offsetof(UserRecord, nPortraitId) == 72);
static_assert(offsetof(UserRecord, szLevelTitle) == 88 && offsetof(UserRecord, nOnlineSeconds) == 136);
static_assert(offsetof(UserRecord, nChair) == 144 && offsetof(UserRecord, nFriend) == 160);
static_assert(offsetof(UserRecord, szWatchedName) == 192);

// The game server's user record inside table messages.
struct WireUserRecord {
    int32_t nUserId;
    int32_t nServerWord1;
    int32_t nServerWord2;
    int32_t nServerWord3;
    int32_t nChair;
    int32_t nServerWord5;
    int32_t nPortraitId;
    int32_t nNetSpeed;
    int32_t nServerWord8;
    char szName[32];
    char szNickName[16];
    int32_t nSilver;
    int32_t nLevelId;
    int32_t nScore;
    int32_t nDisconnects;
    int32_t nWins;
    int32_t nLosses;
    int32_t nDraws;
    int32_t nServerWord28;
    int32_t nOnlineSeconds;
    int32_t reserved30[4];
};
static_assert(sizeof(WireUserRecord) == 136);
static_assert(offsetof(WireUserRecord, szName) == 36 && offsetof(WireUserRecord, nSilver) == 84);
static_assert(offsetof(WireUserRecord, nOnlineSeconds) == 116);

struct RoomInfo {
    int32_t nWord0;
    int32_t nWord1;
    int32_t nWord2;
    int32_t nNoticeFileNo;  // word 3
    int32_t nOption1;       // word 4: 0x4000 leaving refused, 0x4 list column order
    char szRoomName[64];
    char szAdvertRoot[64];
    char szNoticeServer[64];
    char szAreaName[68];
    int32_t nNoticePeriod;  // word 70, seconds
    int32_t nWord71;
    int32_t nWord72;
    int32_t nOption2;  // word 73: 0x40 ask before leaving, 0x2 plain exit box
    int32_t nWord74;
    int32_t nWord75;
    int32_t nWord76;  // copied into the enter request
    int32_t nWord77;  // hall field 14
    int32_t nWord78;
    int32_t nWord79;
    int32_t nHasLevelTitles;  // word 80
    int32_t reserved81[30];
};
static_assert(sizeof(RoomInfo) == 444);
static_assert(offsetof(RoomInfo, szAreaName) == 212 && offsetof(RoomInfo, nNoticePeriod) == 280);
static_assert(offsetof(RoomInfo, nOption2) == 292 && offsetof(RoomInfo, nHasLevelTitles) == 320);

struct TableInfo {
    int32_t nTableNo;
    int32_t nWord1;
    int32_t nSeatedCount;
    int32_t nLookerCount;
    int32_t reserved4[40];
};
static_assert(sizeof(TableInfo) == 176);

struct HallReport {
    int32_t nMainWindow;
    int32_t nUserId;
    int32_t nTableNo;
    int32_t nChair;
    int32_t nRequiredMajor;
    int32_t nLookOn;
    int32_t nDisconnectedInGame;
    int32_t nGameId;
    int32_t nRequiredMinor;
    int32_t reserved9[38];
};
static_assert(sizeof(HallReport) == 188);

// The hall's answer to a signature request (type 14). The last word carries
// back the request number the program posted.
struct HallSignAnswer {
    int32_t nUserId;
    int32_t reserved4;
    char szSign[256];
    int32_t reserved264;
    uint32_t dwRequestNo;
    int32_t reserved272[2];
};
static_assert(sizeof(HallSignAnswer) == 280);
static_assert(offsetof(HallSignAnswer, dwRequestNo) == 268);

// A player left the table (type 6).
struct HallPlayerLeft {
    int32_t nHallWindow;
    int32_t nUserId;
    int32_t nTableNo;
    int32_t nChair;
};
static_assert(sizeof(HallPlayerLeft) == 16);

constexpr size_t kTableSnapshotHeadBytes = sizeof(RoomInfo) + sizeof(TableInfo);
