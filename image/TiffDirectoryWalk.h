#pragma once
// The chain of a TIFF file's directories, walked by us from the file's
// header before libtiff opens it: each directory's tag count and the link
// to the next, nothing else. Classic and BigTIFF files, either byte order.
// The walk stops, reporting what it read so far, at the first count or
// link the file's bytes do not hold, at a link of 0 and after
// kMaxWalkedDirectories; libtiff then judges the file as it would.
#include <cstdint>

#include "image/PixFile.h"

class TiffDirectoryWalk {
public:
    // Frame numbers are 16-bit: no page lies further along the chain.
    static constexpr uint32_t kMaxWalkedDirectories = 65536;

    // The most tags any directory from the first through the one of index
    // nLast declares (0 when none could be read). The file's position is
    // where the TIFF starts, and is put back there.
    static uint64_t CountMostTags(PixFile *pFile, uint32_t nLast);
};
