#pragma once

#include "engine/dsp/DecibelKernels.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define QUELLMARK_SMOOTHING_SSE2 1
#else
 #define QUELLMARK_SMOOTHING_SSE2 0
#endif

/** Smoothing coefficient for a time constant, in single precision:
    1 - exp (-1 / (sampleRate * seconds * oversamplingFactor)).
    The product is formed left to right in float; +infinity seconds gives 0, 0 seconds gives 1. */
float timeConstantCoefficient (float sampleRate, float seconds, float oversamplingFactor) noexcept;

/** Nothing runs alongside the gain computer's smoothing (see ReductionStage::renderGains). */
struct NothingAlongside
{
    struct Running
    {
        void operator() (int) const noexcept {}
    };

    Running begin() const noexcept { return {}; }
    void end (Running) const noexcept {}
};

/** Two computations alongside the gain computer's smoothing, each sample the first, then the
    second. */
template <typename First, typename Second>
struct BothAlongside
{
    struct Running
    {
        void operator() (int i) noexcept
        {
            first (i);
            second (i);
        }

        typename First::Running first;
        typename Second::Running second;
    };

    Running begin() noexcept { return { first.begin(), second.begin() }; }

    void end (Running running) noexcept
    {
        first.end (running.first);
        second.end (running.second);
    }

    First first;
    Second second;
};

/** The compressor's gain computer.

    Turns a detector signal into per-sample gains: the level of each sample in dB, a static
    soft-knee curve with a floor, and attack/release smoothing of the gain reduction in the dB
    domain. It also keeps the threshold, knee, ratio, floor and time constants in force, which
    the parameter listener, the per-block update and the automatic settings write.
*/
class ReductionStage
{
public:
    ReductionStage() = default;

    /** The coefficients for the sample rate; then reset. */
    void prepare (double newSampleRate);

    /** Clears the smoothing: no gain reduction. The curve and the times stay as they are set. */
    void reset() noexcept;

    void setRatio (float newRatio);
    void setThreshold (float newThresholdDb);
    void setKneeWidth (float newKneeWidthDb);
    void setAttackMs (float milliseconds);
    void setReleaseMs (float milliseconds);

    /** Freezes the release: the reduction can still deepen but does not recover. */
    void holdRelease();

    /** Writes the smoothed gain reduction in dB for each detector sample. */
    void renderReductionDb (const float* detector, float* output, int numSamples);

    /** Like renderReductionDb, then turns each value into a linear gain factor.

        The smoothing is one chain of dependent operations, sample after sample; everything
        else is computed for many samples at once around it, in runs of a few dozen samples.
        Another serial computation (the crest factor's detectors) can run inside the smoothing
        loop, so that the CPU overlaps its chain with the smoothing's instead of following it:
        for each run, 'alongside.begin()' gives a small value that the loop keeps in registers
        and calls once for each sample i of the run, in order, and 'alongside.end (running)'
        takes it back. */
    template <typename Alongside = NothingAlongside>
    void renderGains (const float* detector, float* output, int numSamples, Alongside&& alongside = {});

    /** Coefficient for a time in seconds at this stage's sample rate and oversampling factor. */
    float coefficientFor (float seconds) const noexcept;

    /** What one signal path carries through the smoothing: its smoothed reduction and the
        coefficients of its oversampling factor. While the compressor fades from one path to
        another, the path fading out renders with a Smoothing of its own. */
    struct Smoothing
    {
        float reductionDb = 0.0f;
        float attackCoefficient = 0.0f;
        float releaseCoefficient = 0.0f;
    };

    Smoothing smoothing() const noexcept { return { smoothedReductionDb, attackCoefficient, releaseCoefficient }; }
    void setSmoothing (const Smoothing& s) noexcept;

    /** The coefficients of the attack and release in force at another oversampling factor. */
    Smoothing smoothingAtFactor (float factor, float reductionDb) const noexcept;

    double sampleRate = 0.0;
    float oversamplingFactor = 1.0f;

    juce::AudioParameterFloat* limitGrParam = nullptr;
    juce::AudioParameterFloat* limitGrSmallUIParam = nullptr;

    // The curve in force. Written on the audio thread only; the editor reads the knee width,
    // threshold and ratio for its histogram, so those three are atomic.
    std::atomic<float> kneeWidthDb { 0.0f };
    float halfKneeWidthDb = 0.0f;
    std::atomic<float> thresholdDb { 0.0f };
    float attackSeconds = 0.01f;
    float releaseSeconds = 0.15f;
    float slope = -0.8f;
    std::atomic<float> ratio { 5.0f };

    /** Deepest smoothed reduction of the last rendered block (0 dB or below), stored once at the
        end of each block; read by the editor's meters and by the release hold. */
    std::atomic<float> deepestReductionDb { 0.0f };

    float smoothedReductionDb = 0.0f;
    float reductionLimitDb = -60.0f;
    float attackCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;

private:
    /** How the smoothing chooses between the attacked and the released value of a sample. By
        the direction of the step, as the scalar code does; or, the same choice whenever both
        coefficients are finite and non-negative, the lower of the two values when the attack
        coefficient is the larger (a deeper target moves the state further with it) and the
        higher one otherwise, which is one operation shorter in the chain. */
    enum class Choice
    {
        lower,
        higher,
        byDirection
    };

    /** What a block renders with, read once at its start. */
    struct BlockSettings
    {
        DecibelKernels::CurveSettings curve;
        float magnitudeBelowKnee = 0.0f;
        float attack = 0.0f, release = 0.0f;
        Choice choice = Choice::byDirection;
    };

    BlockSettings settingsForBlock() const noexcept;

