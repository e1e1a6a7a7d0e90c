#pragma once
// The pictures of a web page, decoded by the program's image layer rather
// than by Qt's readers. A page's pictures are PNG, JPEG, GIF or BMP; the
// format is told by the file's signature, whatever its address says, and
// anything else (an icon, a TIFF, an unknown file) is refused. The size the
// file declares is read from its header before anything is decoded, so
// that the caller can hold it to its budgets; a picture whose decoded size
// is not the declared one is refused, since the budgets were checked on the
// declared size. UI thread or any other: no state.
#include <QImage>
#include <QSize>

#include <cstdint>
#include <span>

struct PagePictureHeader {
    uint32_t dwType = 0;  // a PixType id; 0 when the file is not a page picture
    QSize declared;       // as the header says, before any decoding
};

// False when the bytes are no PNG, JPEG, GIF or BMP, or their header is
// cut or declares no pixels.
bool ReadPagePictureHeader(std::span<const uint8_t> bytes, PagePictureHeader &header);

// The picture at its declared size (ARGB32 where it has transparency,
// RGB32 otherwise); a null image when the image layer fails on it or
// decodes another size than the header declared.
QImage DecodePagePicture(std::span<const uint8_t> bytes, const PagePictureHeader &header);
