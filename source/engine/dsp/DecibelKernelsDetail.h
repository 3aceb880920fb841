#pragma once

// Internal to the decibel kernels: what each instruction set's translation unit provides to the
// dispatcher in DecibelKernels.cpp. Include nothing here that defines inline functions: a
// translation unit compiled for AVX2 must not give the linker AVX2 copies of functions the
// rest of the program shares.

#include "engine/dsp/DecibelKernels.h"

namespace DecibelKernels::detail
{
struct KernelTable
{
    int (*levelsDb) (const float* samples, float* levels, int numSamples) noexcept;
    int (*gainsFromDb) (const float* reductions, float* gains, int numSamples) noexcept;
    int (*curveTargets) (const float* levels, float* targets, int numSamples, const CurveSettings& settings) noexcept;
    int (*targetsFromSamples) (const float* samples, float* targets, int numSamples, const CurveSettings& settings, float magnitudeBelowKnee) noexcept;
    void (*crestFactorTimes) (const double* peaks, const double* means, int numSamples, double maxAttackSeconds,
                              double maxReleaseSeconds, double* crests, double* attacks, double* releases) noexcept;
};

/** crestFactorTimes one sample at a time: the scalar table's, and what the vector versions
    use for the samples after their last full step. */
void scalarCrestFactorTimes (const double* peaks, const double* means, int numSamples, double maxAttackSeconds,
                             double maxReleaseSeconds, double* crests, double* attacks, double* releases) noexcept;

// Defined by DecibelKernelsSse2.cpp, DecibelKernelsAvx2.cpp and DecibelKernelsAvx512.cpp on
// x86; a table whose entries are null on other architectures.
extern const KernelTable sse2Table;
extern const KernelTable avx2Table;
extern const KernelTable avx512Table;
} // namespace DecibelKernels::detail
