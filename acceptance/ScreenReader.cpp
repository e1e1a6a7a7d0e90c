#include "ScreenReader.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

ScreenReader::~ScreenReader()
{
    if (m_pConnection != nullptr)
        xcb_disconnect(m_pConnection);
}

bool ScreenReader::Connect()
{
    if (m_pConnection != nullptr && xcb_connection_has_error(m_pConnection) == 0)
        return true;
    if (m_pConnection != nullptr)
        xcb_disconnect(m_pConnection);
    int nScreen = 0;
    m_pConnection = xcb_connect(m_strDisplay.c_str(), &nScreen);
    if (xcb_connection_has_error(m_pConnection) != 0)
        return false;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_pConnection));
    for (int n = 0; n < nScreen && screens.rem > 0; ++n)
        xcb_screen_next(&screens);
    if (screens.rem == 0)
        return false;
    m_root = screens.data->root;
    m_screen = QRect(0, 0, screens.data->width_in_pixels, screens.data->height_in_pixels);
    return true;
}

QImage ScreenReader::Read(QRect area)
{
    if (!Connect())
        return QImage();
    area = area.isEmpty() ? m_screen : area & m_screen;
    if (area.isEmpty())
        return QImage();
    xcb_get_image_cookie_t cookie = xcb_get_image(m_pConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, int16_t(area.x()),
                                                  int16_t(area.y()), uint16_t(area.width()), uint16_t(area.height()),
                                                  ~0u);
    xcb_get_image_reply_t *pReply = xcb_get_image_reply(m_pConnection, cookie, nullptr);
    if (pReply == nullptr)
        return QImage();
    // The test servers run at depth 24 in 32-bit pixels, which is RGB32's
    // own layout but for the unused byte that RGB32 wants set.
    QImage image(area.size(), QImage::Format_RGB32);
    const size_t nRowBytes = size_t(area.width()) * 4;
    const uint8_t *pData = xcb_get_image_data(pReply);
    const bool bFits = pReply->depth == 24 && size_t(xcb_get_image_data_length(pReply)) >= nRowBytes * size_t(area.height());
    for (int y = 0; bFits && y < area.height(); ++y) {
        auto *pRow = reinterpret_cast<uint32_t *>(image.scanLine(y));
        std::memcpy(pRow, pData + size_t(y) * nRowBytes, nRowBytes);
        for (int x = 0; x < area.width(); ++x)
            pRow[x] |= 0xff000000u;
    }
    std::free(pReply);
    return bFits ? image : QImage();
}
