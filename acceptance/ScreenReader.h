#pragma once
// The pixels of one X display, read over a connection of the suite's own: a
// look costs one GetImage round trip, not the start of a program, and the
// connection keeps the server from resetting between the client's runs.
#include <QImage>
#include <QRect>

#include <string>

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

    std::string m_strDisplay;
    xcb_connection_t *m_pConnection = nullptr;
    uint32_t m_root = 0;
    QRect m_screen;
};
