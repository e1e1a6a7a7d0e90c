/*
 * Locates files in the program directory and reads files into memory. The directory sits in one
 * cache that GetExeDir fills on first use and SetExeDir overwrites. LoadWholeFile reads through
 * ReadFileStart and adds the log line on failure and the closing NUL on success.
 */
#include "engine/resource/EngineFiles.h"

#include "engine/resource/EngineLog.h"
#include "platform/GbkText.h"
#include "platform/PrefaultPages.h"
#include "platform/ProgramPaths.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>

namespace engine {

namespace {

// A static inside the function is built at the first call, so code running during static
// initialisation can use it too.
std::optional<std::string> &CachedExeDir()
{
    static std::optional<std::string> s_exeDir;
    return s_exeDir;
}

const std::string &OpenFailedFormat()
{
    static const std::string s_format = platform::Gbk(u8"文件%s 打开失败!");
    return s_format;
}

}  // namespace

std::string GetExeDir()
{
    std::optional<std::string> &exeDir = CachedExeDir();
    if (!exeDir)
        exeDir = platform::Utf8ToGbk(platform::GetProgramDir());
    return *exeDir;
}

void SetExeDir(std::string gbkDir)
{
    // The separator lets MakeExePath join by plain concatenation. An empty directory stays empty
    // but still counts as cached, so GetExeDir does not look up the real one.
    if (!gbkDir.empty() && gbkDir.back() != '/' && gbkDir.back() != '\\')
        gbkDir += '/';
    CachedExeDir() = std::move(gbkDir);
}

std::string MakeExePath(std::string_view name)
{
    return GetExeDir() + std::string(name);
}

bool FileExistsInExeDir(std::string_view name)
{
    struct stat info {};
    return stat(platform::ResolvePath(MakeExePath(name)).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<std::vector<uint8_t>> ReadFileStart(std::string_view gbkPath, std::optional<uint64_t> nMaxBytes)
{
    std::ifstream in(platform::ResolvePath(gbkPath), std::ios::binary);
    if (!in)
        return std::nullopt;
    in.seekg(0, std::ios::end);
    std::streamoff nLength = in.tellg();
    if (nLength < 0)
        return std::nullopt;
    uint64_t nWanted = static_cast<uint64_t>(nLength);
    if (nMaxBytes)
        nWanted = std::min(nWanted, *nMaxBytes);
    std::vector<uint8_t> bytes;
    try {
        // One byte spare: FileBytes ends the text with a NUL, which must not
        // move a picture of a few megabytes to a new block.
        bytes.reserve(static_cast<size_t>(nWanted) + 1);
        platform::PrefaultForWrite(bytes.data(), bytes.capacity());
        bytes.resize(static_cast<size_t>(nWanted));
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
    in.seekg(0, std::ios::beg);
    // A file that shrank after its length was taken fails here and gives none, not a half-filled
    // buffer.
    if (!in.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return std::nullopt;
    return bytes;
}

std::optional<FileBytes> LoadWholeFile(std::string &path)
{
    // '/' lies below the GBK trail bytes, which start at 0x40, so a bytewise replace cannot hit
    // half a character.
    std::replace(path.begin(), path.end(), '/', '\\');
    if (path.empty())
        return std::nullopt;
    std::optional<std::vector<uint8_t>> bytes = ReadFileStart(path, std::nullopt);
    if (!bytes) {
        WriteGameLog(OpenFailedFormat().c_str(), path.c_str());
        return std::nullopt;
    }
    return FileBytes(std::move(*bytes));
}

}  // namespace engine
