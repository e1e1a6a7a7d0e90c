#pragma once
// Makes the hand-over of a posted event visible to ThreadSanitizer. Qt's
// posted-event queue is guarded by a lock inside the uninstrumented library,
// so an event built on a worker thread (with the payload it carries) and
// read on the UI thread looks like a race. The poster announces the event
// once it is built; the receiver takes it before reading it. Both compile to
// nothing outside ThreadSanitizer builds.
#if defined(__SANITIZE_THREAD__)
#define MJ_TSAN_HAND_OVER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MJ_TSAN_HAND_OVER 1
#endif
#endif

#if defined(MJ_TSAN_HAND_OVER)
extern "C" void __tsan_acquire(void *pAddress);
extern "C" void __tsan_release(void *pAddress);
#endif

namespace platform {

inline void AnnounceHandOver([[maybe_unused]] void *pEvent)
{
#if defined(MJ_TSAN_HAND_OVER)
    __tsan_release(pEvent);
#endif
}

inline void TakeHandOver([[maybe_unused]] void *pEvent)
{
#if defined(MJ_TSAN_HAND_OVER)
    __tsan_acquire(pEvent);
#endif
}

}  // namespace platform
