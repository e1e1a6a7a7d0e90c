#pragma once
// The advert host list and the address filter built on it.
//
// The list file has no header: it is a run of 64-byte records, each the
// AES-128-ECB ciphertext (kAdvertHostListKey) of one host name padded with
// NULs. A record's host is its text up to the first NUL, at most 64 bytes,
// lower-cased. A trailing record shorter than 64 bytes is ignored.
#include <QUrl>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr size_t kAdvertHostRecordBytes = 64;

// The hosts of a list file's bytes; undecipherable input gives whatever its
// records decipher to, never more than one host per whole record.
std::vector<std::string> DecodeAdvertHostList(std::span<const uint8_t> bytes);

// The hosts of the file at path (UTF-8 file name); empty when it cannot be
// read. Reads whole records only.
std::vector<std::string> ReadAdvertHostListFile(const std::string &strPath);

// A list file holding the hosts, each cut to 64 bytes; the form the program
// reads back with DecodeAdvertHostList.
std::vector<uint8_t> EncodeAdvertHostList(const std::vector<std::string> &hosts);
bool WriteAdvertHostListFile(const std::string &strPath, const std::vector<std::string> &hosts);

// An address as the view reads it from the program or a page: UTF-8 text
// parsed once, tolerantly, as a browser reads what a user or page wrote (a
// space, '|', '"' or a stray '%' is encoded, a "%2E" in the host read as
// its dot). The filter checks what this gives and the loader fetches the
// same QUrl, so both see the one host the connection goes to.
QUrl ParseAdvertUrl(std::string_view utf8Url);

// Whether an address may be opened. A "javascript:" address is allowed
// without asking for the list (the view runs no script). Otherwise the
// address must be a web address (IsWebUrl) without user information;
// its host (lower case, an IPv6 literal in brackets) with ":port" where the
// address names a port is looked up whole, without its first label and as
// its last two labels, so a list entry "host:port" allows that host at that
// port only. An empty list refuses every address.
bool IsUrlAllowedByHostList(const QUrl &url, const std::function<std::vector<std::string>()> &loadList);
