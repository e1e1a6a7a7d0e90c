// The hall's command line as the program receives it: the input split at
// NULs is argv (a NUL cannot be inside an argument), joined and parsed as
// start-up does. The kept host and title must fit their fields, and a line
// that is refused must leave the question to start the hall asked once.
#include "shell/testing/TestGameApp.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The hall writes some 20 short fields; longer lines only repeat fields.
constexpr size_t kMaxInputBytes = 4096;
// The host and title fields held 32 and 128 bytes with their NUL.
constexpr size_t kMaxServerHostBytes = 31;
constexpr size_t kMaxWindowTitleBytes = 127;

std::vector<std::string> SplitArguments(const uint8_t *data, size_t size)
{
    std::vector<std::string> args(1, "mjclient");
    std::string strArg;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] != 0) {
            strArg.push_back(static_cast<char>(data[i]));
            continue;
        }
        args.push_back(strArg);
        strArg.clear();
    }
    args.push_back(strArg);
    return args;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInputBytes)
        return 0;
    std::vector<std::string> args = SplitArguments(data, size);
    std::vector<const char *> argv;
    for (const std::string &arg : args)
        argv.push_back(arg.c_str());
    std::string strLine = CGameApp::JoinCommandLine(static_cast<int>(argv.size()), argv.data());
    CTestGameApp app;
    if (!app.ParseHallCommandLine(strLine)) {
        if (app.vecQuestions.size() != 1 || !app.vecStarts.empty())
            std::abort();
        return 0;
    }
    if (app.GetServerHost().size() > kMaxServerHostBytes || app.GetWindowTitle().size() > kMaxWindowTitleBytes)
        std::abort();
    if (!app.vecQuestions.empty() || (app.GetServerPort() == 0 && app.GetDefaultPort() != 0))
        std::abort();
    return 0;
}
