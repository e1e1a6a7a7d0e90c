#pragma once
// An X server of the suite's own at another screen size, for as long as the
// object lives: the scenarios that look at the table on screens other than
// the test display's.
#include <QSize>

#include <string>

#include "ChildProcess.h"

// A screen size a scenario runs at, named for the test's name.
struct ScreenSize {
    const char *pszName;
    QSize size;  // empty: the test display's own 1280 x 1024
};

class PrivateDisplay {
public:
    // Waits (at most 60 s) for the server to name its display.
    explicit PrivateDisplay(QSize size);
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay &) = delete;
    PrivateDisplay &operator=(const PrivateDisplay &) = delete;

    // ":N", or empty when the server did not start.
    const std::string &Get() const { return m_strDisplay; }

private:
    std::string m_strDir;
    std::string m_strDisplay;
    ChildProcess m_server;
};
