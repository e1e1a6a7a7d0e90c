// Runs a fuzz target over every file of its corpus folders, so that the seed
// corpus and every crash kept there replay as an ordinary test under the
// sanitizers of the build.
//
// With --max-ms N and --max-mb M each input must finish within N ms of the
// replaying thread's processor time and raise the process's peak resident
// memory by at most M MiB above the bytes of the picture the input declares,
// which a target may report through MjFuzzDeclaredBytes (a picture is
// allowed to need its own pixels). Processor time, not the wall clock: a
// replay that waits for a processor on a shared machine has not cost more.
// An input over the time is tried twice more and its least time counts, as
// caches and clock speed still vary a little between runs.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
// The bytes of the last picture the target decoded (width x height x 4),
// for targets that decode pictures.
extern "C" uint64_t MjFuzzDeclaredBytes() __attribute__((weak));

namespace {

constexpr uint64_t kMiB = 1024 * 1024;

struct Bounds {
    bool bActive = false;
    uint64_t nMaxMs = 0;
    uint64_t nMaxMiB = 0;
};

uint64_t ReadResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    uint64_t nPages = 0, nResident = 0;
    statm >> nPages >> nResident;
    return nResident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

uint64_t ReadPeakResidentBytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<uint64_t>(usage.ru_maxrss) * 1024;
}

bool CheckBounds(const std::filesystem::path &path, const Bounds &bounds, uint64_t nMs, uint64_t nGrowth)
{
    const uint64_t nDeclared = MjFuzzDeclaredBytes != nullptr ? MjFuzzDeclaredBytes() : 0;
    const uint64_t nAllowed = bounds.nMaxMiB * kMiB + nDeclared;
    std::printf("%s: %llu ms processor time, peak +%llu MiB (declared picture %llu MiB)\n", path.c_str(),
                static_cast<unsigned long long>(nMs), static_cast<unsigned long long>(nGrowth / kMiB),
                static_cast<unsigned long long>(nDeclared / kMiB));
    bool bOk = true;
    if (nMs >= bounds.nMaxMs) {
        std::fprintf(stderr, "%s: took %llu ms of processor time, bound %llu ms\n", path.c_str(),
                     static_cast<unsigned long long>(nMs), static_cast<unsigned long long>(bounds.nMaxMs));
        bOk = false;
    }
    if (nGrowth > nAllowed) {
        std::fprintf(stderr, "%s: peak memory grew %llu MiB, bound %llu MiB above the declared picture\n",
                     path.c_str(), static_cast<unsigned long long>(nGrowth / kMiB),
                     static_cast<unsigned long long>(bounds.nMaxMiB));
        bOk = false;
    }
    return bOk;
}

constexpr int kTimedTries = 3;

uint64_t ReadThreadCpuNs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

// The replay's processor time in milliseconds.
uint64_t RunTimed(const std::vector<uint8_t> &bytes)
{
    const uint64_t nStart = ReadThreadCpuNs();
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return (ReadThreadCpuNs() - nStart) / 1000000u;
}

bool ReplayFile(const std::filesystem::path &path, const Bounds &bounds)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Named first: an input that crashes the replay ends the run's output.
    std::printf("replaying %s\n", path.c_str());
    std::fflush(stdout);
    const uint64_t nResident = ReadResidentBytes();
    uint64_t nMs = RunTimed(bytes);
    if (!bounds.bActive)
        return true;
    const uint64_t nPeak = ReadPeakResidentBytes();
    for (int nTry = 1; nTry < kTimedTries && nMs >= bounds.nMaxMs; ++nTry)
        nMs = std::min(nMs, RunTimed(bytes));
    return CheckBounds(path, bounds, nMs, nPeak > nResident ? nPeak - nResident : 0);
}

bool ReadBound(int &i, int argc, char **argv, const char *pszName, uint64_t &nValue)
{
    if (std::strcmp(argv[i], pszName) != 0 || i + 1 >= argc)
        return false;
    nValue = std::strtoull(argv[++i], nullptr, 10);
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    Bounds bounds;
    int nFiles = 0;
    bool bOk = true;
    for (int i = 1; i < argc; ++i) {
        if (ReadBound(i, argc, argv, "--max-ms", bounds.nMaxMs) || ReadBound(i, argc, argv, "--max-mb", bounds.nMaxMiB)) {
            bounds.bActive = true;
            continue;
        }
        std::filesystem::path root(argv[i]);
        if (std::filesystem::is_regular_file(root)) {
            nFiles += 1;
            bOk = ReplayFile(root, bounds) && bOk;
            continue;
        }
        for (const auto &entry : std::filesystem::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file())
                continue;
            nFiles += 1;
            bOk = ReplayFile(entry.path(), bounds) && bOk;
        }
    }
    std::printf("replayed %d inputs\n", nFiles);
    return nFiles > 0 && bOk ? 0 : 1;
}
