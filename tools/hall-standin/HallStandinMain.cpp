// hall-standin: plays the hall's part for one client on this machine.
//
//   hall-standin --client PATH [--root DIR] [--user ID] [--chair N]
//                [--table N] [--server-host HOST] [--server-port PORT]
//                [--game ID] [--sign TEXT] [--table-file FILE] [--no-start]
//                [--scenario FILE] [--signals DIR] [--advert-page long]
//
// --table-file reads the table description the game server stand-in reads
// (seats, the client's chair, room and table), so both agree on who sits
// where; it overrides --user, --chair and --table. --scenario reads the
// scenario file the game server stand-in reads: its empty chairs stay free in
// the table snapshot, and its onlookers arrive as it says ("on NAME" waits
// for a file NAME in the --signals folder). Every message the program sends
// the hall is written to standard output.
//
// It serves the stand-ins' advert page on 127.0.0.1 (the room's advert root,
// whose address and port the hall's advert host list holds), writes the
// hall's files under the root (and qarn.ini into $MJ_SYSTEM_DIR
// or the default system directory), listens on the hall link, starts the
// client with the hall's command line, answers it (snapshot, details,
// signature) and ends when the client goes away. --advert-page long serves
// the long page (256 KiB of tables and lists) as the advert instead.
#include "platform/GbkText.h"
#include "platform/ProgramPaths.h"
#include "platform/qt/HallLink.h"
#include "tools/hall-standin/CAdvertPageServer.h"
#include "tools/hall-standin/CHallScenarioRunner.h"
#include "tools/hall-standin/CHallStandin.h"
#include "tools/hall-standin/HallClientLauncher.h"
#include "tools/hall-standin/HallPayloadBuilder.h"
#include "tools/hall-standin/HallStandinFiles.h"
#include "tools/hall-standin/HallStandinSnapshot.h"
#include "tools/hall-standin/StandinAdvertPage.h"
#include "tools/server-standin/StandinTableDesc.h"

#include <QCoreApplication>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

