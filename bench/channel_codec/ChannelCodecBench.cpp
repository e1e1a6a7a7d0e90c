// Throughput of the channel's hot paths against the best libraries doing the
// same work. The masked OpenSSL figures come from a second run of this
// program with OPENSSL_ia32cap set, since OpenSSL reads it once at start.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "net/channel/ZelAes.h"
#include "net/channel/ZelByteReader.h"
#include "net/channel/ZelChannelKey.h"
#include "net/channel/ZelCrc32.h"
#include "net/channel/ZelFrame.h"
#include "net/channel/ZelFrameAssembler.h"
#include "net/channel/ZelLog.h"
#include "net/channel/ZelMessageCodec.h"
#include "net/channel/ZelTransform.h"
#include "net/channel/ZelZlib.h"

namespace {

// Marks the child run. Only its presence is tested, not its value.
const char *kMaskedChildVariable = "MJ_BENCH_MASKED_CHILD";
// Exactly AES-NI (bit 57) and PCLMULQDQ (bit 33): the table code is held
// against OpenSSL at its best without them, which still uses SSSE3.
const char *kOpenSslMask = "~0x200000200000000";
// 4000 bytes and 1 MiB (1048576). The numbers become part of the benchmark names, such as
// "Crc32_Ours/4000", and PrintSummary builds its lookups from this same array. Both are multiples
// of 16, as the unpadded AES runs need.
const int kSizes[] = {4000, 1 << 20};

// Fixed, repeatable input, so both sides of a ratio work on the same bytes. The product i * 131
// repeats every 256 bytes and the block number shifts each repeat: v[0] is 0, v[1] is 131 and
// v[256] is 1.
std::vector<uint8_t> Sample(size_t n)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>(i * 131 + (i >> 8));
    return v;
}

// Sets the byte count from which the library derives bytes_per_second. RecordingReporter passes
// over runs without that counter.
void SetBytes(benchmark::State &state, size_t n)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}

void CrcOurs(benchmark::State &state)
{
    auto data = Sample(size_t(state.range(0)));
    // The path is a static setting shared by the whole program, so each benchmark sets the one it
    // needs and does not rely on what ran before.
    ZelCrc32::SetPath(ZelCpuPath::Auto);
    ZelCrc32 crc;
    for (auto _ : state)
        benchmark::DoNotOptimize(crc.Compute(data));
    SetBytes(state, data.size());
}

void CrcOursTable(benchmark::State &state)
{
    auto data = Sample(size_t(state.range(0)));
    ZelCrc32::SetPath(ZelCpuPath::Portable);
    ZelCrc32 crc;
    for (auto _ : state)
        benchmark::DoNotOptimize(crc.Compute(data));
    // Puts the shared setting back for whatever runs next. It stays on the portable path until the
    // loop is done.
    ZelCrc32::SetPath(ZelCpuPath::Auto);
    SetBytes(state, data.size());
}

// The reference for CrcOurs: one call over the whole buffer, starting from 0.
void CrcZlib(benchmark::State &state)
{
    auto data = Sample(size_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0, data.data(), static_cast<uInt>(data.size())));
    SetBytes(state, data.size());
}

// The direction is a template argument, so the branch in the timed loop is settled at compile
// time.
template <bool bEncrypt>
void AesOurs(benchmark::State &state, ZelCpuPath ePath)
{
    auto data = Sample(size_t(state.range(0)));
    std::vector<uint8_t> out(ZelAes::GetEcbOutputSize(data.size()));
    ZelAes::SetPath(ePath);
    ZelAes aes;
    aes.SetKey(kZelChannelKey.data(), 128);
    // Unlike the CRC path, this one is put back before the loop: the path counts while the object
    // is made and its key is set.
    ZelAes::SetPath(ZelCpuPath::Auto);
    // Without this check a machine lacking AES-NI would report another path's speed under the
    // AES-NI name. A skipped run is not recorded, so the summary prints "(no figure)" for it.
    if (ePath == ZelCpuPath::Accelerated && !aes.IsUsingAesNi()) {
        state.SkipWithError("no AES-NI");
        return;
    }
    for (auto _ : state) {
        if (bEncrypt)
            aes.EncryptEcb(data, out.data());
        else
            aes.DecryptEcb(data, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    SetBytes(state, data.size());
}

// Does the same work through OpenSSL's EVP interface with the same key and input. The masked child
// runs this function too, which is how the table code gets its reference.
template <bool bEncrypt>
void AesOpenSsl(benchmark::State &state)
{
    auto data = Sample(size_t(state.range(0)));
    // EVP_CipherUpdate may write up to a block more than it is given, hence 16 spare bytes.
    std::vector<uint8_t> out(data.size() + 16);
    std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX *)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, kZelChannelKey.data(), nullptr, bEncrypt ? 1 : 0);
    // With padding on, decryption holds back the last block for the final call, which this loop
    // never makes. With it off, each update handles all the data, provided the length is a
    // multiple of 16. ECB decrypts any such bytes, so the sample need not be real ciphertext.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    int nOut = 0;
    for (auto _ : state) {
        EVP_CipherUpdate(ctx.get(), out.data(), &nOut, data.data(), static_cast<int>(data.size()));
        benchmark::DoNotOptimize(out.data());
    }
    SetBytes(state, data.size());
}

