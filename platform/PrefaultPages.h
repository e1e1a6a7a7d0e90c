#pragma once
// Makes the pages of a large block that is about to be written whole
// present in one call. Each first touch of a page otherwise traps to the
// kernel on its own, and on a virtual machine a trap costs far more than
// the page: a screen-sized picture is hundreds of them. Blocks under a few
// pages, and systems without the call, are left to fault as usual; the
// contents never change.
#include <cstddef>

namespace platform {

// True when the block's whole pages were made present.
bool PrefaultForWrite(void *pBlock, size_t nBytes);

}  // namespace platform
