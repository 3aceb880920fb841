#pragma once

// Internal to HalfBandOversampler: the vector kernels, written once with SSE intrinsics and
// included by each instruction set's translation unit, which compiles them for its own set
// (wider sets give the same four-lane code more registers and three-operand instructions).
// Everything here has internal linkage. Use no library functions here (see
// DecibelKernelsDetail.h).
//
// Both channels and both paths of a 2x stage run in the four lanes of one vector, [left direct,
// right direct, left delayed, right delayed], each lane with the float operations of JUCE's
// scalar code in the same order: per filter, output = alpha * input + state, then state =
// input - alpha * output. Every stage of the chain runs inside the loop over the base-rate
// samples, so the recursions of all stages are in flight together; each stage only waits for
// its own filters' previous sample.

#include "engine/dsp/OversamplingKernels.h"

#include <emmintrin.h>

namespace
{
using OversamplingKernels::Cascades;
using OversamplingKernels::Stages;

/** The cascades of one direction of one stage, held in registers while a block runs. */
template <int Direct, int Delayed>
struct Cascade
{
    static_assert (Direct == Delayed || Direct == Delayed + 1, "the direct path has as many filters as the delayed one, or one more");

    static constexpr int direct = Direct;
    static constexpr int delayed = Delayed;

    __m128 coefficient[(unsigned) Direct];
    __m128 state[(unsigned) Direct];
    __m128 delay; // downsampling: the previous result, whose upper lanes are the delayed path's output

    static bool fits (const Cascades& c) noexcept { return c.direct == Direct && c.delayed == Delayed; }

    void load (const Cascades& c, const OversamplingKernels::Lanes& delayLanes) noexcept
    {
        for (int j = 0; j < Direct; ++j)
        {
            coefficient[j] = _mm_loadu_ps (c.coefficients[j].lane);
            state[j] = _mm_loadu_ps (c.states[j].lane);
        }

        delay = _mm_loadu_ps (delayLanes.lane);
    }

    void store (Cascades& c, OversamplingKernels::Lanes& delayLanes) const noexcept
    {
        for (int j = 0; j < Direct; ++j)
            _mm_storeu_ps (c.states[j].lane, state[j]);

        _mm_storeu_ps (delayLanes.lane, delay);
    }

    /** One sample through both paths: the direct lanes of x through the direct path, the
        delayed lanes through the delayed path. */
    __m128 run (__m128 x) noexcept
    {
        __m128 value = x;
        __m128 delayedOutput = x;

        for (int j = 0; j < Direct; ++j)
        {
            const __m128 output = _mm_add_ps (_mm_mul_ps (coefficient[j], value), state[j]);
            state[j] = _mm_sub_ps (value, _mm_mul_ps (coefficient[j], output));
            value = output;

            if (j + 1 == Delayed)
                delayedOutput = value;
        }

        if constexpr (Direct == Delayed)
            return value;
        else
            return _mm_shuffle_ps (value, delayedOutput, _MM_SHUFFLE (3, 2, 1, 0)); // direct lanes, then delayed lanes
    }
};

/** The cascades of one direction of every stage, first stage first. */
template <typename... Stage>
struct Chain;

template <>
struct Chain<>
{
    static constexpr int size = 0;

    bool fits (const Stages&, Cascades OversamplingKernels::Stage::*, int) const noexcept { return true; }
    void load (const Stages&, Cascades OversamplingKernels::Stage::*, int) noexcept {}
    void store (Stages&, Cascades OversamplingKernels::Stage::*, bool, int) const noexcept {}
};

template <typename First, typename... Rest>
struct Chain<First, Rest...>
{
    static constexpr int size = 1 + sizeof...(Rest);

    First first;
    Chain<Rest...> rest;

    bool fits (const Stages& stages, Cascades OversamplingKernels::Stage::*direction, int k = 0) const noexcept
    {
        return (k > 0 || stages.count == size) && First::fits (stages.stage[k].*direction) && rest.fits (stages, direction, k + 1);
    }

    void load (const Stages& stages, Cascades OversamplingKernels::Stage::*direction, int k = 0) noexcept
    {
        first.load (stages.stage[k].*direction, stages.stage[k].downDelay);
        rest.load (stages, direction, k + 1);
    }

