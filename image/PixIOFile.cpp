/*
 * Forwards each call to the matching C stdio function on the single stream in m_fp. Without a
 * stream, calls other than Open return a fixed answer and never reach stdio; for Close that answer
 * is true. m_bCloseFile decides whether Close may end the stream.
 */
#include "image/PixIOFile.h"

#include <climits>
#include <utility>

namespace {

// ftell answers in long; positions of this layer are 32-bit.
int32_t ClampPosition(long nPosition)
{
    // Only the upper side is cut: 3000000000 becomes 2147483647, while ftell's -1 passes through
    // as a failure.
    if (nPosition > INT32_MAX)
        return INT32_MAX;
    return static_cast<int32_t>(nPosition);
}

}  // namespace

PixIOFile::PixIOFile(FILE *pStream) : m_fp(pStream), m_bCloseFile(pStream == nullptr) {}

PixIOFile::PixIOFile(PixIOFile &&other) noexcept
    : m_fp(std::exchange(other.m_fp, nullptr)), m_bCloseFile(other.m_bCloseFile)
{
}

PixIOFile &PixIOFile::operator=(PixIOFile &&other) noexcept
{
    if (this != &other) {
        // Closes an owned stream first; a borrowed one is just dropped.
        Close();
        m_fp = std::exchange(other.m_fp, nullptr);
        m_bCloseFile = other.m_bCloseFile;
    }
    return *this;
}

PixIOFile::~PixIOFile()
{
    Close();
}

bool PixIOFile::Open(const char *szFileName, const char *szMode)
{
    if (m_fp != nullptr)
        return false;
    m_fp = std::fopen(szFileName, szMode);
    if (m_fp == nullptr)
        return false;
    m_bCloseFile = true;
    return true;
}

bool PixIOFile::Close()
{
    // A borrowed stream stays in m_fp, so reads still work after Close and Open keeps refusing.
    if (m_fp == nullptr || !m_bCloseFile)
        return true;
    int nResult = std::fclose(m_fp);
    // Cleared even when fclose fails, because the stream must not be closed a second time.
    m_fp = nullptr;
    return nResult == 0;
}

size_t PixIOFile::Read(void *pBuffer, size_t nSize, size_t nCount)
{
    if (m_fp == nullptr)
        return 0;
    return std::fread(pBuffer, nSize, nCount, m_fp);
}

size_t PixIOFile::Write(const void *pBuffer, size_t nSize, size_t nCount)
{
    if (m_fp == nullptr)
        return 0;
    return std::fwrite(pBuffer, nSize, nCount, m_fp);
}

bool PixIOFile::Seek(int32_t nOffset, int nOrigin)
{
    if (m_fp == nullptr)
        return false;
    return std::fseek(m_fp, nOffset, nOrigin) == 0;
}

int32_t PixIOFile::Tell()
{
    if (m_fp == nullptr)
        return 0;
    return ClampPosition(std::ftell(m_fp));
}

int32_t PixIOFile::Size()
{
    if (m_fp == nullptr)
        return -1;
    // The size is found by seeking to the end and back, which also clears a set end-of-file flag.
    long nPosition = std::ftell(m_fp);
    std::fseek(m_fp, 0, SEEK_END);
    long nSize = std::ftell(m_fp);
    std::fseek(m_fp, nPosition, SEEK_SET);
    return ClampPosition(nSize);
}

bool PixIOFile::Flush()
{
    if (m_fp == nullptr)
        return false;
    return std::fflush(m_fp) == 0;
}

bool PixIOFile::Eof()
{
    if (m_fp == nullptr)
        return true;
    // True only after a read has hit the end, not on reaching the last byte.
    return std::feof(m_fp) != 0;
}

int32_t PixIOFile::Error()
{
    if (m_fp == nullptr)
        return -1;
    return std::ferror(m_fp);
}

bool PixIOFile::PutC(uint8_t byte)
{
    if (m_fp == nullptr)
        return false;
    return std::fputc(byte, m_fp) == byte;
}

int32_t PixIOFile::GetC()
{
    if (m_fp == nullptr)
        return -1;
    return std::getc(m_fp);
}

char *PixIOFile::GetS(char *szBuffer, int n)
{
    if (m_fp == nullptr)
        return nullptr;
    return std::fgets(szBuffer, n, m_fp);
}

int32_t PixIOFile::Scanf(const char *szFormat, void *pOutput)
{
    if (m_fp == nullptr)
        return -1;
    return std::fscanf(m_fp, szFormat, pOutput);
}
