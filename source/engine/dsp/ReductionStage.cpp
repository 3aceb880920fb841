#include "engine/dsp/ReductionStage.h"

#include "engine/dsp/DecibelKernels.h"

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
#endif

float timeConstantCoefficient (float sampleRate, float seconds, float oversamplingFactor) noexcept
{
    const float samples = sampleRate * seconds * oversamplingFactor;
    return 1.0f - static_cast<float> (std::exp (static_cast<double> (-1.0f / samples)));
}

float ReductionStage::coefficientFor (float seconds) const noexcept
{
    // The per-block update sets the attack and the release every block, mostly to the times
    // they had: the last two coefficients are kept with what they were computed from.
    const float rate = static_cast<float> (sampleRate);

    for (const auto& known : knownCoefficients)
        if (known.seconds == seconds && known.sampleRate == rate && known.oversamplingFactor == oversamplingFactor)
            return known.coefficient;

    const float coefficient = timeConstantCoefficient (rate, seconds, oversamplingFactor);
    knownCoefficients[1] = knownCoefficients[0];
    knownCoefficients[0] = { rate, seconds, oversamplingFactor, coefficient };
    return coefficient;
}

void ReductionStage::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    attackCoefficient = coefficientFor (attackSeconds);
    releaseCoefficient = coefficientFor (releaseSeconds);
}

void ReductionStage::setRatio (float newRatio)
{
    ratio.store (newRatio, std::memory_order_relaxed);
    slope = 1.0f / newRatio - 1.0f;
}

void ReductionStage::setThreshold (float newThresholdDb)
{
    thresholdDb.store (newThresholdDb, std::memory_order_relaxed);
}

void ReductionStage::setKneeWidth (float newKneeWidthDb)
{
    kneeWidthDb.store (newKneeWidthDb, std::memory_order_relaxed);
    halfKneeWidthDb = newKneeWidthDb * 0.5f;
}

void ReductionStage::setAttackMs (float milliseconds)
{
    attackSeconds = milliseconds / 1000.0f;
    attackCoefficient = coefficientFor (attackSeconds);
}

void ReductionStage::setReleaseMs (float milliseconds)
{
    releaseSeconds = milliseconds / 1000.0f;
    releaseCoefficient = coefficientFor (releaseSeconds);
}

void ReductionStage::holdRelease()
{
    releaseSeconds = std::numeric_limits<float>::infinity();
    releaseCoefficient = 0.0f;
}

namespace
{
/** The attack/release smoothing of a block of targets, in place: each target becomes the
    smoothed reduction. The only serial part of the gain computer: one short chain of float
    operations per sample. Both candidate steps are formed and one is selected by a mask, so
    that the direction of the step, which changes from sample to sample with the waveform,
    costs no branch. Returns the state after the last sample and leaves the deepest (lowest)
    state of the block, 0 or below, in 'deepest'. */
float smoothReductions (float* values, int numSamples, float state, float attack, float release, float& deepest) noexcept
{
#if defined(__SSE2__) || defined(_M_X64)
    const auto attackCoefficient = _mm_set_ss (attack);
    const auto releaseCoefficient = _mm_set_ss (release);
    const auto zero = _mm_setzero_ps();
    auto current = _mm_set_ss (state);
    auto lowest = zero;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto difference = _mm_sub_ss (_mm_load_ss (values + i), current);
        const auto attacked = _mm_add_ss (current, _mm_mul_ss (difference, attackCoefficient));
        const auto released = _mm_add_ss (current, _mm_mul_ss (difference, releaseCoefficient));
        const auto deepens = _mm_cmplt_ss (difference, zero);
        current = _mm_or_ps (_mm_and_ps (deepens, attacked), _mm_andnot_ps (deepens, released));
        _mm_store_ss (values + i, current);
        lowest = _mm_min_ss (current, lowest); // current < lowest ? current : lowest
    }

    deepest = _mm_cvtss_f32 (lowest);
    return _mm_cvtss_f32 (current);
#else
    float lowest = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        const float difference = values[i] - state;
        const float attacked = state + difference * attack;
        const float released = state + difference * release;
        state = difference < 0.0f ? attacked : released;
        values[i] = state;
        lowest = state < lowest ? state : lowest;
    }

    deepest = lowest;
    return state;
#endif
}
} // namespace

void ReductionStage::renderReductionDb (const float* detector, float* output, int numSamples)
{
    // One copy of the curve for the whole block. The deepest reduction is published once, at
    // the end: a meter that reads it while a block renders sees the last block's value.
    DecibelKernels::CurveSettings curve;
    curve.thresholdDb = thresholdDb.load (std::memory_order_relaxed);
    curve.halfKneeWidthDb = halfKneeWidthDb;
    curve.kneeWidthDb = kneeWidthDb.load (std::memory_order_relaxed);
    curve.slope = slope;
    curve.reductionLimitDb = reductionLimitDb;

    // Level, static curve and floor for all samples at once (a NaN detector sample lands on
    // the floor, so the smoothing state stays finite whatever the input carried), then the
    // smoothing, sample by sample.
    DecibelKernels::targetsFromSamples (detector, output, numSamples, curve);

    float deepest = 0.0f;
    smoothedReductionDb = smoothReductions (output, numSamples, smoothedReductionDb, attackCoefficient, releaseCoefficient, deepest);
    deepestReductionDb.store (deepest);
}

void ReductionStage::renderGains (const float* detector, float* output, int numSamples)
{
    renderReductionDb (detector, output, numSamples);
    DecibelKernels::gainsFromDb (output, output, numSamples);
}
