#include "image/PixFile.h"

bool PixFile::PutC(uint8_t byte)
{
    return Write(&byte, 1, 1) == 1;
}
