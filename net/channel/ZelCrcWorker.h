#pragma once
// Checksums a buffer or a file on a thread of its own and reports progress in
// percent through callbacks, which run on the worker thread. Nothing in the
// channel starts it; it stays for tools that checksum large files.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <thread>
#include <vector>

struct ZelCrcProgress {
    std::function<void(int nLow, int nHigh)> onRange;
    std::function<void(int nPercent)> onPosition;
    std::function<void(uint32_t dwCrc)> onDone;
};

class ZelCrcWorker {
public:
    // Bytes are checksummed in blocks of this size, one progress step each.
    static constexpr size_t kBlockBytes = 102400;

    ZelCrcWorker() = default;
    ZelCrcWorker(const ZelCrcWorker &) = delete;
    ZelCrcWorker &operator=(const ZelCrcWorker &) = delete;
    ~ZelCrcWorker();

    // Takes a copy of the bytes. False when a job is still running or the data is empty.
    bool StartBuffer(std::span<const uint8_t> data, ZelCrcProgress progress);
    // A file that cannot be opened gives the CRC of no bytes.
    bool StartFile(std::string strPath, ZelCrcProgress progress);
    // Waits for the job and returns its checksum (0 without a job).
    uint32_t Join();

private:
    void RunBuffer();
    void RunFile();
    void Report(int nPercent) const;

    std::thread m_thread;
    std::vector<uint8_t> m_data;
    std::string m_strPath;
    ZelCrcProgress m_progress;
    uint32_t m_dwResult = 0;
};
