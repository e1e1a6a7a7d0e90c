#pragma once
// A whole file mapped read-only for as long as the object lives. A picture
// read through a mapping takes the file's cached pages as they are: nothing
// is copied, and no fresh memory is filled first (on a virtual machine the
// first touch of fresh memory costs more than the copy). Move-only.
#include <cstdint>
#include <span>
#include <string>

namespace platform {

// The file's bytes mapped read-only, the caller's to unmap; empty when the
// file cannot be opened, is empty or cannot be mapped.
std::span<const uint8_t> MapFileReadOnly(const std::string &path);

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(MappedFile &&other) noexcept;
    MappedFile &operator=(MappedFile &&other) noexcept;
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    // Drops what was held and maps path (the system's own name); false,
    // holding nothing, as MapFileReadOnly gives nothing.
    bool Open(const std::string &path);
    std::span<const uint8_t> Bytes() const { return m_bytes; }

private:
    void Close();

    std::span<const uint8_t> m_bytes;
};

}  // namespace platform
