#pragma once
// Nearest-neighbour rescaling with 10-bit fixed-point steps: new pixel (c, r)
// takes source column min((c * step x) >> 10, sw - 1) and row
// min((r * step y) >> 10, sh - 1), with step = (source size * 1024) / new
// size. Nothing is interpolated. The blitter samples through the same index
// tables instead of making a scaled copy.
#include <cstdint>
#include <span>
#include <vector>

namespace engine {

// Scaled sizes beyond what an image record can hold (16 bits) are refused;
// a scaled copy or index table of that size would be gigabytes.
constexpr int32_t kMaxScaledDimension = 65535;

// Fills table[i] = min((i * step) >> 10, nSource - 1) for i < nTarget.
// False (and an empty table) when either size is below 1 or nTarget is above
// kMaxScaledDimension.
bool BuildScaleTable(int32_t nSource, int32_t nTarget, std::vector<int32_t> &table);

// A new nNewWidth x nNewHeight block of 32-bit pixels scaled from the
// nWidth x nHeight pixels; empty when a size is below 1 or too large, or when
// the pixels are fewer than nWidth x nHeight.
std::vector<uint32_t> ScaleImage32(std::span<const uint32_t> pixels, int32_t nWidth, int32_t nHeight,
                                   int32_t nNewWidth, int32_t nNewHeight);

// A new block of nNewWidth x nNewHeight x 2 bytes scaled from the rectangle
// (nX, nY, nWidth, nHeight) of a palette image whose rows hold nRowLength
// pixels; image flag 8 (kImageAlpha) means two bytes per pixel (index,
// alpha), otherwise one and only the first nNewWidth x nNewHeight bytes are
// used. Empty when a size is below 1 or too large, or when the rectangle does
// not lie inside the pixels.
std::vector<uint8_t> ScaleIndexed(std::span<const uint8_t> pixels, int32_t nRowLength, int32_t nX, int32_t nY,
                                  int32_t nWidth, int32_t nHeight, int32_t nNewWidth, int32_t nNewHeight,
                                  uint32_t dwImageFlags);

}  // namespace engine
