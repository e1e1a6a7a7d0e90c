#pragma once
// The most heap bytes held at once while a meter is open, above what was
// held when it opened. It hooks the sanitizer runtime's allocator, so it
// measures only in sanitizer builds; elsewhere IsAvailable() is false and
// the tests that need it skip that check. One meter at a time, opened and
// read on one thread; the allocations of every thread count (the page view
// lays out on Qt's pool too), so the counts are atomic.
#include <atomic>
#include <cstddef>
#include <cstdint>

extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void *, size_t),
                                              void (*)(const volatile void *)) __attribute__((weak));
size_t __sanitizer_get_allocated_size(const volatile void *) __attribute__((weak));
}

namespace fixtures {

class AllocationMeter {
public:
    AllocationMeter()
    {
        static const bool s_bInstalled = Install();
        m_bAvailable = s_bInstalled;
        Counts &c = State();
        c.nHeld = 0;
        c.nPeak = 0;
        c.bOpen = true;
    }
    ~AllocationMeter() { State().bOpen = false; }
    AllocationMeter(const AllocationMeter &) = delete;
    AllocationMeter &operator=(const AllocationMeter &) = delete;

    bool IsAvailable() const { return m_bAvailable; }
    uint64_t GetPeakBytes() const { return static_cast<uint64_t>(State().nPeak.load()); }

private:
    struct Counts {
        std::atomic<int64_t> nHeld;
        std::atomic<int64_t> nPeak;
        std::atomic<bool> bOpen;
    };
    static Counts &State()
    {
        static Counts s_counts{};
        return s_counts;
    }
    static void OnMalloc(const volatile void *, size_t nBytes)
    {
        Counts &c = State();
        if (!c.bOpen)
            return;
        const int64_t nHeld = c.nHeld.fetch_add(static_cast<int64_t>(nBytes)) + static_cast<int64_t>(nBytes);
        int64_t nPeak = c.nPeak.load();
        while (nHeld > nPeak && !c.nPeak.compare_exchange_weak(nPeak, nHeld)) {
        }
    }
    // A block from before the meter opened and freed inside it lowers the
    // count; the tests open the meter before they make what they measure.
    static void OnFree(const volatile void *p)
    {
        Counts &c = State();
        if (c.bOpen && p != nullptr)
            c.nHeld.fetch_sub(static_cast<int64_t>(__sanitizer_get_allocated_size(p)));
    }
    static bool Install()
    {
        if (__sanitizer_install_malloc_and_free_hooks == nullptr || __sanitizer_get_allocated_size == nullptr)
            return false;
        return __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
    }

    bool m_bAvailable = false;
};

}  // namespace fixtures
