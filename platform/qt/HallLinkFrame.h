#pragma once
// The frames of the hall link: the window messages the program and the hall
// exchange, carried over a Unix-domain stream socket.
//
// A frame is nine little-endian 32-bit words and then the copied bytes:
// {length of the rest, kind, sequence, target, message, wParam, lParam,
// dwData, byte count} followed by that many bytes. A send waits for a reply
// frame with the same sequence; a post gets none. The reader accepts bytes in
// any split, so a frame that arrives one byte at a time assembles as a whole
// one does.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

enum class HallLinkKind : uint32_t { Send = 1, Post = 2, Reply = 3 };

struct HallLinkFrame {
    HallLinkKind eKind = HallLinkKind::Post;
    uint32_t dwSeq = 0;
    uint32_t dwTarget = 0;
    uint32_t dwMessage = 0;
    uint32_t dwWParam = 0;
    uint32_t dwLParam = 0;
    uint32_t dwData = 0;
    std::vector<uint8_t> bytes;
};

// The length word and the eight words after it.
constexpr size_t kHallLinkHeaderBytes = 36;
// The largest thing the hall sends is a table snapshot: 620 bytes of room and
// table, a record per seat and onlooker and 360 bytes of titles, some 24 KiB
// for a full table. The cap leaves room for a generous hall and keeps a bad
// length word from making us buffer without end.
constexpr uint32_t kMaxHallLinkBytes = 1024 * 1024;

std::vector<uint8_t> EncodeHallLinkFrame(const HallLinkFrame &frame);

class HallLinkFrameReader {
public:
    // Takes bytes as they came off the socket.
    void Append(std::span<const uint8_t> bytes);
    // The next whole frame; false when none is complete yet or the stream
    // broke (a length word that disagrees with its byte count, an unknown
    // kind, a count over the cap), after which nothing more is read.
    bool Next(HallLinkFrame &frame);
    bool IsBroken() const { return m_bBroken; }
    // The memory the reader holds for bytes not yet made into frames: its
    // buffer's capacity, not the bytes waiting in it.
    size_t GetBufferCapacity() const { return m_buffer.capacity(); }

private:
    bool CheckHeader();

    std::vector<uint8_t> m_buffer;
    size_t m_nStart = 0;
    bool m_bBroken = false;
};

// Socket helpers shared by the program's side and the stand-in hall. Each
// returns a file descriptor or -1.
int ListenHallLink(const std::string &strPath);
int ConnectHallLink(const std::string &strPath);
// Blocks until a peer connects to the listening socket.
int AcceptHallLink(int fdListen);
// Writes every byte (the socket is blocking, with a send time-out); false when
// the peer went away or did not take the bytes in time.
bool WriteHallLinkBytes(int fd, std::span<const uint8_t> bytes);

}  // namespace platform
