/*
 * Scalar reference expressions for the gain computer's conversions, and dispatch of the block
 * versions. Each block function takes a kernel table, either for the named instruction set or for
 * the one InstructionSets::inForce reports, and calls its matching entry. The scalar table serves
 * the scalar set and counts every sample as done by the scalar expression. targetsFromSamples
 * works out magnitudeBelowKnee on each call when given a set; the overload without a set takes it
 * from the caller.
 */
#include "engine/dsp/DecibelKernelsDetail.h"

#include <cfloat>
#include <cmath>

namespace DecibelKernels
{
float levelDb (float sample) noexcept
{
    // The logarithm is rounded to float before the float multiply by 20, an order levelsOf keeps.
    // An input of 0 gives log10 (0) = -infinity.
    return 20.0f * static_cast<float> (std::log10 (static_cast<double> (std::abs (sample))));
}

float gainFromDb (float reductionDb) noexcept
{
    // The multiply by 0.05f is done in float before widening, as gainsOf does it, so both paths
    // feed the same value to the power.
    return static_cast<float> (std::pow (10.0, static_cast<double> (reductionDb * 0.05f)));
}

float curveTarget (float level, const CurveSettings& settings) noexcept
{
    const float overshoot = level - settings.thresholdDb;
    const float halfKnee = settings.halfKneeWidthDb;

    float curve;

    // With a half knee of 0 the knee branch is never reached, since overshoot <= 0 takes the first
    // branch, so a knee width of 0 is never divided by. A NaN level fails both tests, takes the
    // straight branch, and lands on the floor.
    if (overshoot <= -halfKnee)
        curve = 0.0f;
    else if (overshoot <= halfKnee)
        curve = settings.slope * 0.5f * (overshoot + halfKnee) * (overshoot + halfKnee) / settings.kneeWidthDb;
    else
        curve = overshoot * settings.slope;

    return curve >= settings.reductionLimitDb ? curve : settings.reductionLimitDb;
}

float magnitudeBelowKnee (const CurveSettings& settings) noexcept
{
    // No magnitude is below 0, so the shortcut in targetsFromSamples is then off.
    if (! std::isfinite (settings.thresholdDb) || ! std::isfinite (settings.halfKneeWidthDb))
        return 0.0f;

    // A magnitude 2^-10 (0.0085 dB) below the knee's start: its level, rounded twice to float,
    // still lies below it by far more than those roundings can move it.
    const double kneeStartDb = (double) settings.thresholdDb - (double) settings.halfKneeWidthDb;
    // E.g. threshold -20 dB with a half knee of 3 dB: the knee starts at -23 dB, about 0.0708, and
    // the limit is that value times 1023/1024.
    const double magnitude = std::pow (10.0, kneeStartDb / 20.0) * (1.0 - 1.0 / 1024.0);

    // A threshold far above 0 dB can pass the float range. FLT_MAX then lets every finite sample
    // take the shortcut.
    if (magnitude >= (double) FLT_MAX)
        return FLT_MAX;

    // Rounded down, so that no magnitude above the limit is taken for one below it.
    float rounded = static_cast<float> (magnitude);

    if ((double) rounded > magnitude)
        rounded = std::nextafter (rounded, 0.0f);

    return rounded;
}

void detail::scalarCrestFactorTimes (const double* peaks, const double* means, int numSamples, double maxAttackSeconds,
                                     double maxReleaseSeconds, double* crests, double* attacks, double* releases) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        double c2 = peaks[i] / means[i];

        // NaN (from 0 / 0) fails this test just as negative ratios do, so both become 0. An
        // infinite ratio stays and gives times of 0.
        if (! (c2 > 0.0))
            c2 = 0.0;

        crests[i] = c2;
        attacks[i] = 0.0;
        releases[i] = 0.0;

        if (c2 > 0.0)
        {
            attacks[i] = 2.0 * (maxAttackSeconds / c2);
            releases[i] = 2.0 * (maxReleaseSeconds / c2) - attacks[i];
        }
    }
}