// Times a full round trip: encode, cut into frames, reassemble, decode. Buffers and the assembler
// are made anew in each pass, so their allocation is part of the figure, while the counters carry
// on from pass to pass.
void WholeMessage(benchmark::State &state)
{
    auto data = Sample(size_t(state.range(0)));
    auto params = ZelGameChannelParams();
    ZelFrameCounters counters;
    for (auto _ : state) {
        ZelByteBuffer composed;
        ZelEncodeMessage(params, ZelAppHeader::ForCode(211000), data, composed);
        auto frames = ZelBuildMessageFrames(composed.View(), kZelFrameTypeMessage, counters.NextMessageId(), false,
                                            counters, ZelCrcMode::With);
        ZelFrameAssembler assembler;
        std::vector<ZelReceivedItem> items;
        for (const auto &frame : frames)
            assembler.Feed(frame, items);
        ZelMessage message;
        // All frames together must give exactly one item, and the count is tested before items[0]
        // is read. The check covers the decode status, not the content.
        if (items.size() != 1 || !ZelDecodeMessage(params, items[0].bytes, message).IsOk()) {
            state.SkipWithError("round trip failed");
            return;
        }
        benchmark::DoNotOptimize(message.data.data());
    }
    SetBytes(state, data.size());
}

// A hostile peer's compression layer: the channel's cap and one byte of
// zeros, deflated (some 16 KiB), behind an idle cipher layer. Declaring the
// cap as its size is the worst it can do: the stream then inflates to the
// cap before it is refused; declaring less stops it sooner.
std::vector<uint8_t> InflateBomb(uint32_t nDeclared)
{
    std::vector<uint8_t> zeros(kZelMaxMessageBytes + 1), deflated;
    ZelDeflate(zeros, deflated);
    // The vector starts out zeroed, so the first header stays all zeros and is the idle cipher
    // layer. The second header is filled in below, and the deflated stream follows both.
    std::vector<uint8_t> bytes(2 * kZelLayerHeaderBytes + deflated.size());
    ZelStoreU32(bytes.data() + kZelLayerHeaderBytes, kZelFlagCompress);
    // Within a layer header the flags are at offset 0, the declared size at 4 and the length of
    // the deflated data at 16.
    ZelStoreU32(bytes.data() + kZelLayerHeaderBytes + 4, nDeclared);
    ZelStoreU32(bytes.data() + kZelLayerHeaderBytes + 16, static_cast<uint32_t>(deflated.size()));
    std::memcpy(bytes.data() + 2 * kZelLayerHeaderBytes, deflated.data(), deflated.size());
    return bytes;
}

// The bomb through the receiving transform; bytes are the cap's, for the
// ratio with zlib inflating the same stream as far.
void BombOurs(benchmark::State &state)
{
    const std::vector<uint8_t> bomb = InflateBomb(static_cast<uint32_t>(state.range(0)));
    ZelTransform transform(kZelChannelKey.data(), 128, kZelFlagCipher, 0);
    for (auto _ : state) {
        ZelByteBuffer buffer;
        // Process works on the buffer it is handed, so each pass starts from a new copy of the
        // bomb.
        buffer.Assign(bomb);
        // Any other status, success included, means the cap did not hold, and a speed for it would
        // be meaningless.
        if (transform.Process(buffer, kZelModeReceive) != ZelTransformStatus::InflateTooLarge) {
            state.SkipWithError("the bomb was not refused");
            return;
        }
    }
    // The cap is reported whatever size was declared. For the run that declares 4000 the rate is
    // therefore not comparable with zlib, and the summary uses only the run that declares the cap.
    SetBytes(state, kZelMaxMessageBytes);
}

