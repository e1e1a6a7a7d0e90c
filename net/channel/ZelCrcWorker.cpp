/*
 * Runs one checksum job at a time on m_thread. Both start calls store the input and the callbacks
 * before the thread starts, and from then until Join those members belong to the worker. Join
 * waits for the end, after which the result can be read and a new job started; a finished job
 * still blocks the next start until Join is called.
 */
#include "net/channel/ZelCrcWorker.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "net/channel/ZelCrc32.h"

namespace {

// Rounds down: 102400 of 250000 bytes gives 40. A total of 0 gives 0 instead of a division by
// zero.
int Percent(uint64_t nDone, uint64_t nTotal)
{
    return nTotal == 0 ? 0 : static_cast<int>(nDone * 100 / nTotal);
}

}  // namespace

ZelCrcWorker::~ZelCrcWorker()
{
    // Destroying a joinable std::thread ends the program, so destruction waits until a running job
    // is finished.
    Join();
}

bool ZelCrcWorker::StartBuffer(std::span<const uint8_t> data, ZelCrcProgress progress)
{
    if (m_thread.joinable() || data.empty())
        return false;
    m_data.assign(data.begin(), data.end());
    m_strPath.clear();
    m_progress = std::move(progress);
    m_thread = std::thread([this] { RunBuffer(); });
    return true;
}

bool ZelCrcWorker::StartFile(std::string strPath, ZelCrcProgress progress)
{
    if (m_thread.joinable())
        return false;
    m_data.clear();
    m_strPath = std::move(strPath);
    m_progress = std::move(progress);
    m_thread = std::thread([this] { RunFile(); });
    return true;
}

uint32_t ZelCrcWorker::Join()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_dwResult;
}

void ZelCrcWorker::Report(int nPercent) const
{
    if (m_progress.onPosition)
        m_progress.onPosition(nPercent);
}

// Each position is the share of the bytes before the block, so the first is 0
// and the last stays below 100.
void ZelCrcWorker::RunBuffer()
{
    Report(0);
    if (m_progress.onRange)
        m_progress.onRange(0, 100);
    ZelCrc32 crc;
    uint32_t dwCrc = 0xFFFFFFFF;
    for (size_t nPos = 0; nPos < m_data.size(); nPos += kBlockBytes) {
        size_t n = std::min(kBlockBytes, m_data.size() - nPos);
        crc.Update(std::span<const uint8_t>(m_data).subspan(nPos, n), dwCrc);
        Report(Percent(nPos, m_data.size()));
    }
    m_dwResult = ~dwCrc;
    // Swapping with an empty vector gives the memory back, where clear would keep the capacity.
    std::vector<uint8_t>().swap(m_data);
    if (m_progress.onDone)
        m_progress.onDone(m_dwResult);
}

// For a file each position is the share read so far.
void ZelCrcWorker::RunFile()
{
    Report(0);
    if (m_progress.onRange)
        m_progress.onRange(0, 100);
    uint32_t dwCrc = 0xFFFFFFFF;
    std::unique_ptr<FILE, int (*)(FILE *)> file(std::fopen(m_strPath.c_str(), "rb"), &std::fclose);
    if (file) {
        std::fseek(file.get(), 0, SEEK_END);
        long nSize = std::ftell(file.get());
        std::fseek(file.get(), 0, SEEK_SET);
        std::vector<uint8_t> block(kBlockBytes);
        ZelCrc32 crc;
        uint64_t nRead = 0;
        for (;;) {
            size_t n = std::fread(block.data(), 1, block.size(), file.get());
            crc.Update(std::span<const uint8_t>(block).first(n), dwCrc);
            nRead += n;
            // ftell returns -1 on failure; the total then counts as 0 and the positions stay at 0.
            Report(Percent(nRead, nSize > 0 ? uint64_t(nSize) : 0));
            // A file of exactly one block takes a second read, which returns 0 bytes and ends the
            // loop.
            if (n < block.size())
                break;
        }
    }
    m_dwResult = ~dwCrc;
    if (m_progress.onDone)
        m_progress.onDone(m_dwResult);
}
