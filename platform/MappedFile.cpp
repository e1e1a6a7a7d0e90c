/*
 * Maps a regular file and ties the mapping to an object, with an empty span standing for nothing
 * held; a move empties the source, so that only one object unmaps it.
 */
#include "platform/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace platform {

std::span<const uint8_t> MapFileReadOnly(const std::string &path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat info {};
    void *pData = MAP_FAILED;
    // mmap refuses a length of zero, so an empty file leaves pData at MAP_FAILED, as a directory
    // or a failed fstat does.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        pData = mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping outlives the descriptor, so it is closed on both outcomes.
    close(fd);
    if (pData == MAP_FAILED)
        return {};
    return {static_cast<const uint8_t *>(pData), static_cast<size_t>(info.st_size)};
}

MappedFile::~MappedFile()
{
    Close();
}

MappedFile::MappedFile(MappedFile &&other) noexcept : m_bytes(std::exchange(other.m_bytes, {}))
{
}

MappedFile &MappedFile::operator=(MappedFile &&other) noexcept
{
    if (this != &other) {
        Close();
        m_bytes = std::exchange(other.m_bytes, {});
    }
    return *this;
}

bool MappedFile::Open(const std::string &path)
{
    Close();
    m_bytes = MapFileReadOnly(path);
    return !m_bytes.empty();
}

void MappedFile::Close()
{
    if (!m_bytes.empty())
        munmap(const_cast<uint8_t *>(m_bytes.data()), m_bytes.size());
    m_bytes = {};
}

}  // namespace platform
