#include "engine/dsp/InstructionSets.h"

#include <atomic>
#include <initializer_list>

namespace InstructionSets
{
bool cpuSupports (InstructionSet set) noexcept
{
    if (set == InstructionSet::scalar)
        return true;

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
    // The compiler's checks include the operating system's support for the wider registers.
    __builtin_cpu_init();

   #if defined(__x86_64__)
    switch (set)
    {
        case InstructionSet::sse2: return true;
        case InstructionSet::avx2: return __builtin_cpu_supports ("avx2") != 0 && __builtin_cpu_supports ("fma") != 0;
        case InstructionSet::avx512:
            return __builtin_cpu_supports ("avx512f") != 0 && __builtin_cpu_supports ("avx512vl") != 0
                && __builtin_cpu_supports ("avx2") != 0 && __builtin_cpu_supports ("fma") != 0;
        case InstructionSet::scalar: return true;
    }
   #else
    // 32-bit builds keep to SSE2.
    if (set == InstructionSet::sse2)
        return __builtin_cpu_supports ("sse2") != 0;
   #endif
#endif

    return false;
}

InstructionSet widestSupported() noexcept
{
    for (auto set : { InstructionSet::avx512, InstructionSet::avx2, InstructionSet::sse2 })
        if (cpuSupports (set))
            return set;

    return InstructionSet::scalar;
}

namespace
{
constexpr int notYetChosen = -1;

// Constant-initialised, so that it holds its value before any static constructor runs; the
// first kernel call (or the module's loading, below) makes the choice.
std::atomic<int> setInForce { notYetChosen };

[[maybe_unused]] const bool choiceMadeWhileLoading = (inForce(), true);
} // namespace

InstructionSet inForce() noexcept
{
    const auto set = setInForce.load (std::memory_order_relaxed);

    if (set != notYetChosen)
        return static_cast<InstructionSet> (set);

    // Everyone who gets here makes the same choice.
    const auto widest = widestSupported();
    setInForce.store (static_cast<int> (widest), std::memory_order_relaxed);
    return widest;
}

void putInForce (InstructionSet set) noexcept
{
    if (cpuSupports (set))
        setInForce.store (static_cast<int> (set), std::memory_order_relaxed);
}

const char* nameOf (InstructionSet set) noexcept
{
    switch (set)
    {
        case InstructionSet::scalar: return "scalar";
        case InstructionSet::sse2: return "SSE2";
        case InstructionSet::avx2: return "AVX2";
        case InstructionSet::avx512: return "AVX-512";
    }

    return "?";
}
} // namespace InstructionSets
