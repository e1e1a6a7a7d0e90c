/*
 * Turns hall link frames into bytes and back, and opens and writes the sockets that carry them. On
 * the way in, Append collects raw bytes and Next is called until it returns false; each frame
 * taken moves a read position, and the following Append drops what lies before it. A bad header
 * stops the reader for good, since the stream has no mark from which to find the next frame.
 */
#include "platform/qt/HallLinkFrame.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace platform {

namespace {

constexpr size_t kLengthWordBytes = 4;
// The eight words after the length word.
constexpr uint32_t kHallLinkRestHeaderBytes = kHallLinkHeaderBytes - kLengthWordBytes;
constexpr size_t kByteCountOffset = 32;
// A peer that does not read for this long is treated as gone.
constexpr int kSendTimeoutMs = 5000;

uint32_t LoadU32(const uint8_t *p)
{
    // Each byte is widened before its shift, since p[3] << 24 on a promoted int could reach the
    // sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void AppendU32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

bool MakeAddress(const std::string &strPath, sockaddr_un &address)
{
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    // An equal size is refused too, because the zeroed array must keep one byte for the
    // terminating null.
    if (strPath.empty() || strPath.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, strPath.data(), strPath.size());
    return true;
}

void SetSendTimeout(int fd)
{
    timeval tv {};
    tv.tv_sec = kSendTimeoutMs / 1000;
    tv.tv_usec = (kSendTimeoutMs % 1000) * 1000;
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
}

}  // namespace

std::vector<uint8_t> EncodeHallLinkFrame(const HallLinkFrame &frame)
{
    std::vector<uint8_t> out;
    out.reserve(kHallLinkHeaderBytes + frame.bytes.size());
    // The length leaves out its own word: 10 copied bytes give 32 + 10 = 42 here and 46 bytes in
    // all.
    AppendU32(out, kHallLinkRestHeaderBytes + uint32_t(frame.bytes.size()));
    AppendU32(out, uint32_t(frame.eKind));
    AppendU32(out, frame.dwSeq);
    AppendU32(out, frame.dwTarget);
    AppendU32(out, frame.dwMessage);
    AppendU32(out, frame.dwWParam);
    AppendU32(out, frame.dwLParam);
    AppendU32(out, frame.dwData);
    AppendU32(out, uint32_t(frame.bytes.size()));
    out.insert(out.end(), frame.bytes.begin(), frame.bytes.end());
    return out;
}

void HallLinkFrameReader::Append(std::span<const uint8_t> bytes)
{
    if (m_bBroken)
        return;
    // A steady stream seldom ends on a frame's last byte, so what was read is
    // dropped before every append: only the unread tail moves, and the buffer
    // never holds more than the frames of one read and a part of the next.
    if (m_nStart > 0) {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + std::ptrdiff_t(m_nStart));
        m_nStart = 0;
    }
    m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
}

bool HallLinkFrameReader::CheckHeader()
{
    const uint8_t *p = m_buffer.data() + m_nStart;
    uint32_t dwRest = LoadU32(p);
    uint32_t dwKind = LoadU32(p + 4);
    uint32_t dwCount = LoadU32(p + kByteCountOffset);
    bool bKnownKind = dwKind >= uint32_t(HallLinkKind::Send) && dwKind <= uint32_t(HallLinkKind::Reply);
    // The cap is tested before the sum, so a count near the 32-bit limit cannot wrap round and
    // match a small length word.
    return bKnownKind && dwCount <= kMaxHallLinkBytes && dwRest == kHallLinkRestHeaderBytes + dwCount;
}

bool HallLinkFrameReader::Next(HallLinkFrame &frame)
{
    if (m_bBroken || m_buffer.size() - m_nStart < kHallLinkHeaderBytes)
        return false;
    // Checked before the body is complete, so a bad length is refused at once instead of waiting
    // for its bytes.
    if (!CheckHeader()) {
        m_bBroken = true;
        m_buffer.clear();
        m_nStart = 0;
        return false;
    }
    const uint8_t *p = m_buffer.data() + m_nStart;
    uint32_t dwCount = LoadU32(p + kByteCountOffset);
    // Nothing is consumed here; a later call starts again at the same header once more bytes have
    // come.
    if (m_buffer.size() - m_nStart < kHallLinkHeaderBytes + uint64_t(dwCount))
        return false;
    frame.eKind = HallLinkKind(LoadU32(p + 4));
    frame.dwSeq = LoadU32(p + 8);
    frame.dwTarget = LoadU32(p + 12);
    frame.dwMessage = LoadU32(p + 16);
    frame.dwWParam = LoadU32(p + 20);
    frame.dwLParam = LoadU32(p + 24);
    frame.dwData = LoadU32(p + 28);
    frame.bytes.assign(p + kHallLinkHeaderBytes, p + kHallLinkHeaderBytes + dwCount);
    // The frame holds its own copy by now, so the next Append may erase these bytes.
    m_nStart += kHallLinkHeaderBytes + dwCount;
    return true;
}

int ListenHallLink(const std::string &strPath)
{
    sockaddr_un address;
    if (!MakeAddress(strPath, address))
        return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // A socket file outlives its process, and bind fails while the path exists.
    unlink(strPath.c_str());
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 || listen(fd, 4) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int ConnectHallLink(const std::string &strPath)
{
    sockaddr_un address;
    if (!MakeAddress(strPath, address))
        return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    SetSendTimeout(fd);
    return fd;
}

int AcceptHallLink(int fdListen)
{
    int fd = accept4(fdListen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0)
        SetSendTimeout(fd);
    return fd;
}

bool WriteHallLinkBytes(int fd, std::span<const uint8_t> bytes)
{
    size_t nDone = 0;
    while (nDone < bytes.size()) {
        // Without MSG_NOSIGNAL a write to a closed peer would raise SIGPIPE, which ends the
        // process by default.
        ssize_t n = send(fd, bytes.data() + nDone, bytes.size() - nDone, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        // A send time-out lands here as well; some bytes may already be out, so the stream can
        // stop in mid-frame.
        if (n <= 0)
            return false;
        nDone += size_t(n);
    }
    return true;
}

}  // namespace platform
