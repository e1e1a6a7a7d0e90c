#pragma once
// The program's directories and the file-name layer between the system's
// names (GBK, '\\' separators, case that need not match the disk) and the
// file system (UTF-8, '/', case-sensitive).
#include <string>
#include <string_view>

namespace platform {

// The directory of the executable, ending with '/'.
std::string GetProgramDir();

// Where the system keeps its shared machine-wide ini: $MJ_SYSTEM_DIR, else
// $XDG_CONFIG_HOME/mjclient/system, else ~/.config/mjclient/system; ending
// with '/'. Created when missing, as the folder it stands in for always exists.
std::string GetSystemDir();

// A system file name as a path to use on disk: '\\' becomes '/', GBK becomes
// UTF-8, and when that path does not exist each component that does not exist
// as written is matched against its directory without ASCII case. When
// nothing matches, the converted path is returned, so a caller that creates
// the file gets the name it asked for.
std::string ResolvePath(std::string_view gbkPath);

}  // namespace platform
