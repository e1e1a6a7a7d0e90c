#pragma once
// A launcher in place of the desktop's xdg-open, first on the client's PATH:
// it notes the address it was given and, when asked to hold, returns only
// once the test releases it, as a desktop browser that takes its time.
#include "ChildProcess.h"

#include <string>

class RecordingLauncher {
public:
    enum class Return { AtOnce, OnRelease };

    RecordingLauncher(const std::string &strWork, Return eReturn);

    // The client's PATH, with this launcher first.
    EnvList Env() const;
    bool WasStarted() const;
    // The address the client gave it.
    std::string Given() const;
    void Release() const;

private:
    std::string m_strDir;
    std::string m_strRelease;
    std::string m_strGiven;
};
