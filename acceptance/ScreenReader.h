#pragma once
// The pixels of one X display, read over a connection of the suite's own: a
// look costs one GetImage round trip, not the start of a program, and the
// connection keeps the server from resetting between the client's runs.
// The server puts the pixels into a segment of shared memory the reader
// keeps (MIT-SHM); a server without it sends them over the connection.
#include <QImage>
#include <QRect>

#include <string>
#include <vector>

struct xcb_connection_t;

class ScreenReader {
public:
    explicit ScreenReader(std::string strDisplay) : m_strDisplay(std::move(strDisplay)) {}
    ~ScreenReader();
    ScreenReader(const ScreenReader &) = delete;
    ScreenReader &operator=(const ScreenReader &) = delete;

    // The area of the screen (the whole screen when area is empty), as
    // opaque RGB32; a null image when the display cannot be read.
    QImage Read(QRect area = QRect());

private:
    bool Connect();
    // Attaches a segment as large as the screen; false leaves the reader on
    // the connection.
    bool AttachSharedMemory();
    void DetachSharedMemory();
    // The pixels of the area in Z format at 32 bits, into image; false when
    // the server gave no such pixels.
    bool ReadShared(QRect area, QImage &image);
    bool ReadOverConnection(QRect area, QImage &image);
    // A picture of that size that no caller holds any more, for the next
    // read to fill: a scenario polls the screen several times a second, and
    // a fresh picture each time cost more than the reading.
    QImage &FreeImage(QSize size);

    std::string m_strDisplay;
    xcb_connection_t *m_pConnection = nullptr;
    uint32_t m_root = 0;
    QRect m_screen;
    uint32_t m_nSegment = 0;
    uint8_t *m_pShared = nullptr;
    std::vector<QImage> m_images;
};