    void store (Stages& stages, Cascades OversamplingKernels::Stage::*direction, bool withDelay, int k = 0) const noexcept
    {
        OversamplingKernels::Lanes unused;
        first.store (stages.stage[k].*direction, withDelay ? stages.stage[k].downDelay : unused);
        rest.store (stages, direction, withDelay, k + 1);
    }
};

//==============================================================================
/** The chain's first stage upsamples one sample [L, R, L, R] of its input rate into two, and
    hands each on; the last stage writes its two samples of each channel. */
template <typename First, typename... Rest>
inline void upFrom (Chain<First, Rest...>& chain, __m128 x, float*& upLeft, float*& upRight) noexcept
{
    const __m128 result = chain.first.run (x); // [L even, R even, L odd, R odd]

    if constexpr (sizeof...(Rest) == 0)
    {
        const __m128 byChannel = _mm_shuffle_ps (result, result, _MM_SHUFFLE (3, 1, 2, 0)); // [L even, L odd, R even, R odd]
        _mm_storel_pi (reinterpret_cast<__m64*> (upLeft), byChannel);
        _mm_storeh_pi (reinterpret_cast<__m64*> (upRight), byChannel);
        upLeft += 2;
        upRight += 2;
    }
    else
    {
        upFrom (chain.rest, _mm_movelh_ps (result, result), upLeft, upRight);
        upFrom (chain.rest, _mm_movehl_ps (result, result), upLeft, upRight);
    }
}

/** The chain's first stage downsamples two samples of its input rate into one, [L, R] in the
    lower lanes: the last stage reads its two samples of each channel, the others take two of
    the next stage's. */
template <typename First, typename... Rest>
inline __m128 downTo (Chain<First, Rest...>& chain, const float*& upLeft, const float*& upRight) noexcept
{
    __m128 x; // [L even, R even, L odd, R odd]

    if constexpr (sizeof...(Rest) == 0)
    {
        __m128 byChannel = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (upLeft));
        byChannel = _mm_loadh_pi (byChannel, reinterpret_cast<const __m64*> (upRight));
        x = _mm_shuffle_ps (byChannel, byChannel, _MM_SHUFFLE (3, 1, 2, 0));
        upLeft += 2;
        upRight += 2;
    }
    else
    {
        const __m128 even = downTo (chain.rest, upLeft, upRight);
        const __m128 odd = downTo (chain.rest, upLeft, upRight);
        x = _mm_movelh_ps (even, odd);
    }

    auto& stage = chain.first;
    const __m128 result = stage.run (x); // [L direct, R direct, L delayed, R delayed]
    const __m128 output = _mm_mul_ps (_mm_add_ps (_mm_movehl_ps (stage.delay, stage.delay), result), _mm_set1_ps (0.5f));
    stage.delay = result;
    return output;
}

//==============================================================================
template <typename ChainType>
bool upThrough (Stages& stages, const float* left, const float* right, int numSamples, float* upLeft, float* upRight) noexcept
{
    ChainType chain;

    if (! chain.fits (stages, &OversamplingKernels::Stage::up))
        return false;

    chain.load (stages, &OversamplingKernels::Stage::up);

    // A mono block: the right lanes carry silence.
    const float silence = 0.0f;
    const float* rightSamples = right != nullptr ? right : &silence;
    const int rightStep = right != nullptr ? 1 : 0;

    for (int i = 0; i < numSamples; ++i)
    {
        const __m128 pair = _mm_unpacklo_ps (_mm_load_ss (left + i), _mm_load_ss (rightSamples + i * rightStep));
        upFrom (chain, _mm_movelh_ps (pair, pair), upLeft, upRight);
    }

    chain.store (stages, &OversamplingKernels::Stage::up, false);
    return true;
}

template <typename ChainType>
bool downThrough (Stages& stages, const float* upLeft, const float* upRight, int numSamples, float* left, float* right) noexcept
{
    ChainType chain;

    if (! chain.fits (stages, &OversamplingKernels::Stage::down))
        return false;

    chain.load (stages, &OversamplingKernels::Stage::down);

    // A mono block: the right lanes are computed and dropped.
    float dropped = 0.0f;
    float* rightSamples = right != nullptr ? right : &dropped;
    const int rightStep = right != nullptr ? 1 : 0;

    for (int i = 0; i < numSamples; ++i)
    {
        const __m128 output = downTo (chain, upLeft, upRight);
        _mm_store_ss (left + i, output);
        _mm_store_ss (rightSamples + i * rightStep, _mm_shuffle_ps (output, output, _MM_SHUFFLE (1, 1, 1, 1)));
    }

    chain.store (stages, &OversamplingKernels::Stage::down, true);
    return true;
}

// The filter counts of JUCE's half-band designs at maximum quality: up (4, 3), (3, 2), (2, 2)
// and down (3, 3), (2, 2), (2, 1) for the first, second and third stage.
using Up1 = Chain<Cascade<4, 3>>;
using Up2 = Chain<Cascade<4, 3>, Cascade<3, 2>>;
using Up3 = Chain<Cascade<4, 3>, Cascade<3, 2>, Cascade<2, 2>>;
using Down1 = Chain<Cascade<3, 3>>;
using Down2 = Chain<Cascade<3, 3>, Cascade<2, 2>>;
using Down3 = Chain<Cascade<3, 3>, Cascade<2, 2>, Cascade<2, 1>>;

bool upKernel (Stages& stages, const float* left, const float* right, int numSamples, float* upLeft, float* upRight) noexcept
{
    return upThrough<Up1> (stages, left, right, numSamples, upLeft, upRight)
        || upThrough<Up2> (stages, left, right, numSamples, upLeft, upRight)
        || upThrough<Up3> (stages, left, right, numSamples, upLeft, upRight);
}

bool downKernel (Stages& stages, const float* upLeft, const float* upRight, int numSamples, float* left, float* right) noexcept
{
    return downThrough<Down1> (stages, upLeft, upRight, numSamples, left, right)
        || downThrough<Down2> (stages, upLeft, upRight, numSamples, left, right)
        || downThrough<Down3> (stages, upLeft, upRight, numSamples, left, right);
}

constexpr OversamplingKernels::KernelTable oversamplingKernelTable { upKernel, downKernel };
} // namespace
