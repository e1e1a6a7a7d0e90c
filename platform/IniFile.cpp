/*
 * Looks up and changes values in ini files on disk, going back to the file on each call and
 * keeping none of its content in between. A lookup reads the whole file and scans its bytes with
 * IniDocument::FindValueIn. A write reads it the same way, edits an IniDocument and puts all the
 * bytes back, with g_writeMutex held throughout. Lookups do not take that lock: the rename in
 * ReplaceFileBytes leaves a reader that has the old file open with its old content.
 */
#include "platform/IniFile.h"

#include "platform/GbkText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace platform {

namespace {

// The mutex guards both other fields and is held while the sink runs, so a sink must not call
// SetIniNoteSink or look up an oversized file itself.
struct OversizedFileNotes {
    std::mutex mutex;
    std::set<std::string> logged;
    IniNoteSink sink;
};

OversizedFileNotes &GetOversizedFileNotes()
{
    static OversizedFileNotes notes;
    return notes;
}

// Said once per file, not on each of the many lookups that refuse it.
void LogOversizedFile(const std::string &path, uint64_t nBytes)
{
    OversizedFileNotes &notes = GetOversizedFileNotes();
    std::lock_guard<std::mutex> lock(notes.mutex);
    // Paths are compared as spelled, so two spellings of one file are each reported once.
    if (!notes.logged.insert(path).second)
        return;
    const std::string strLine = "ini file " + path + " has " + std::to_string(nBytes) + " bytes, over the " +
                                std::to_string(kMaxIniFileBytes) + " an ini file may have: not read";
    std::fprintf(stderr, "%s\n", strLine.c_str());
    if (notes.sink)
        notes.sink(strLine);
}

// Writes are read-modify-write of the whole file.
std::mutex g_writeMutex;

// Missing is kept apart from Failed so that a write may create a new file but never replaces one
// it could not read.
enum class ReadResult { Ok, Missing, Failed };

ReadResult ReadFileBytes(const std::string &path, std::string &bytes)
{
    bytes.clear();
    int nFd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (nFd < 0)
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    struct stat info {};
    // A directory can be opened for reading too, so the type is checked before the size is used.
    if (fstat(nFd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(nFd);
        return ReadResult::Failed;
    }
    if (static_cast<uint64_t>(info.st_size) > kMaxIniFileBytes) {
        close(nFd);
        LogOversizedFile(path, static_cast<uint64_t>(info.st_size));
        return ReadResult::Failed;
    }
    // Read straight into the result, sized once from the file's size; a file
    // that grows meanwhile is read on up to the cap.
    size_t nUsed = 0;
    // The spare byte leaves room for the read that reports the end of the file: 100 bytes get a
    // buffer of 101, the first read fills 100 and the next returns 0 without the buffer growing.
    bytes.resize(static_cast<size_t>(info.st_size) + 1);
    for (;;) {
        if (nUsed == bytes.size())
            bytes.resize(std::min<size_t>(bytes.size() * 2, kMaxIniFileBytes + 1));
        ssize_t nRead = read(nFd, bytes.data() + nUsed, bytes.size() - nUsed);
        if (nRead < 0 && errno == EINTR)
            continue;
        if (nRead > 0)
            nUsed += static_cast<size_t>(nRead);
        if (nRead <= 0 || nUsed > kMaxIniFileBytes) {
            close(nFd);
            bytes.resize(std::min<size_t>(nUsed, kMaxIniFileBytes));
            // Only a read of 0 bytes within the cap means the whole file was seen. After Failed,
            // bytes may hold a part of it.
            return nRead == 0 && nUsed <= kMaxIniFileBytes ? ReadResult::Ok : ReadResult::Failed;
        }
    }
}

bool WriteAll(int nFd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t nWritten = write(nFd, bytes.data(), bytes.size());
        if (nWritten < 0 && errno == EINTR)
            continue;
        if (nWritten <= 0)
            return false;
        // write may take fewer bytes than offered; the loop goes on with the rest.
        bytes.remove_prefix(static_cast<size_t>(nWritten));
    }
    return true;
}

bool WriteInPlace(const std::string &path, std::string_view bytes)
{
    int nFd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (nFd < 0)
        return false;
    bool bOk = WriteAll(nFd, bytes);
    // close stands first so that it runs even after a failed write, and because it can itself
    // report a write error.
    return close(nFd) == 0 && bOk;
}

// A new copy renamed over the old one, so a crash mid-write never leaves
// half a file. A directory we may not create files in (an ini file that is
// writable in a read-only folder) gets the file rewritten in place.
bool ReplaceFileBytes(const std::string &path, std::string_view bytes)
{
    std::string strTemp = path + ".XXXXXX";
    // mkstemp fills in the X's in strTemp. The copy sits beside the target because rename cannot
    // cross file systems.
    int nFd = mkstemp(strTemp.data());
    if (nFd < 0)
        return WriteInPlace(path, bytes);
    struct stat info {};
    mode_t mode = 0;
    if (stat(path.c_str(), &info) == 0) {
        // mkstemp creates the file for its owner only, so the old file's permission bits are
        // carried over.
        mode = info.st_mode & 07777;
    } else {
        // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives
        // a new file 0644.
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    bool bOk = fchmod(nFd, mode) == 0 && WriteAll(nFd, bytes);
    bOk = close(nFd) == 0 && bOk;
    if (!bOk || rename(strTemp.c_str(), path.c_str()) != 0) {
        unlink(strTemp.c_str());
        return false;
    }
    return true;
}

std::optional<std::string> FindStoredValue(std::string_view section, std::string_view key, const std::string &path)
{
    std::string bytes;
    if (ReadFileBytes(path, bytes) != ReadResult::Ok)
        return std::nullopt;
    std::optional<std::string_view> value = IniDocument::FindValueIn(bytes, section, key);
    if (!value)
        return std::nullopt;
    std::string_view text = *value;
    // Both ends must be the same quote, and a lone quote is kept. Only one pair goes: ""a""
    // becomes "a" with its inner quotes.
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
        text = text.substr(1, text.size() - 2);
    return std::string(text);
}

}  // namespace

void SetIniNoteSink(IniNoteSink sink)
{
    OversizedFileNotes &notes = GetOversizedFileNotes();
    std::lock_guard<std::mutex> lock(notes.mutex);
    notes.sink = std::move(sink);
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                    const std::string &path, size_t nSize)
{
    // nSize - 1 below would wrap for 0.
    if (nSize == 0)
        return std::string();
    std::optional<std::string> value = FindStoredValue(section, key, path);
    if (!value) {
        // Only spaces are cut here, not tabs; a default of nothing but spaces becomes empty.
        size_t nEnd = defaultValue.find_last_not_of(' ');
        value = std::string(defaultValue.substr(0, nEnd == std::string_view::npos ? 0 : nEnd + 1));
    }
    return GbkTruncate(*value, nSize - 1);
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int nDefault, const std::string &path)
{
    std::optional<std::string> value = FindStoredValue(section, key, path);
    // A value of just two quotes is empty once they are stripped, so it gives the default too.
    if (!value || value->empty())
        return nDefault;
    std::string_view text = *value;
    bool bNegative = !text.empty() && text.front() == '-';
    if (bNegative)
        text.remove_prefix(1);
    // Unsigned 32-bit arithmetic: an overlong number wraps as it does on
    // Windows instead of overflowing.
    uint32_t dwResult = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        // "12ab" gives 12, and "4294967297" wraps to 1.
        dwResult = dwResult * 10u + static_cast<uint32_t>(c - '0');
    }
    if (bNegative)
        dwResult = 0u - dwResult;
    return static_cast<int>(dwResult);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               const std::string &path)
{
    // The lock covers everything from the read to the rename; otherwise two writers could start
    // from the same bytes and the later one would undo the other's change.
    std::lock_guard<std::mutex> lock(g_writeMutex);
    std::string bytes;
    // A missing file goes on with empty bytes and is created below. An oversized or unreadable one
    // stops here, as writing would leave it with this one key alone.
    if (ReadFileBytes(path, bytes) == ReadResult::Failed)
        return false;
    IniDocument document(std::move(bytes));
    if (!document.SetValue(section, key, value))
        return false;
    return ReplaceFileBytes(path, document.GetBytes());
}

}  // namespace platform
