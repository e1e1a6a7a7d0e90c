#pragma once
// The advert host list and the address filter built on it.
//
// The list file has no header: it is a run of 64-byte records, each the
// AES-128-ECB ciphertext (kAdvertHostListKey) of one host name padded with
// NULs. A record's host is its text up to the first NUL, at most 64 bytes,
// lower-cased. A trailing record shorter than 64 bytes is ignored.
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

// Whether an address may be opened. "http://" (any case) is dropped, the rest
// is cut at its first '/'; an empty host is refused; "javascript:" (any case)
// is allowed without asking for the list; otherwise the list is loaded and the
// lower-cased host is looked up whole, without its first label and as its
// last two labels. An empty list refuses every host, and a port stays part of
// the host it follows.
bool IsUrlAllowedByHostList(std::string_view url, const std::function<std::vector<std::string>()> &loadList);
