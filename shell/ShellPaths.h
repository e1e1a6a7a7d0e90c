#pragma once
// Path helpers and the hall's paths. Paths here are file-system paths with
// '/' separators; the hall's own files are reached below its root, the
// directory of the hall program named in the shared "qarn.ini".
#include <string>
#include <string_view>

enum PathPart : unsigned {
    kPathDrive = 1,  // always empty here: paths have no drive
    kPathDir = 2,
    kPathName = 4,
    kPathExt = 8,
};

// The parts the bits choose, joined in the order drive, directory, name,
// extension. The directory keeps its trailing '/', the extension its '.'.
std::string GetPathPart(std::string_view path, unsigned uParts);

// True when the path exists and is a directory exactly when bDirectory asks
// for one.
bool FileExists(const std::string &strPath, bool bDirectory);

// The program's directory, ending with '/'.
std::string GetModuleDir();

// The shared ini of the hall and the program in the system directory.
std::string GetSharedIniPath();
// [SYSTEM] ExePath of the shared ini (empty when missing): the hall program.
std::string GetHallExePath();
// Directory of GetHallExePath, ending with '/'; empty without a hall.
std::string GetHallRootDir();
// The advert host list under the hall root.
std::string GetAdvertDomainPath();
