#include "AcceptanceTable.h"

#include "ScreenPicture.h"
#include "TableLayout.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <utility>

namespace fs = std::filesystem;

namespace {

// The pause between two checks in WaitFor; the time a check itself takes comes on top.
constexpr auto kPollPeriod = std::chrono::milliseconds(100);

// A file that cannot be opened reads as an empty string, so a log that does not exist yet just
// holds no match for whoever polls it.
std::string ReadWhole(const std::string &strPath)
{
    std::ifstream file(strPath, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A variable that is set but empty counts as unset and gives the default.
std::string EnvOr(const char *pName, const std::string &strDefault)
{
    const char *pValue = std::getenv(pName);
    return pValue != nullptr && *pValue != '\0' ? std::string(pValue) : strDefault;
}

// Two digits make a byte: "0a1f" gives 10 and 31. An odd digit at the end is dropped, and a pair
// that does not start with a hex digit makes std::stoi throw.
std::vector<uint8_t> FromHex(const std::string &strHex)
{
    std::vector<uint8_t> bytes;
    for (size_t n = 0; n + 1 < strHex.size(); n += 2)
        bytes.push_back(uint8_t(std::stoi(strHex.substr(n, 2), nullptr, 16)));
    return bytes;
}

}  // namespace

// Only differences between two calls mean anything. The steady clock does not jump when the system
// time is set, so time limits built on it hold.
int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// No guess at a display: another run's windows may be on ":0", and a test
// that clicked into them would judge the wrong program.
AcceptanceTable::AcceptanceTable(std::string strName, std::string strDisplay)
    : m_strName(std::move(strName)),
      m_strDisplay(strDisplay.empty() ? EnvOr("DISPLAY", "") : std::move(strDisplay)),
      m_screen(m_strDisplay)
{
    // mkdtemp writes the folder's final name over the X's, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/mj-acceptance-XXXXXX";
    m_strWork = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
    m_strSignals = m_strWork + "/signals";
    fs::create_directories(m_strSignals);
    // Without MJ_ARTIFACT_DIR the pictures and copied logs lie inside the work folder and are
    // removed with it when the table ends.
    m_strArtifacts = EnvOr("MJ_ARTIFACT_DIR", m_strWork) + "/acceptance/" + m_strName;
    fs::create_directories(m_strArtifacts);
}

// The order matters: the programs stop first so that their logs are finished, and the last picture
// is written and the logs copied before the work folder goes. The file calls report through an
// error code instead of throwing, so a log missing because Start failed early does no harm here.
AcceptanceTable::~AcceptanceTable()
{
    Stop();
    WritePendingPicture();
    // The logs stay with the pictures for whoever looks into a failure.
    std::error_code error;
    for (const char *pLog : {"server.log", "hall.log"})
        fs::copy_file(m_strWork + "/" + pLog, m_strArtifacts + "/" + pLog, fs::copy_options::overwrite_existing, error);
    fs::remove_all(m_strWork, error);
}

std::string AcceptanceTable::ClientPath()
{
    const std::string strPrefix = EnvOr("MJ_ACCEPTANCE_PREFIX", "");
    if (strPrefix.empty())
        return std::string(MJ_BUILD_DIR) + "/mjclient";
    // cmake --install lays the program folder out under lib/mjclient/.
    for (const char *pPlace : {"/lib/mjclient/mjclient", "/bin/mjclient"})
        if (fs::exists(strPrefix + pPlace))
            return strPrefix + pPlace;
    // The last place is returned without a look whether a client is there; a wrong prefix shows
    // only when the hall tries to start it.
    return strPrefix + "/mjclient";
}

std::string AcceptanceTable::ProgramDir()
{
    // Derived from ClientPath, so the skins a test compares with belong to the same client that
    // runs.
    return fs::path(ClientPath()).parent_path().string();
}

// Both the hall and each xdotool call get this, so a table given a display of its own is driven
// there, whatever DISPLAY the test process has.
EnvList AcceptanceTable::DisplayEnv() const
{
    return {{"DISPLAY", m_strDisplay}, {"QT_QPA_PLATFORM", "xcb"}};
}

// The stream is a temporary that closes at the end of its statement, so the file is complete
// before its path reaches a program.
std::string AcceptanceTable::WriteFile(const std::string &strName, const std::string &strText) const
{
    const std::string strPath = m_strWork + "/" + strName;
    std::ofstream(strPath, std::ios::binary) << strText;
    return strPath;
}

// True means only that the hall was launched; whether a table appears is for WaitForTable to find
// out. The server must come first, since the hall's command line needs its port.
bool AcceptanceTable::Start(const TableSetup &setup)
{
    if (m_strDisplay.empty()) {
        std::fprintf(stderr, "no display: the acceptance suite runs under the test display fixture\n");
        return false;
    }
    const std::string strBuild = MJ_BUILD_DIR;
    std::vector<std::string> server = {strBuild + "/tools/server-standin/server-standin"};
    std::vector<std::string> hall = {strBuild + "/tools/hall-standin/hall-standin", "--client", ClientPath(),
                                     "--root", m_strWork + "/hall"};
    if (!setup.strTable.empty()) {
        const std::string strTable = WriteFile("table.txt", setup.strTable);
        server.insert(server.end(), {"--table", strTable});
        hall.insert(hall.end(), {"--table-file", strTable});
    }
    if (!setup.strScenario.empty()) {
        const std::string strScenario = WriteFile("scenario.txt", setup.strScenario);
        server.insert(server.end(), {"--scenario", strScenario, "--signals", m_strSignals});
        hall.insert(hall.end(), {"--scenario", strScenario, "--signals", m_strSignals});
    }
    if (setup.bLongAdvertPage)
        hall.insert(hall.end(), {"--advert-page", "long"});
    if (!m_server.Start(server, {}, m_strWork + "/server.log"))
        return false;
    // A server that has ended also ends the wait, which saves sitting out the 30 seconds; the
    // second IsRunning then tells that case from a server that listens.
    if (!WaitFor("the server stand-in to listen",
                 [&] { return ServerLog().find("listening on") != std::string::npos || !m_server.IsRunning(); },
                 std::chrono::seconds(30)) ||
        !m_server.IsRunning()) {
        std::printf("%s", ServerLog().c_str());
        return false;
    }
    const std::string strLog = ServerLog();
    m_nPort = std::atoi(strLog.c_str() + strLog.find("127.0.0.1:") + 10);
    hall.insert(hall.end(), {"--server-port", std::to_string(m_nPort)});

    // As scripts/play runs the client: the real window, no sound device.
    EnvList env = DisplayEnv();
    // The system folder and the hall's socket go under the work folder, so tables with work
    // folders of their own do not meet in them.
    env.insert(env.end(), {{"QT_QPA_PLATFORM", "xcb"},
                           {"SDL_AUDIODRIVER", "dummy"},
                           {"MJ_SYSTEM_DIR", m_strWork + "/system"},
                           {"MJ_HALL_SOCKET", m_strWork + "/hall.sock"}});
    env.insert(env.end(), setup.env.begin(), setup.env.end());
    return m_hall.Start(hall, env, m_strWork + "/hall.log");
}

// The hall and its client go before the server they talk to. The destructor calls this again after
// a test has done so, so a second stop must stay harmless.
void AcceptanceTable::Stop()
{
    m_hall.Stop();
    m_server.Stop();
}

// fn runs at least once, even with a limit of zero. The limit is looked at only between calls, so
// a slow fn can overrun it.
bool AcceptanceTable::WaitFor(const std::string &strWhat, const std::function<bool()> &fn, std::chrono::seconds limit)
{
    const int64_t nStart = NowMs();
    const int64_t nEnd = nStart + std::chrono::duration_cast<std::chrono::milliseconds>(limit).count();
    bool bHeld = fn();
    while (!bHeld && NowMs() < nEnd) {
        std::this_thread::sleep_for(kPollPeriod);
        bHeld = fn();
    }
    const int64_t nTook = NowMs() - nStart;
    // Whole seconds and one digit, cut off and not rounded: 2345 ms prints as 2.3 s.
    std::printf("[%s] %s %s after %lld.%01lld s\n", m_strName.c_str(), bHeld ? "saw" : "did not see", strWhat.c_str(),
                static_cast<long long>(nTook / 1000), static_cast<long long>(nTook % 1000 / 100));
    std::fflush(stdout);
    return bHeld;
}

// Two waits in a row, each with the default limit. The first tells a client that never reached the
// server from one that did but drew no table.
bool AcceptanceTable::WaitForTable()
{
    if (!WaitFor("the enter request at the server", [&] { return CountRequests(200110) > 0; }))
        return false;
    const std::string strStart = ProgramDir() + "/skins/Common/start.bmp";
    return WaitFor("the table with its start button", [&] {
        const QRect window = TableWindow();
        if (window.isEmpty())
            return false;
        // The frame's own caption bar, when it draws one, is this high.
        for (int nCaption : {0, kCaptionBarHeight}) {
            // PaneArea reads this member, so it has to be set before each look. The height that
            // matched stays behind for later calls.
            m_nCaption = nCaption;
            if (Shows(strStart, TableLayout(PaneArea()).StartButton()))
                return true;
        }
        return false;
    });
}

bool AcceptanceTable::WaitForSettledTable()
{
    // Two pictures this far apart that agree: whatever the server pushed
    // before its log line has been drawn.
    constexpr auto kStillFor = std::chrono::seconds(1);
    if (!WaitFor("the scripted seats ready at the server",
                 [&] { return ServerLog().find("scripted seats ready") != std::string::npos; }))
        return false;
    // Worked out once, so the window must not move or change size while this waits. Window places
    // and grabs both use screen coordinates, so the rectangle fits the picture as it is.
    const QRect pane = TableLayout(PaneArea()).TablePane();
    QImage last = Grab("settling");
    return WaitFor("the table at rest", [&] {
        std::this_thread::sleep_for(kStillFor);
        QImage now = Grab("settling");
        // Two pictures that failed to be read would compare equal, so a null one must not count as
        // rest.
        const bool bStill = !now.isNull() && !last.isNull() && now.copy(pane) == last.copy(pane);
        last = std::move(now);
        return bStill;
    });
}

// On failure the table is destroyed on return, which ends its programs and saves its last picture
// and logs.
std::unique_ptr<AcceptanceTable> StartSettledTable(const std::string &strDisplay, std::string strName,
                                                   const TableSetup &setup)
{
    auto pTable = std::make_unique<AcceptanceTable>(std::move(strName), strDisplay);
    if (!pTable->Start(setup) || !pTable->WaitForTable() || !pTable->WaitForSettledTable())
        return nullptr;
    return pTable;
}

// With own chair 0, chairs 0, 1, 2 and 3 give seats 3, 0, 1 and 2; chair 0 seen from chair 3 gives
// (0 - 3 + 7) % 4 = 0. For chairs 0 to 3 the sum lies between 4 and 10, so the remainder is not
// negative.
int AcceptanceTable::SeatOfChair(int nChair, int nOwnChair)
{
    // Chairs play in falling order (chair c, then c - 1): the chair after
    // the own one in number plays just before it.
    return (nChair - nOwnChair + 4 + 3) % 4;
}

std::string AcceptanceTable::ServerLog() const
{
    return ReadWhole(m_strWork + "/server.log");
}

std::string AcceptanceTable::HallLog() const
{
    return ReadWhole(m_strWork + "/hall.log");
}

// Only lines that begin with the prefix count. The word after the number keeps a code from
// matching a longer one that starts with the same digits.
std::vector<std::vector<uint8_t>> AcceptanceTable::Requests(uint32_t dwCode) const
{
    std::vector<std::vector<uint8_t>> bodies;
    std::istringstream log(ServerLog());
    const std::string strPrefix = "server-standin: request " + std::to_string(dwCode) + " body ";
    for (std::string strLine; std::getline(log, strLine);)
        if (strLine.rfind(strPrefix, 0) == 0)
            bodies.push_back(FromHex(strLine.substr(strPrefix.size())));
    return bodies;
}

// The space after the number does the same work as in Requests: message 12 does not count message
// 123.
size_t AcceptanceTable::CountHallMessages(uint32_t dwMessage) const
{
    size_t n = 0;
    std::istringstream log(HallLog());
    const std::string strPrefix = "hall-standin: message " + std::to_string(dwMessage) + " ";
    for (std::string strLine; std::getline(log, strLine);)
        n += strLine.rfind(strPrefix, 0) == 0 ? 1 : 0;
    return n;
}

void AcceptanceTable::Signal(const std::string &strName)
{
    std::ofstream(m_strSignals + "/" + strName) << "\n";
}

std::vector<QRect> AcceptanceTable::ClientWindows() const
{
    std::vector<QRect> windows;
    for (const auto &[strId, window] : ListClientWindows())
        windows.push_back(window);
    return windows;
}

// Picks the largest window as TableWindow does, but keeps its id for xdotool. True means the
// request was sent; the client may still be drawing at the old size, so poll before judging.
bool AcceptanceTable::ResizeTableWindow(QSize size)
{
    std::string strBest;
    QRect best;
    for (const auto &[strId, window] : ListClientWindows())
        if (window.width() * window.height() > best.width() * best.height()) {
            best = window;
            strBest = strId;
        }
    return !strBest.empty() && RunTool({"/usr/bin/xdotool", "windowsize", strBest, std::to_string(size.width()),
                                        std::to_string(size.height())},
                                       DisplayEnv()) == 0;
}

// Asks for the ids first, then for each window's place. No windows, or a search that fails, gives
// an empty list.
std::vector<std::pair<std::string, QRect>> AcceptanceTable::ListClientWindows() const
{
    std::string strIds;
    RunTool({"/usr/bin/xdotool", "search", "--onlyvisible", "--class", "mjclient"}, DisplayEnv(), &strIds);
    std::vector<std::pair<std::string, QRect>> windows;
    std::istringstream ids(strIds);
    for (std::string strId; ids >> strId;) {
        if (strId.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string strGeometry;
        // A window may go between the search and this question.
        if (RunTool({"/usr/bin/xdotool", "getwindowgeometry", "--shell", strId}, DisplayEnv(), &strGeometry) != 0)
            continue;
        // The answer comes as lines such as WIDTH=1024. A name that is missing reads as 0 below,
        // so a window without a size comes out empty and is left out.
        std::map<std::string, int> values;
        std::istringstream lines(strGeometry);
        for (std::string strLine; std::getline(lines, strLine);) {
            const size_t nEq = strLine.find('=');
            if (nEq != std::string::npos)
                values[strLine.substr(0, nEq)] = std::atoi(strLine.c_str() + nEq + 1);
        }
        const QRect window(values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]);
        if (!window.isEmpty())
            windows.emplace_back(strId, window);
    }
    return windows;
}

// Gives an empty rectangle while the client has no window; of two equally large ones the first
// listed wins.
QRect AcceptanceTable::TableWindow() const
{
    QRect best;
    for (const QRect &window : ClientWindows())
        if (window.width() * window.height() > best.width() * best.height())
            best = window;
    return best;
}

// Windows are told apart by place and size alone, so one that moved or was resized counts as new.
// Take the list of windows before the action that opens the new one.
std::optional<QRect> AcceptanceTable::WaitForNewWindow(const std::string &strWhat, const std::vector<QRect> &before)
{
    std::optional<QRect> found;
    WaitFor(strWhat, [&] {
        for (const QRect &window : ClientWindows())
            if (std::find(before.begin(), before.end(), window) == before.end()) {
                found = window;
                return true;
            }
        return false;
    });
    return found;
}

// With a caption of 24, a window of 1024x768 at 0,0 gives an area at 0,24 of 1024x744.
QRect AcceptanceTable::PaneArea() const
{
    return TableWindow().adjusted(0, m_nCaption, 0, 0);
}

QSize AcceptanceTable::ScreenSize() const
{
    std::string strOut;
    RunTool({"/usr/bin/xdotool", "getdisplaygeometry"}, DisplayEnv(), &strOut);
    int w = 0, h = 0;
    std::istringstream(strOut) >> w >> h;
    return QSize(w, h);
}

void AcceptanceTable::MoveTo(QPoint at)
{
    // --sync waits for the pointer to move, which it never does when it is
    // there already: xdotool then gives up only after its own long time-out.
    std::vector<std::string> argv = {"/usr/bin/xdotool", "mousemove", "--sync", std::to_string(at.x()),
                                     std::to_string(at.y())};
    // The erased element is --sync. Before the first move m_lastPointer is empty and equals no
    // point, so that move waits. This holds only while nothing but MoveTo moves the pointer.
    if (m_lastPointer == at)
        argv.erase(argv.begin() + 2);
    RunTool(argv, DisplayEnv());
    m_lastPointer = at;
}

// xdotool clicks wherever the pointer is, so the move comes first. Buttons are numbered as X does:
// 1 left, 2 middle, 3 right.
void AcceptanceTable::Click(QPoint at, int nButton)
{
    MoveTo(at);
    RunTool({"/usr/bin/xdotool", "click", std::to_string(nButton)}, DisplayEnv());
}

// From 100,100 to 200,300 the pointer passes 150,200. The button stays down across the separate
// xdotool runs until mouseup.
void AcceptanceTable::Drag(QPoint from, QPoint to)
{
    MoveTo(from);
    RunTool({"/usr/bin/xdotool", "mousedown", "1"}, DisplayEnv());
    // Through a point between, so that the press is seen as a drag.
    MoveTo((from + to) / 2);
    MoveTo(to);
    RunTool({"/usr/bin/xdotool", "mouseup", "1"}, DisplayEnv());
}

// The text goes as one argument, so it names one key or one chord such as ctrl+a. The key goes to
// whichever window has the focus.
void AcceptanceTable::Key(const std::string &strKeys)
{
    RunTool({"/usr/bin/xdotool", "key", "--delay", "50", strKeys}, DisplayEnv());
}

void AcceptanceTable::Type(const std::string &strText)
{
    RunTool({"/usr/bin/xdotool", "type", "--delay", "50", strText}, DisplayEnv());
}

// The older picture must be written before its name is replaced. Coming back to a name after
// another one overwrites its file with the newer picture.
QImage AcceptanceTable::Grab(const std::string &strName)
{
    if (strName != m_strPendingName)
        WritePendingPicture();
    m_strPendingName = strName;
    m_pending = m_screen.Read();
    return m_pending;
}

// An empty name means nothing is waiting; clearing it makes a second call do nothing.
void AcceptanceTable::WritePendingPicture()
{
    if (m_strPendingName.empty())
        return;
    // zlib's fastest level: the pictures are for whoever looks into a failure.
    constexpr int kFastPngQuality = 80;
    m_pending.save(QString::fromStdString(m_strArtifacts + "/" + m_strPendingName + ".png"), "PNG", kFastPngQuality);
    m_strPendingName.clear();
    m_pending = QImage();
}

bool AcceptanceTable::Shows(const std::string &strImage, QPoint at)
{
    // The table draws a control shaded and may place its centre a pixel off
    // by rounding: the brightness must correlate, within a little slack.
    constexpr int kSlack = 2;
    constexpr double kMatchCorrelation = 0.9;
    auto [it, bNew] = m_pictures.try_emplace(strImage);
    if (bNew)
        it->second = QImage(QString::fromStdString(strImage));
    const QImage &image = it->second;
    // An image of 60x30 centred at 500,400 gives a rectangle at 468,383 of 64x34, in which the
    // image's corner has 5 by 5 places to lie.
    const QRect around(at.x() - image.width() / 2 - kSlack, at.y() - image.height() / 2 - kSlack,
                       image.width() + 2 * kSlack, image.height() + 2 * kSlack);
    const QImage part = m_screen.Read(around);
    // Within the part those places start at 0,0; in the whole screen read below they start at the
    // rectangle's own corner.
    if (part.size() == around.size())
        return FindPicture(part, image, QRect(0, 0, 2 * kSlack + 1, 2 * kSlack + 1), kMatchCorrelation).has_value();
    // Partly off the screen: the places that are on it.
    return FindPicture(m_screen.Read(), image, QRect(around.topLeft(), QSize(2 * kSlack + 1, 2 * kSlack + 1)),
                       kMatchCorrelation)
        .has_value();
}

// Looks through /proc for a direct child of the hall with the client's name. A process that ends
// during the search reads as an empty stat and is passed over.
pid_t AcceptanceTable::ClientPid() const
{
    const pid_t hall = m_hall.GetPid();
    if (hall <= 0)
        return -1;
    std::error_code error;
    for (const fs::directory_entry &entry : fs::directory_iterator("/proc", error)) {
        const std::string strName = entry.path().filename().string();
        if (strName.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // "pid (comm) state ppid ...": the name may hold spaces, not ')'.
        const std::string strStat = ReadWhole(entry.path().string() + "/stat");
        const size_t nClose = strStat.rfind(')');
        const size_t nOpen = strStat.find('(');
        if (nClose == std::string::npos || nOpen == std::string::npos || nOpen > nClose)
            continue;
        char cState = 0;
        int nParent = 0;
        // From "4211 (mjclient) S 4200" this takes state S and parent 4200. The name is needed
        // too: a child that the hall has forked but that has not yet become the client still bears
        // the hall's name.
        if (std::sscanf(strStat.c_str() + nClose + 1, " %c %d", &cState, &nParent) == 2 && nParent == hall &&
            strStat.substr(nOpen + 1, nClose - nOpen - 1) == "mjclient")
            return pid_t(std::atoi(strName.c_str()));
    }
    return -1;
}

// Answers for the hall's process, so it can be true before ClientPid finds a client.
bool AcceptanceTable::IsClientRunning()
{
    return m_hall.IsRunning();
}

std::optional<int> AcceptanceTable::ClientExitStatus()
{
    return m_hall.GetExitStatus();
}
