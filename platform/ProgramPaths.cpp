/*
 * Finds the directories the program works with and turns a system file name into a path on disk.
 * The directory getters take their answer from /proc or the environment and fall back to a default
 * when that gives nothing. ResolvePath converts the name, returns it at once if it exists, and
 * otherwise rebuilds it component by component, scanning a directory only where the written
 * spelling is missing.
 */
#include "platform/ProgramPaths.h"

#include "platform/GbkText.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace platform {

namespace {

std::string WithTrailingSlash(std::string path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

std::string ReadProgramDir()
{
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !exe.has_parent_path())
        return "./";
    return WithTrailingSlash(exe.parent_path().string());
}

std::string GetEnvironment(const char *pszName)
{
    const char *pszValue = std::getenv(pszName);
    return pszValue == nullptr ? std::string() : std::string(pszValue);
}

std::string GetHomeDir()
{
    std::string home = GetEnvironment("HOME");
    if (!home.empty())
        return home;
    const passwd *pUser = getpwuid(getuid());
    return pUser != nullptr && pUser->pw_dir != nullptr ? std::string(pUser->pw_dir) : std::string(".");
}

bool PathExists(const std::string &path)
{
    // lstat does not follow links, so a link whose target is gone still counts as existing and
    // keeps its spelling.
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

bool EqualsAsciiNoCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Folding only A to Z leaves the bytes of multi-byte UTF-8 characters alone and does not
        // depend on the locale.
        auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return fold(x) == fold(y);
    });
}

// The entry of dir that matches name without case; the smallest byte-wise
// when several do, so the choice does not depend on the directory's order.
std::string FindEntryNoCase(const std::string &dir, std::string_view name)
{
    DIR *pDir = opendir(dir.empty() ? "." : dir.c_str());
    if (pDir == nullptr)
        return std::string();
    std::string found;
    while (const dirent *pEntry = readdir(pDir)) {
        std::string_view entry(pEntry->d_name);
        // found takes a copy, since the next readdir may overwrite the entry.
        if (EqualsAsciiNoCase(entry, name) && (found.empty() || entry < found))
            found = entry;
    }
    closedir(pDir);
    return found;
}

std::vector<std::string> SplitComponents(std::string_view path)
{
    std::vector<std::string> components;
    size_t nPos = 0;
    // Empty pieces are dropped: "/a//b" gives "a" and "b", so the caller has to restore a leading
    // or trailing slash itself.
    while (nPos <= path.size()) {
        size_t nSlash = std::min(path.find('/', nPos), path.size());
        if (nSlash > nPos)
            components.emplace_back(path.substr(nPos, nSlash - nPos));
        nPos = nSlash + 1;
    }
    return components;
}

}  // namespace

std::string GetProgramDir()
{
    // Read once, at the first call; later calls return the stored value.
    static const std::string s_programDir = ReadProgramDir();
    return s_programDir;
}

std::string GetSystemDir()
{
    std::string dir = GetEnvironment("MJ_SYSTEM_DIR");
    if (dir.empty()) {
        std::string config = GetEnvironment("XDG_CONFIG_HOME");
        // The XDG rules ignore a relative value.
        if (config.empty() || config.front() != '/')
            config = GetHomeDir() + "/.config";
        dir = config + "/mjclient/system";
    }
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    return WithTrailingSlash(dir);
}

std::string ResolvePath(std::string_view gbkPath)
{
    // Separators are swapped after the conversion: 0x5C is also a trail byte of GBK.
    std::string path = GbkToUtf8(gbkPath);
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty() || PathExists(path))
        return path;

    std::vector<std::string> components = SplitComponents(path);
    std::string resolved = path.front() == '/' ? "/" : "";
    bool bMatching = true;
    // With data/img on disk, "Data/IMG/new.png" becomes "data/img/new.png": two components are
    // matched, the third is kept as written.
    for (size_t i = 0; i < components.size(); ++i) {
        std::string component = components[i];
        if (bMatching && !PathExists(resolved + component)) {
            std::string found = FindEntryNoCase(resolved, component);
            // Once a component has no match, nothing below it can exist, so the rest is appended
            // without looking at the disk.
            bMatching = !found.empty();
            if (bMatching)
                component = found;
        }
        resolved += component;
        if (i + 1 < components.size() || path.back() == '/')
            resolved += '/';
    }
    return resolved;
}

}  // namespace platform
