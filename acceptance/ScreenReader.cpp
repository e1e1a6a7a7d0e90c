/*
 * Reads screen pixels into pictures that are used again. Each Read() makes sure of a working
 * connection, cuts the area to the screen, takes a picture from m_images and fills it through
 * shared memory if a segment is attached, or else from the reply itself. The segment belongs to
 * one connection and one screen size, so the two are set up and dropped together.
 */
#include "ScreenReader.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// The test servers run at depth 24 in 32-bit pixels, which is RGB32's own
// layout but for the unused byte that RGB32 wants set.
void CopyRows(const uint8_t *pData, QImage &image)
{
    const size_t nRowBytes = size_t(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y) {
        auto *pRow = reinterpret_cast<uint32_t *>(image.scanLine(y));
        std::memcpy(pRow, pData + size_t(y) * nRowBytes, nRowBytes);
        // The server's value in the unused byte does not matter once it is set to opaque here.
        for (int x = 0; x < image.width(); ++x)
            pRow[x] |= 0xff000000u;
    }
}

}  // namespace

ScreenReader::~ScreenReader()
{
    DetachSharedMemory();
    if (m_pConnection != nullptr)
        xcb_disconnect(m_pConnection);
}

bool ScreenReader::Connect()
{
    if (m_pConnection != nullptr && xcb_connection_has_error(m_pConnection) == 0)
        return true;
    // Detached before the disconnect, while m_pConnection can still carry the request. Connect()
    // then attaches a new segment sized for the screen it finds.
    DetachSharedMemory();
    if (m_pConnection != nullptr)
        xcb_disconnect(m_pConnection);
    int nScreen = 0;
    // xcb_connect returns an object even when it fails, and that too must be disconnected. The
    // member keeps it, so the next Connect() or the destructor does so.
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
    AttachSharedMemory();
    return true;
}

bool ScreenReader::AttachSharedMemory()
{
    xcb_shm_query_version_reply_t *pVersion =
        xcb_shm_query_version_reply(m_pConnection, xcb_shm_query_version(m_pConnection), nullptr);
    if (pVersion == nullptr)
        return false;
    std::free(pVersion);
    // Every area is cut to the screen before it is read, so it fits: 1280 x 1024 needs 5242880
    // bytes.
    const size_t nBytes = size_t(m_screen.width()) * size_t(m_screen.height()) * 4;
    const int nId = shmget(IPC_PRIVATE, nBytes, IPC_CREAT | 0600);
    if (nId < 0)
        return false;
    void *pShared = shmat(nId, nullptr, 0);
    const uint32_t nSegment = xcb_generate_id(m_pConnection);
    xcb_generic_error_t *pError = nullptr;
    // The checked request waits for the server's answer, so the server has attached or refused
    // before the segment is marked for removal.
    if (pShared != reinterpret_cast<void *>(-1))
        pError = xcb_request_check(m_pConnection, xcb_shm_attach_checked(m_pConnection, nSegment, nId, 0));
    // Marked for removal now: the segment goes when both sides have let go,
    // however the suite ends.
    shmctl(nId, IPC_RMID, nullptr);
    if (pShared == reinterpret_cast<void *>(-1))
        return false;
    if (pError != nullptr) {
        std::free(pError);
        shmdt(pShared);
        return false;
    }
    m_nSegment = nSegment;
    m_pShared = static_cast<uint8_t *>(pShared);
    return true;
}

void ScreenReader::DetachSharedMemory()
{
    if (m_pShared == nullptr)
        return;
    // A broken connection cannot take the request, but this process's own mapping must still be
    // undone below.
    if (m_pConnection != nullptr && xcb_connection_has_error(m_pConnection) == 0)
        xcb_shm_detach(m_pConnection, m_nSegment);
    shmdt(m_pShared);
    m_pShared = nullptr;
    m_nSegment = 0;
}

QImage ScreenReader::Read(QRect area)
{
    if (!Connect())
        return QImage();
    // Empty as passed in means the whole screen; empty only after the cut means the area lies off
    // the screen, which gives a null image.
    area = area.isEmpty() ? m_screen : area & m_screen;
    if (area.isEmpty())
        return QImage();
    QImage &image = FreeImage(area.size());
    const bool bRead = m_pShared != nullptr ? ReadShared(area, image) : ReadOverConnection(area, image);
    // The returned copy shares its pixels with the entry in m_images, which keeps FreeImage() from
    // handing that entry out while the caller holds it.
    return bRead ? image : QImage();
}

QImage &ScreenReader::FreeImage(QSize size)
{
    // A caller that keeps a picture shares it with this list: the list's
    // copy is detached only once every caller has let it go.
    constexpr size_t kMostKept = 8;
    for (QImage &image : m_images)
        if (image.size() == size && image.isDetached())
            return image;
    // Dropping the oldest entry does not disturb a caller that still holds it, as the pixels are
    // reference counted.
    if (m_images.size() >= kMostKept)
        m_images.erase(m_images.begin());
    return m_images.emplace_back(size, QImage::Format_RGB32);
}

bool ScreenReader::ReadShared(QRect area, QImage &image)
{
    xcb_shm_get_image_reply_t *pReply = xcb_shm_get_image_reply(
        m_pConnection,
        xcb_shm_get_image(m_pConnection, m_root, int16_t(area.x()), int16_t(area.y()), uint16_t(area.width()),
                          uint16_t(area.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, m_nSegment, 0),
        nullptr);
    if (pReply == nullptr)
        return false;
    // The reply carries only the depth and size; the pixels lie in the segment from offset 0,
    // packed to the area's width and not the screen's.
    const bool bFits = pReply->depth == 24 && size_t(pReply->size) >= size_t(area.width()) * 4 * size_t(area.height());
    std::free(pReply);
    if (bFits)
        CopyRows(m_pShared, image);
    return bFits;
}

bool ScreenReader::ReadOverConnection(QRect area, QImage &image)
{
    xcb_get_image_cookie_t cookie = xcb_get_image(m_pConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, int16_t(area.x()),
                                                  int16_t(area.y()), uint16_t(area.width()), uint16_t(area.height()),
                                                  ~0u);
    xcb_get_image_reply_t *pReply = xcb_get_image_reply(m_pConnection, cookie, nullptr);
    if (pReply == nullptr)
        return false;
    const bool bFits = pReply->depth == 24 &&
                       size_t(xcb_get_image_data_length(pReply)) >= size_t(area.width()) * 4 * size_t(area.height());
    // The pixel data lies inside the reply, so it is copied before the reply is freed.
    if (bFits)
        CopyRows(xcb_get_image_data(pReply), image);
    std::free(pReply);
    return bFits;
}
