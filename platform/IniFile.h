#pragma once
// The Windows profile functions over ini files on disk (see IniDocument for
// how a file is read). Paths are file-system paths (UTF-8); sections, keys and
// values are GBK bytes. Safe to call from several threads of one process.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/IniDocument.h"

namespace platform {

// Far above any ini file of the system: the program's own hold a few KiB, the
// hall's shared file some tens. A larger file is not one of ours: it is
// neither read (its lookups give the default) nor rewritten, and a line says
// so once, on stderr and to the note sink below. Every lookup scans the file,
// and the program reads its ini files many times at start, so the cap also
// bounds a lookup: about half a millisecond for a file at the cap.
constexpr uint64_t kMaxIniFileBytes = 256u * 1024u;

// Where the line about a refused file goes besides stderr, which no player
// sees: the program points it at its daily log before it reads any ini file.
// The line comes without a line end. Any thread; an empty sink writes only to
// stderr.
using IniNoteSink = std::function<void(const std::string &strLine)>;
void SetIniNoteSink(IniNoteSink sink);

// The value with one pair of surrounding quotes (" or ') stripped, or the
// default (trailing blanks removed) when the file, section or key is missing.
// The result holds at most nSize - 1 bytes, as the caller's buffer would, and
// never ends in half a GBK character.
std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                    const std::string &path, size_t nSize = 4096);

// An optional '-' and the leading decimal digits of the value, in 32-bit
// arithmetic; 0 for a value that does not start so; nDefault when the file,
// section or key is missing or the value is empty.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int nDefault, const std::string &path);

// Sets key=value in the section, creating the file and the section when
// missing; every other byte of the file stays as it was. False when the file
// cannot be read or written or a name cannot be written (IniDocument::SetValue).
bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               const std::string &path);

}  // namespace platform
