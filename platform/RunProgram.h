#pragma once
// Starts a program and waits for its end, as the desktop's launcher needs:
// the program is looked up on PATH and gets its arguments as they are, never
// through a shell. It starts with no signal blocked and SIGPIPE at its
// default, whatever the caller ignores: this program ignores SIGPIPE so that
// a peer closing its socket cannot end it, and a launcher or a browser that
// inherited that would write on into a closed pipe. Any thread; the caller's
// thread blocks until the program has ended.
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The program's wait status (as waitpid gives it); nullopt when it could not
// be started or waited for.
std::optional<int> RunProgramToEnd(const std::vector<std::string> &args);

}  // namespace platform