    /** The samples the smoothing takes in one go (see render): a multiple of every instruction
        set's vector width. */
    static constexpr int smoothingRun = 32;

    template <bool toGains, typename Alongside>
    void render (const float* detector, float* output, int numSamples, Alongside& alongside);

    template <Choice choice, typename Alongside>
    static float smooth (float* values, int numSamples, float state, const BlockSettings& block, float& deepest, int firstIndex, Alongside& alongside) noexcept;

    /** A coefficient and the inputs it was computed from (NaN inputs never match). */
    struct KnownCoefficient
    {
        float sampleRate = std::numeric_limits<float>::quiet_NaN();
        float seconds = 0.0f;
        float oversamplingFactor = 0.0f;
        float coefficient = 0.0f;
    };

    mutable std::array<KnownCoefficient, 2> knownCoefficients {};

    /** The knee bound of the targets kernel and the threshold and half knee it belongs to. */
    struct KnownKneeBound
    {
        float thresholdDb = std::numeric_limits<float>::quiet_NaN();
        float halfKneeWidthDb = 0.0f;
        float magnitude = 0.0f;
    };

    mutable KnownKneeBound knownKneeBound;
};

//==============================================================================
template <ReductionStage::Choice choice, typename Alongside>
float ReductionStage::smooth (float* values, int numSamples, float state, const BlockSettings& block, float& deepest, int firstIndex, Alongside& alongside) noexcept
{
    // Each target becomes the smoothed reduction, in place; 'deepest' keeps the lowest state.
#if QUELLMARK_SMOOTHING_SSE2
    const auto attack = _mm_set_ss (block.attack);
    const auto release = _mm_set_ss (block.release);
    auto current = _mm_set_ss (state);
    auto lowest = _mm_set_ss (deepest);
    auto running = alongside.begin();

    for (int i = 0; i < numSamples; ++i)
    {
        const auto difference = _mm_sub_ss (_mm_load_ss (values + i), current);
        const auto attacked = _mm_add_ss (current, _mm_mul_ss (difference, attack));
        const auto released = _mm_add_ss (current, _mm_mul_ss (difference, release));

        if constexpr (choice == Choice::lower)
        {
            current = _mm_min_ss (attacked, released);
        }
        else if constexpr (choice == Choice::higher)
        {
            current = _mm_max_ss (attacked, released);
        }
        else
        {
            const auto deepens = _mm_cmplt_ss (difference, _mm_setzero_ps());
            current = _mm_or_ps (_mm_and_ps (deepens, attacked), _mm_andnot_ps (deepens, released));
        }

        _mm_store_ss (values + i, current);
        lowest = _mm_min_ss (current, lowest); // current < lowest ? current : lowest
        running (firstIndex + i);
    }

    alongside.end (running);
    deepest = _mm_cvtss_f32 (lowest);
    return _mm_cvtss_f32 (current);
#else
    auto running = alongside.begin();

    for (int i = 0; i < numSamples; ++i)
    {
        const float difference = values[i] - state;
        const float attacked = state + difference * block.attack;
        const float released = state + difference * block.release;
        state = difference < 0.0f ? attacked : released;
        values[i] = state;
        deepest = state < deepest ? state : deepest;
        running (firstIndex + i);
    }

    alongside.end (running);
    return state;
#endif
}

template <bool toGains, typename Alongside>
void ReductionStage::render (const float* detector, float* output, int numSamples, Alongside& alongside)
{
    // The deepest reduction is published once, at the end: a meter that reads it while a
    // block renders sees the last block's value.
    const auto block = settingsForBlock();
    float state = smoothedReductionDb;
    float deepest = 0.0f;

    // In runs of a few samples, in place in the output: level, static curve and floor of a run
    // at once (a NaN detector sample lands on the floor, so the smoothing state stays finite
    // whatever the input carried), then the run's smoothing, sample by sample, then its gains
    // at once. The runs are interleaved: while one run's smoothing goes from sample to sample,
    // the next run's targets and the gains of the run before, which do not depend on it, come
    // right after it in the code, so the CPU works them out while the smoothing's chain runs.
    const auto targetsOfRun = [&] (int start)
    {
        if (start < numSamples)
            DecibelKernels::targetsFromSamples (detector + start, output + start, std::min (smoothingRun, numSamples - start), block.curve, block.magnitudeBelowKnee);
    };

    targetsOfRun (0);

    for (int start = 0; start < numSamples; start += smoothingRun)
    {
        const int length = std::min (smoothingRun, numSamples - start);
        float* values = output + start;

        switch (block.choice)
        {
            case Choice::lower: state = smooth<Choice::lower> (values, length, state, block, deepest, start, alongside); break;
            case Choice::higher: state = smooth<Choice::higher> (values, length, state, block, deepest, start, alongside); break;
            case Choice::byDirection: state = smooth<Choice::byDirection> (values, length, state, block, deepest, start, alongside); break;
        }

        targetsOfRun (start + smoothingRun);

        if constexpr (toGains)
            if (start > 0)
                DecibelKernels::gainsFromDb (values - smoothingRun, values - smoothingRun, smoothingRun);
    }

    if constexpr (toGains)
    {
        if (numSamples > 0)
        {
            const int lastStart = (numSamples - 1) / smoothingRun * smoothingRun;
            DecibelKernels::gainsFromDb (output + lastStart, output + lastStart, numSamples - lastStart);
        }
    }

    smoothedReductionDb = state;
    deepestReductionDb.store (deepest);
}

template <typename Alongside>
void ReductionStage::renderGains (const float* detector, float* output, int numSamples, Alongside&& alongside)
{
    render<true> (detector, output, numSamples, alongside);
}
