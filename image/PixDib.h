#pragma once
// Pieces of the Windows DIB layout shared by the BMP and ICO decoders.
#include <cstdint>

#include "image/PixImage.h"
#include "image/PixReader.h"

constexpr uint32_t kBmpFileHeaderBytes = 14;
constexpr uint32_t kBmpInfoHeaderBytes = 40;
constexpr uint32_t kBmpCoreHeaderBytes = 12;
constexpr uint32_t kBmpOs2HeaderBytes = 64;
constexpr uint32_t kBmpV4HeaderBytes = 108;
constexpr uint32_t kBmpV5HeaderBytes = 124;
constexpr uint16_t kBmpSignature = 0x4D42;  // "BM"

// Reads the 40-byte information header field by field.
bool ReadDibInfoHeader(PixReader &reader, BITMAPINFOHEADER &header);

// Row bytes of a DIB row of the given width and bit count, in 64 bits.
uint64_t DibRowBytes(uint64_t nWidth, uint64_t nBpp);

// Reads a colour table of nEntries entries of nEntryBytes (3: blue, green,
// red; 4: the same and a reserved byte) into the image's palette. Entries
// beyond the palette are skipped, never stored. Reserved bytes become 0.
// Returns false when the table was cut short.
bool ReadDibColorTable(PixReader &reader, PixImage &image, uint64_t nEntries, uint32_t nEntryBytes);