// zlib's own inflate of the same stream into a buffer of the cap and one
// byte, which it fills.
void BombZlib(benchmark::State &state)
{
    // The declared size does not matter here, since both headers are cut off before zlib sees the
    // stream.
    const std::vector<uint8_t> bomb = InflateBomb(0);
    const auto stream = std::span<const uint8_t>(bomb).subspan(2 * kZelLayerHeaderBytes);
    std::vector<uint8_t> out(kZelMaxMessageBytes + 1);
    for (auto _ : state) {
        // Zeroed fields make zlib use its default allocator, and inflateInit reads them.
        z_stream z{};
        inflateInit(&z);
        // The zlib field is not const by default, but inflate only reads its input.
        z.next_in = const_cast<Bytef *>(stream.data());
        z.avail_in = static_cast<uInt>(stream.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        inflate(&z, Z_SYNC_FLUSH);
        inflateEnd(&z);
        // No output space left means that all of the cap and one byte was produced, the same
        // distance the transform is measured over.
        if (z.avail_out != 0) {
            state.SkipWithError("zlib did not fill the buffer");
            return;
        }
        benchmark::DoNotOptimize(out.data());
    }
    SetBytes(state, kZelMaxMessageBytes);
}

// Takes a plain function pointer. The lambdas in RegisterAll convert to one because they capture
// nothing.
void Register(const std::string &name, void (*fn)(benchmark::State &))
{
    for (int n : kSizes)
        benchmark::RegisterBenchmark(name.c_str(), fn)->Arg(n)->MinTime(0.3);
}

// The names are keys: PrintSummary looks them up by the same text, and the child run picks its
// benchmarks by the "OpenSsl" in them. A name changed only here turns its ratio into "(no
// figure)".
void RegisterAll()
{
    Register("Crc32_Ours", CrcOurs);
    Register("Crc32_OursTable", CrcOursTable);
    Register("Crc32_Zlib", CrcZlib);
    Register("AesEnc_OursAesNi", [](benchmark::State &s) { AesOurs<true>(s, ZelCpuPath::Accelerated); });
    Register("AesDec_OursAesNi", [](benchmark::State &s) { AesOurs<false>(s, ZelCpuPath::Accelerated); });
    Register("AesEnc_OursTable", [](benchmark::State &s) { AesOurs<true>(s, ZelCpuPath::Portable); });
    Register("AesDec_OursTable", [](benchmark::State &s) { AesOurs<false>(s, ZelCpuPath::Portable); });
    Register("AesEnc_OpenSsl", AesOpenSsl<true>);
    Register("AesDec_OpenSsl", AesOpenSsl<false>);
    // These sizes are shown in the console table only, as the summary has no reference for them.
    for (int n : {16, 4000, 65536})
        benchmark::RegisterBenchmark("Message_EncodeDecode", WholeMessage)->Arg(n);
    // Arguments: the size the bomb declares.
    benchmark::RegisterBenchmark("InflateBomb_Ours", BombOurs)
        ->Arg(int64_t(kZelMaxMessageBytes))
        ->Arg(4000)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("InflateBomb_Zlib", BombZlib)->Arg(int64_t(kZelMaxMessageBytes))->Unit(
        benchmark::kMillisecond);
}

// Throughput per benchmark: the median of its runs, never the aggregate rows
// that --benchmark_repetitions adds.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    // Read by main once the benchmarks have run.
    std::map<std::string, double> m_throughput;  // bytes per second by name

    // May be called several times for one benchmark, so the rates are collected in m_runs and the
    // median is worked out again after each one.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const auto &run : runs) {
            auto it = run.counters.find("bytes_per_second");
            if (run.run_type != Run::RT_Iteration || run.error_occurred || it == run.counters.end())
                continue;
            // Built from function name and arguments alone, giving "Crc32_Ours/4000". The full run
            // name would also carry the minimum time, and the lookups would miss.
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            std::vector<double> &runsOf = m_runs[name];
            runsOf.push_back(it->second);
            std::vector<double> sorted = runsOf;
            std::sort(sorted.begin(), sorted.end());
            const size_t n = sorted.size();
            // With 3 runs this takes sorted[1]; with 4 it takes the mean of sorted[1] and
            // sorted[2].
            m_throughput[name] = n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
        }
        // The base class still prints the usual console table.
        ConsoleReporter::ReportRuns(runs);
    }

private:
    std::map<std::string, std::vector<double>> m_runs;
};

