#pragma once

// Internal to HalfBandOversampler: the filter state of its stages, laid out for the vector
// kernels, and the kernels of each instruction set. Include nothing here that defines inline
// functions (see DecibelKernelsDetail.h).

namespace OversamplingKernels
{
/** Enough for JUCE's half-band designs at every order up to 3 (at most 4 allpass filters per
    path and stage). */
constexpr int maximumStages = 3;
constexpr int maximumFiltersPerPath = 8;

/** Four floats, one per lane: [left direct, right direct, left delayed, right delayed]. */
struct alignas (16) Lanes
{
    float lane[4];
};

/** The two cascades of first-order allpass filters of one direction of one 2x stage: the direct
    path of 'direct' filters and the delayed path of 'delayed' filters (direct - delayed is 0 or
    1), both channels of each. Step j runs filter j of both paths at once; where the delayed
    path has no filter j, its lanes hold a coefficient of 0 and a state of no meaning. */
struct Cascades
{
    int direct = 0, delayed = 0;
    Lanes coefficients[maximumFiltersPerPath] {};
    Lanes states[maximumFiltersPerPath] {};
};

/** One 2x stage: upsampling and downsampling filters, and the downsampler's last delayed-path
    output of each channel (lanes 2 and 3 of downDelay). */
struct Stage
{
    Cascades up, down;
    Lanes downDelay {};
};

struct Stages
{
    int count = 0;
    Stage stage[maximumStages];
};

/** Up through every stage: 'left' and 'right' (null: silence) at the base rate into the last
    stage's output, (numSamples << count) samples per channel. Returns false when the kernel
    has no code for this combination of filter counts. */
using UpFunction = bool (*) (Stages& stages, const float* left, const float* right, int numSamples, float* upLeft, float* upRight) noexcept;

/** Down through every stage: the last stage's (numSamples << count) samples per channel into
    numSamples at the base rate ('right' null: only the left channel is written). Returns false
    like UpFunction. */
using DownFunction = bool (*) (Stages& stages, const float* upLeft, const float* upRight, int numSamples, float* left, float* right) noexcept;

struct KernelTable
{
    UpFunction up;
    DownFunction down;
};

// Defined by OversamplingKernelsSse2.cpp, OversamplingKernelsAvx2.cpp and
// OversamplingKernelsAvx512.cpp on x86; tables whose entries are null elsewhere.
extern const KernelTable sse2Table;
extern const KernelTable avx2Table;
extern const KernelTable avx512Table;
} // namespace OversamplingKernels
