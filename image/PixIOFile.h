#pragma once
// A byte source over a C stdio stream. A stream handed to the constructor
// stays the caller's and is never closed here; one opened by Open is closed
// by Close or the destructor. Move-only, so a stream is closed once.
#include <cstdio>

#include "image/PixFile.h"

class PixIOFile : public PixFile {
public:
    explicit PixIOFile(FILE *pStream = nullptr);
    PixIOFile(PixIOFile &&other) noexcept;
    PixIOFile &operator=(PixIOFile &&other) noexcept;
    ~PixIOFile() override;

    bool Open(const char *szFileName, const char *szMode);

    bool Close() override;
    size_t Read(void *pBuffer, size_t nSize, size_t nCount) override;
    size_t Write(const void *pBuffer, size_t nSize, size_t nCount) override;
    bool Seek(int32_t nOffset, int nOrigin) override;
    int32_t Tell() override;
    int32_t Size() override;
    bool Flush() override;
    bool Eof() override;
    int32_t Error() override;
    bool PutC(uint8_t byte) override;
    int32_t GetC() override;
    char *GetS(char *szBuffer, int n) override;
    int32_t Scanf(const char *szFormat, void *pOutput) override;

private:
    FILE *m_fp;
    bool m_bCloseFile;
};
