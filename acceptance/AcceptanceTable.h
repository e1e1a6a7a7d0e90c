#pragma once
// One run of the program as a player meets it: the stand-in game server, the
// stand-in hall and the client the hall starts, as scripts/play starts them,
// on DISPLAY (the suite's main gives each run an Xvfb of its own). A test acts only as a player does
// (pointer and keys on the real window through xdotool), looks at the screen
// over its own X connection (each picture kept under MJ_ARTIFACT_DIR/acceptance/)
// and reads what reached the server and the hall in the stand-ins' logs.
//
// The programs come from the build tree the suite was built in. With
// MJ_ACCEPTANCE_PREFIX set, the client is the one installed under that
// prefix (DIR/lib/mjclient/mjclient as cmake --install lays it out, else
// DIR/bin/mjclient or DIR/mjclient), with its data beside it.
#include <QImage>
#include <QPoint>
#include <QRect>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ChildProcess.h"
#include "ScreenReader.h"

struct TableSetup {
    std::string strTable;     // the table file both stand-ins read; empty: their defaults
    std::string strScenario;  // the scenario file both read; empty: none
    EnvList env;              // added to the client's environment
    bool bLongAdvertPage = false;  // the hall serves its long page as the advert
};

class AcceptanceTable {
public:
    static constexpr int kCaptionBarHeight = 24;

    // strName names the run's folder of pictures.
    explicit AcceptanceTable(std::string strName, std::string strDisplay = std::string());
    ~AcceptanceTable();

    // The folder of the client program, which holds its data.
    static std::string ProgramDir();
    static std::string ClientPath();

    bool Start(const TableSetup &setup = TableSetup());
    // Ends the programs (the client through its hall's group).
    void Stop();

    // Polls fn until it holds, at most limit; the test's log gets what was
    // waited for and how long it took.
    bool WaitFor(const std::string &strWhat, const std::function<bool()> &fn,
                 std::chrono::seconds limit = std::chrono::seconds(60));
    // The table shows: the start button drawn where the layout puts it.
    bool WaitForTable();
    // The table at rest after WaitForTable: the server's scripted seats have
    // all pressed start and the table pane has stopped changing, so their
    // ready icons and marks are drawn. Take the pictures a scenario compares
    // with after this, never before.
    bool WaitForSettledTable();
    // The relative seat (3 the own, 0 the seat that plays before it, 1
    // opposite, 2 after it) where a four-chair table shows chair nChair to
    // the client at nOwnChair: how a scenario names the plate of a player it
    // seated.
    static int SeatOfChair(int nChair, int nOwnChair = 0);

    std::string ServerLog() const;
    std::string HallLog() const;
    // Bodies of the requests of that code the server has taken, in order.
    std::vector<std::vector<uint8_t>> Requests(uint32_t dwCode) const;
    size_t CountRequests(uint32_t dwCode) const { return Requests(dwCode).size(); }
    // The hall's log lines of messages from the program with that number.
    size_t CountHallMessages(uint32_t dwMessage) const;
    // Lets the stand-ins' "on NAME" events happen.
    void Signal(const std::string &strName);

    // The client's table window on the screen (the largest it maps).
    QRect TableWindow() const;
    // The part of the table window the panes fill: below the caption bar
    // that holds the skin button, when the window draws one (WaitForTable
    // finds out where the table starts).
    QRect PaneArea() const;
    // Every visible window of the client.
    std::vector<QRect> ClientWindows() const;
    QSize ScreenSize() const;
    // Gives the table window a new size, as a window manager does when the
    // player resizes it.
    bool ResizeTableWindow(QSize size);
    // Waits for a window of the client that is not among those before (a
    // menu, a picker, a dialog) and gives its place.
    std::optional<QRect> WaitForNewWindow(const std::string &strWhat, const std::vector<QRect> &before);

    // A player's hands.
    void MoveTo(QPoint at);
    void Click(QPoint at, int nButton = 1);
    // Presses the left button at from, moves to to and lets go there.
    void Drag(QPoint from, QPoint to);
    void Key(const std::string &strKeys);
    void Type(const std::string &strText);

    // The whole screen now, kept as <name>.png beside the run's other
    // pictures. A scenario that polls grabs under one name again and again:
    // only the last picture of a name is written, when another name is
    // grabbed or the table ends.
    QImage Grab(const std::string &strName);
    // Whether image is drawn with its centre at point, as screen-grab --expect
    // judges it.
    bool Shows(const std::string &strImage, QPoint at);

    bool IsClientRunning();
    // The process id of the client the hall started, -1 while there is none.
    pid_t ClientPid() const;
    // The client's exit status as its hall saw it, once the hall has ended.
    std::optional<int> ClientExitStatus();

    const std::string &GetWorkDir() const { return m_strWork; }
    const std::string &GetArtifactDir() const { return m_strArtifacts; }
    int GetServerPort() const { return m_nPort; }

private:
    // The client's visible windows with their X window ids.
    std::vector<std::pair<std::string, QRect>> ListClientWindows() const;
    EnvList DisplayEnv() const;
    std::string WriteFile(const std::string &strName, const std::string &strText) const;
    void WritePendingPicture();

    std::string m_strName;
    std::string m_strDisplay;
    std::string m_strWork;
    std::string m_strArtifacts;
    std::string m_strSignals;
    int m_nPort = 0;
    int m_nCaption = 0;
    std::optional<QPoint> m_lastPointer;
    ScreenReader m_screen;
    // The last grab, not yet written: its name and picture.
    std::string m_strPendingName;
    QImage m_pending;
    // The pictures Shows looks for, read once.
    std::map<std::string, QImage> m_pictures;
    ChildProcess m_server;
    ChildProcess m_hall;
};

// A table started with setup on strDisplay (empty: the test display), shown
// and at rest (WaitForSettledTable), its pictures under strName; nullptr
// when it did not get there, after the log has said what was not seen.
std::unique_ptr<AcceptanceTable> StartSettledTable(const std::string &strDisplay, std::string strName,
                                                   const TableSetup &setup = TableSetup());

// Milliseconds since the steady clock's start, for the logs' times.
int64_t NowMs();