namespace
{
//==============================================================================
// The scalar expressions sample by sample: the reference, and the path on CPUs without SSE2.
int scalarLevels (const float* samples, float* levels, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        levels[i] = levelDb (samples[i]);

    // Every sample went through the scalar expression, so all of them are counted (0 for a
    // negative length).
    return numSamples > 0 ? numSamples : 0;
}

int scalarGains (const float* reductions, float* gains, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        gains[i] = gainFromDb (reductions[i]);

    return numSamples > 0 ? numSamples : 0;
}

int scalarCurveTargets (const float* levels, float* targets, int numSamples, const CurveSettings& settings) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        targets[i] = curveTarget (levels[i], settings);

    // curveTarget is pure float arithmetic with nothing deferred, hence 0.
    return 0;
}

// The precomputed magnitude is unused here: every level is computed.
int scalarTargetsFromSamples (const float* samples, float* targets, int numSamples, const CurveSettings& settings, float) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        targets[i] = curveTarget (levelDb (samples[i]), settings);

    return numSamples > 0 ? numSamples : 0;
}

// Positional, in the order kernelTable<V>() uses for the vector tables.
constexpr detail::KernelTable scalarTable { scalarLevels, scalarGains, scalarCurveTargets, scalarTargetsFromSamples, detail::scalarCrestFactorTimes };

const detail::KernelTable& tableFor (InstructionSet set) noexcept
{
    // The scalar set, and any value not listed, falls through to the scalar table.
    switch (set)
    {
        case InstructionSet::sse2: return detail::sse2Table;
        case InstructionSet::avx2: return detail::avx2Table;
        case InstructionSet::avx512: return detail::avx512Table;
        case InstructionSet::scalar: break;
    }

    return scalarTable;
}

const detail::KernelTable& tableInForce() noexcept
{
    return tableFor (InstructionSets::inForce());
}
} // namespace

//==============================================================================
int levelsDb (InstructionSet set, const float* samples, float* levels, int numSamples) noexcept
{
    return tableFor (set).levelsDb (samples, levels, numSamples);
}

int gainsFromDb (const float* reductions, float* gains, int numSamples) noexcept
{
    return tableInForce().gainsFromDb (reductions, gains, numSamples);
}

int gainsFromDb (InstructionSet set, const float* reductions, float* gains, int numSamples) noexcept
{
    return tableFor (set).gainsFromDb (reductions, gains, numSamples);
}

int curveTargets (InstructionSet set, const float* levels, float* targets, int numSamples, const CurveSettings& settings) noexcept
{
    return tableFor (set).curveTargets (levels, targets, numSamples, settings);
}

int targetsFromSamples (InstructionSet set, const float* samples, float* targets, int numSamples, const CurveSettings& settings) noexcept
{
    return tableFor (set).targetsFromSamples (samples, targets, numSamples, settings, magnitudeBelowKnee (settings));
}

int targetsFromSamples (const float* samples, float* targets, int numSamples, const CurveSettings& settings, float magnitudeBelowKneeOfSettings) noexcept
{
    return tableInForce().targetsFromSamples (samples, targets, numSamples, settings, magnitudeBelowKneeOfSettings);
}

void crestFactorTimes (const double* peaks, const double* means, int numSamples, double maxAttackSeconds,
                       double maxReleaseSeconds, double* crests, double* attacks, double* releases) noexcept
{
    tableInForce().crestFactorTimes (peaks, means, numSamples, maxAttackSeconds, maxReleaseSeconds, crests, attacks, releases);
}

void crestFactorTimes (InstructionSet set, const double* peaks, const double* means, int numSamples, double maxAttackSeconds,
                       double maxReleaseSeconds, double* crests, double* attacks, double* releases) noexcept
{
    tableFor (set).crestFactorTimes (peaks, means, numSamples, maxAttackSeconds, maxReleaseSeconds, crests, attacks, releases);
}
} // namespace DecibelKernels
