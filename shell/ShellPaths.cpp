/*
 * Splits paths and derives the hall's locations from one ini entry. The shared ini names the hall
 * program, its directory becomes the root, and the advert list's path is built on that root.
 * Nothing is cached, so each call reads the ini again.
 */
#include "shell/ShellPaths.h"

#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"

#include <sys/stat.h>

namespace {

constexpr const char *kSharedIniName = "qarn.ini";
// The hall writes a Windows-style path; '\\' is a separator wherever it comes from.
constexpr std::string_view kSeparators = "/\\";

}  // namespace

// "D:\hall\run.exe" splits into "D:\hall\", "run" and ".exe"; a drive letter stays in the
// directory part, and kPathDrive adds nothing.
std::string GetPathPart(std::string_view path, unsigned uParts)
{
    size_t nNameStart = path.find_last_of(kSeparators);
    nNameStart = nNameStart == std::string_view::npos ? 0 : nNameStart + 1;
    std::string_view dir = path.substr(0, nNameStart);
    std::string_view file = path.substr(nNameStart);
    // Searched in the file name alone, so a dot in a directory name is not taken for an extension.
    size_t nDot = file.find_last_of('.');
    std::string_view name = nDot == std::string_view::npos ? file : file.substr(0, nDot);
    std::string_view ext = nDot == std::string_view::npos ? std::string_view() : file.substr(nDot);
    std::string strResult;
    if (uParts & kPathDir)
        strResult += dir;
    if (uParts & kPathName)
        strResult += name;
    if (uParts & kPathExt)
        strResult += ext;
    return strResult;
}

bool FileExists(const std::string &strPath, bool bDirectory)
{
    struct stat info {};
    if (strPath.empty() || stat(strPath.c_str(), &info) != 0)
        return false;
    // With bDirectory false, anything that is not a directory passes, not just regular files.
    return S_ISDIR(info.st_mode) == bDirectory;
}

std::string GetModuleDir()
{
    return platform::GetProgramDir();
}

std::string GetSharedIniPath()
{
    return platform::GetSystemDir() + kSharedIniName;
}

std::string GetHallExePath()
{
    return platform::GetPrivateProfileString("SYSTEM", "ExePath", "", GetSharedIniPath());
}

std::string GetHallRootDir()
{
    std::string strRoot = GetPathPart(GetHallExePath(), kPathDrive | kPathDir);
    // File calls here accept just '/' as separator, so the hall's backslashes are converted before
    // other paths are appended.
    for (char &c : strRoot) {
        if (c == '\\')
            c = '/';
    }
    return strRoot;
}

std::string GetAdvertDomainPath()
{
    return GetHallRootDir() + "Share/advert/domain.dat";
}
