// A fuzz target that stands in for an input's cost, so that a test can tell
// what the replay's time bound counts: "spin N" keeps its thread busy for N
// ms of processor time, "wait N" sleeps N ms and computes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

uint64_t ReadThreadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

void Spin(uint64_t nMs)
{
    const uint64_t nStart = ReadThreadCpuMs();
    volatile uint64_t nSink = 0;
    while (ReadThreadCpuMs() - nStart < nMs)
        nSink = nSink + 1;
}

void Wait(uint64_t nMs)
{
    timespec rest {static_cast<time_t>(nMs / 1000), static_cast<long>(nMs % 1000) * 1000000L};
    while (nanosleep(&rest, &rest) != 0) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string strInput(reinterpret_cast<const char *>(data), size);
    const size_t nBlank = strInput.find(' ');
    if (nBlank == std::string::npos)
        return 0;
    const uint64_t nMs = std::strtoull(strInput.c_str() + nBlank + 1, nullptr, 10);
    if (strInput.compare(0, nBlank, "spin") == 0)
        Spin(nMs);
    else if (strInput.compare(0, nBlank, "wait") == 0)
        Wait(nMs);
    return 0;
}
