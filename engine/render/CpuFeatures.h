#pragma once
// What the processor offers beyond the build's baseline, asked once per
// process; the drawing loops that use it pick their path at run time.
namespace engine {

#if defined(__x86_64__) && defined(__GNUC__)
inline bool HasAvx2()
{
    static const bool s_bAvx2 = __builtin_cpu_supports("avx2") != 0;
    return s_bAvx2;
}
#endif

}  // namespace engine