// Runs this same program again with the mask in its environment and collects the RESULT lines it
// prints. If it cannot be started, the map stays empty and the masked ratios show no figure.
std::map<std::string, double> RunMaskedOpenSsl()
{
    std::map<std::string, double> results;
    // The path uses this process's own number, because /proc/self would mean the shell that popen
    // starts. This process waits for the output, so the link stays valid.
    std::string command = std::string(kMaskedChildVariable) + "=1 OPENSSL_ia32cap='" + kOpenSslMask +
                          "' /proc/" + std::to_string(::getpid()) + "/exe --benchmark_filter=OpenSsl --benchmark_color=false 2>/dev/null";
    // The deleter is pclose, which also waits for the child to end.
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(::popen(command.c_str(), "r"), &::pclose);
    if (!pipe)
        return results;
    char szLine[512];
    while (std::fgets(szLine, sizeof(szLine), pipe.get())) {
        char szName[256];
        double dBytes = 0;
        // The child's ordinary benchmark table comes through the same pipe, so lines without the
        // marker are passed over.
        const char *pszResult = std::strstr(szLine, "RESULT ");
        // The limit of 255 leaves room for the terminating zero in szName.
        if (pszResult != nullptr && std::sscanf(pszResult, "RESULT %255s %lf", szName, &dBytes) == 2)
            results[szName] = dBytes;
    }
    return results;
}

void PrintRatio(const char *pszWhat, double dOurs, double dTheirs, double dGoal)
{
    // Zero is how the lookup reports a missing benchmark, and it must not reach the division.
    if (dOurs <= 0 || dTheirs <= 0) {
        std::printf("%-44s  (no figure)\n", pszWhat);
        return;
    }
    // For example, 8.5 GB/s against 10 GB/s is a ratio of 0.85, which meets a goal of 0.80. A
    // missed goal is only printed and does not change the exit code.
    double dRatio = dOurs / dTheirs;
    std::printf("%-44s ours %7.2f GB/s  ref %7.2f GB/s  ratio %5.2f  goal %.2f %s\n", pszWhat, dOurs / 1e9,
                dTheirs / 1e9, dRatio, dGoal, dRatio >= dGoal ? "met" : "MISSED");
}

void PrintSummary(const std::map<std::string, double> &ours, const std::map<std::string, double> &masked)
{
    // Gives 0.0 for an unknown name, which PrintRatio shows as having no figure.
    auto get = [](const std::map<std::string, double> &m, const std::string &k) {
        auto it = m.find(k);
        return it == m.end() ? 0.0 : it->second;
    };
    std::printf("\nRatios (throughput ours / reference):\n");
    for (int n : kSizes) {
        std::string s = "/";
        s += std::to_string(n);
        PrintRatio(("CRC-32 vs zlib crc32" + s).c_str(), get(ours, "Crc32_Ours" + s), get(ours, "Crc32_Zlib" + s), 0.95);
        PrintRatio(("AES-128-ECB enc AES-NI vs EVP" + s).c_str(), get(ours, "AesEnc_OursAesNi" + s),
                   get(ours, "AesEnc_OpenSsl" + s), 0.8);
        PrintRatio(("AES-128-ECB dec AES-NI vs EVP" + s).c_str(), get(ours, "AesDec_OursAesNi" + s),
                   get(ours, "AesDec_OpenSsl" + s), 0.8);
        // The table code is compared with the child's OpenSSL figures, while its own figure comes
        // from this process.
        PrintRatio(("AES-128-ECB enc table vs EVP masked" + s).c_str(), get(ours, "AesEnc_OursTable" + s),
                   get(masked, "AesEnc_OpenSsl" + s), 0.9);
        PrintRatio(("AES-128-ECB dec table vs EVP masked" + s).c_str(), get(ours, "AesDec_OursTable" + s),
                   get(masked, "AesDec_OpenSsl" + s), 0.9);
    }
    // The bomb's bytes are the cap's on both sides: refused at the cap, it
    // costs what zlib's own inflate of it does.
    const std::string cap = "/" + std::to_string(kZelMaxMessageBytes);
    PrintRatio("inflate bomb refused at the cap vs zlib", get(ours, "InflateBomb_Ours" + cap),
               get(ours, "InflateBomb_Zlib" + cap), 0.8);
}

}  // namespace

int main(int argc, char **argv)
{
    ZelLog::Init(nullptr, ZelLog::kFlagLineEnd);
    RegisterAll();
    // Consumes the library's own options from the command line, among them the filter that the
    // parent passes to its child.
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The child prints its figures in the form RunMaskedOpenSsl parses and leaves here. Going on
    // to the summary would make it start a child of its own, and so on without end.
    if (std::getenv(kMaskedChildVariable) != nullptr) {
        for (const auto &[name, dBytes] : reporter.m_throughput)
            std::printf("RESULT %s %.0f\n", name.c_str(), dBytes);
        return 0;
    }
    // The child starts only after this process has finished its own benchmarks, so the two do not
    // compete for the processor.
    PrintSummary(reporter.m_throughput, RunMaskedOpenSsl());
    benchmark::Shutdown();
    return 0;
}
