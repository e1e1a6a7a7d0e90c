#pragma once
// The program directory as the engine sees it and whole-file reads. Paths are
// GBK texts in the system's form ('\\' or '/'); every open goes through the
// platform file layer, which converts them and matches names without case.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A file's bytes with one NUL byte after them, so text files read as C text.
class FileBytes {
public:
    FileBytes() : m_bytes(1, 0) {}
    explicit FileBytes(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) { m_bytes.push_back(0); }

    size_t size() const { return m_bytes.size() - 1; }
    const uint8_t *data() const { return m_bytes.data(); }
    uint8_t *data() { return m_bytes.data(); }
    std::span<const uint8_t> span() const { return {m_bytes.data(), size()}; }
    std::string_view text() const { return {reinterpret_cast<const char *>(m_bytes.data()), size()}; }

private:
    std::vector<uint8_t> m_bytes;
};

// The program directory (GBK, ending with a separator), found once and cached.
std::string GetExeDir();
// Replaces the cached directory; tests point it at a temp folder so that the
// log and relative files land there.
void SetExeDir(std::string gbkDir);
std::string MakeExePath(std::string_view name);
bool FileExistsInExeDir(std::string_view name);

// The whole file. '/' in path is rewritten to '\\' in the caller's text, as
// the engine has always done. An empty path gives none; a file that cannot be
// opened logs "文件%s 打开失败!" and gives none.
std::optional<FileBytes> LoadWholeFile(std::string &path);

// Reads at most nMaxBytes (all when none) from the start of the file; none
// when it cannot be opened or read. No log line.
std::optional<std::vector<uint8_t>> ReadFileStart(std::string_view gbkPath, std::optional<uint64_t> nMaxBytes);

}  // namespace engine
