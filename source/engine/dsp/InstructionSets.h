#pragma once

/** The instruction sets the signal path's vector kernels are compiled for, and the one in force.

    Each kernel has a translation unit per instruction set, compiled for that set alone, and all
    of them give the same bits. The one in force is chosen once, while the module loads: the
    widest that the CPU and the operating system support (AVX-512, AVX2 with FMA, or SSE2, the
    x86-64 baseline and the only choice of 32-bit builds), so that the plug-in loads on any x86
    CPU. Other architectures run the scalar code.
*/
enum class InstructionSet
{
    scalar, // plain C++, one sample at a time
    sse2,
    avx2,
    avx512
};

namespace InstructionSets
{
/** Whether this CPU and operating system can run code compiled for the set. */
bool cpuSupports (InstructionSet set) noexcept;

/** The widest set this CPU supports. */
InstructionSet widestSupported() noexcept;

/** The set every kernel uses. */
InstructionSet inForce() noexcept;

/** Makes every kernel use another set (one the CPU supports; others are ignored), so that a
    benchmark can measure each set in one run. The plug-in itself never calls this: it always
    runs the widest set. Any thread; the kernels pick the change up at their next call. */
void putInForce (InstructionSet set) noexcept;

const char* nameOf (InstructionSet set) noexcept;
} // namespace InstructionSets
