#pragma once
// The byte source every decoder of the image layer reads through. Positions
// and offsets are 32-bit signed, byte counts size_t; no operation throws.
// Failures come back as the values each operation documents (0 items,
// false, -1, null).
#include <cstddef>
#include <cstdint>

class PixFile {
public:
    enum Origin : int { SeekSet = 0, SeekCur = 1, SeekEnd = 2 };

    PixFile() = default;
    PixFile(const PixFile &) = delete;
    PixFile &operator=(const PixFile &) = delete;
    virtual ~PixFile() = default;

    virtual bool Close() = 0;
    // Whole items read; the bytes of a trailing partial item are consumed
    // but not counted.
    virtual size_t Read(void *pBuffer, size_t nSize, size_t nCount) = 0;
    virtual size_t Write(const void *pBuffer, size_t nSize, size_t nCount) = 0;
    virtual bool Seek(int32_t nOffset, int nOrigin) = 0;
    virtual int32_t Tell() = 0;
    virtual int32_t Size() = 0;
    virtual bool Flush() = 0;
    virtual bool Eof() = 0;
    virtual int32_t Error() = 0;
    virtual bool PutC(uint8_t byte);
    // Bytes from the position to the end; UINT64_MAX when either is
    // unknown, so that a check against it never refuses a file for that.
    uint64_t GetBytesLeft();
    virtual int32_t GetC() = 0;
    virtual char *GetS(char *szBuffer, int n) = 0;
    virtual int32_t Scanf(const char *szFormat, void *pOutput) = 0;
};