namespace {

constexpr auto kForever = std::chrono::hours(24 * 365);

struct Options {
    std::string strClient;
    std::string strRoot;
    std::string strSign = "standin-signature";
    bool bStartClient = true;
    HallCommandFields fields;
    StandinTableDesc table;
    StandinScenario scenario;
    std::string strSignals;
    StandinAdvertPage::Kind eAdvertPage = StandinAdvertPage::Kind::Ordinary;
};

bool ParseOptions(int argc, char **argv, Options &options)
{
    std::map<std::string, std::string> values;
    for (int i = 1; i < argc; ++i) {
        std::string strArg = argv[i];
        if (strArg == "--no-start") {
            options.bStartClient = false;
            continue;
        }
        if (strArg.rfind("--", 0) != 0 || i + 1 >= argc)
            return false;
        values[strArg.substr(2)] = argv[++i];
    }
    auto number = [&](const char *pKey, int32_t &nOut) {
        if (values.count(pKey) != 0)
            nOut = std::atoi(values[pKey].c_str());
    };
    options.strClient = values["client"];
    options.strRoot = values.count("root") != 0 ? values["root"] : std::string();
    if (values.count("sign") != 0)
        options.strSign = values["sign"];
    if (values.count("server-host") != 0)
        options.fields.strServerHost = values["server-host"];
    number("user", options.fields.nUserId);
    number("chair", options.fields.nChair);
    number("table", options.fields.nTableNo);
    options.table = MakeDefaultTableDesc(options.fields.nUserId, options.fields.nChair);
    options.table.nRoomId = options.fields.nRoomId;
    options.table.nTableNo = options.fields.nTableNo;
    // The file gives the seats, the client's chair, room and table.
    if (values.count("table-file") != 0) {
        std::string strError;
        if (!LoadTableDesc(values["table-file"], options.table, strError)) {
            std::fprintf(stderr, "hall-standin: %s\n", strError.c_str());
            return false;
        }
        options.fields.nChair = options.table.nClientChair;
        options.fields.nUserId = options.table.seats[size_t(options.table.nClientChair)].nUserId;
        options.fields.nRoomId = options.table.nRoomId;
        options.fields.nTableNo = options.table.nTableNo;
    }
    if (values.count("scenario") != 0) {
        std::string strError;
        if (!LoadScenario(values["scenario"], options.scenario, strError)) {
            std::fprintf(stderr, "hall-standin: %s\n", strError.c_str());
            return false;
        }
    }
    options.strSignals = values["signals"];
    if (values.count("advert-page") != 0) {
        if (values["advert-page"] != "long")
            return false;
        options.eAdvertPage = StandinAdvertPage::Kind::Long;
    }
    number("server-port", options.fields.nPort);
    number("game", options.fields.nGameId);
    return !options.bStartClient || !options.strClient.empty();
}

}  // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: hall-standin --client PATH [--root DIR] [--user ID] [--chair N] [--table N]"
                             " [--server-host HOST] [--server-port PORT] [--game ID] [--sign TEXT] [--table-file FILE]"
                             " [--no-start] [--scenario FILE] [--signals DIR] [--advert-page long]\n");
        return 2;
    }
    if (options.strRoot.empty())
        options.strRoot = (std::filesystem::temp_directory_path() / "mjhall").string();
    if (options.strRoot.back() != '/')
        options.strRoot += '/';
    // The advert server's thread runs Qt's event loop; this thread only waits.
    QCoreApplication application(argc, argv);
    CAdvertPageServer advert;
    StandinAdvertPage::AddTo(advert, options.fields.nGameId, options.eAdvertPage);
    if (!advert.Start()) {
        std::fprintf(stderr, "hall-standin: cannot serve the advert page on 127.0.0.1\n");
        return 1;
    }
    const std::string strAdvertRoot = StandinAdvertPage::GetRoot(advert.GetPort());
    HallFiles files;
    files.strSystemDir = platform::GetSystemDir();
    files.strHallRoot = options.strRoot;
    files.nUserId = options.fields.nUserId;
    files.portraitIds = { 0, 1, 2, 3, 4, 5, 6, 7 };
    // The advert server's address with its port, which the pane's filter
    // compares with the address it is asked to open.
    files.advertHosts.push_back("127.0.0.1:" + std::to_string(advert.GetPort()));
    if (!WriteHallFiles(files)) {
        std::fprintf(stderr, "hall-standin: cannot write the hall's files under %s\n", options.strRoot.c_str());
        return 1;
    }
    std::string strSocket = platform::HallLink::GetSocketPath(options.fields.dwHallWindow);
    CHallStandin hall(options.fields.dwHallWindow);
    hall.SetSnapshot(BuildStandinSnapshot(options.fields, options.table, options.scenario, strAdvertRoot));
    hall.SetSign(options.fields.nUserId, options.strSign);
    if (!hall.Start(strSocket)) {
        std::fprintf(stderr, "hall-standin: cannot listen on %s\n", strSocket.c_str());
        return 1;
    }
    std::string strLine = MakeHallCommandLine(options.fields);
    std::printf("hall-standin: listening on %s\nhall-standin: command line %s\nhall-standin: advert root %s\n",
                strSocket.c_str(), strLine.c_str(), strAdvertRoot.c_str());
    std::fflush(stdout);
    CHallScenarioRunner runner(hall, options.scenario, options.strSignals);
    runner.Start();
    if (!options.bStartClient) {
        hall.WaitForClient(kForever);
        hall.WaitForClientGone(kForever);
        return 0;
    }
    pid_t pid = StartClientProgram(options.strClient, strLine, strSocket);
    if (pid < 0) {
        std::fprintf(stderr, "hall-standin: cannot start %s\n", options.strClient.c_str());
        return 1;
    }
    int nStatus = 0;
    waitpid(pid, &nStatus, 0);
    runner.Stop();
    if (WIFEXITED(nStatus))
        std::printf("hall-standin: the client ended with status %d\n", WEXITSTATUS(nStatus));
    else
        std::printf("hall-standin: the client ended by signal %d\n", WIFSIGNALED(nStatus) ? WTERMSIG(nStatus) : 0);
    std::fflush(stdout);
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 1;
}
