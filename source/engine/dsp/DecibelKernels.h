#pragma once

#include "engine/dsp/InstructionSets.h"

/** Block versions of the gain computer's per-sample conversions between linear values and
    decibels, equal bit for bit to the scalar expressions for every float input.

    The scalar expressions evaluate a double-precision library function and round its result to
    float. The block versions evaluate a double-precision polynomial for several samples at once
    and round that instead. The polynomial is close enough to the library function that both
    round to the same float unless the result lies very close to the midpoint between two
    floats; a sample whose result comes that close (about one in 3000), and every sample whose
    input is NaN, infinite or denormal, is computed by the scalar expression itself. So the
    output equals the scalar expression's in every bit, NaN payloads included, whether or not
    the denormals-are-zero and flush-to-zero modes are on.

    Each instruction set has its own translation unit compiled for it; the functions without an
    instruction set use the one in force (see InstructionSets.h). Other architectures use the
    scalar expressions.

    Input and output may be the same array; any alignment and any length (0 or more) work.
    No function allocates, locks or throws.
*/
namespace DecibelKernels
{
//==============================================================================
// The scalar expressions: the gain computer's own, and the reference of the block versions.

/** Level of a detector sample in dB: 20 * log10 |sample|, the logarithm taken in double
    precision and rounded to float, the product in float. 0 gives -infinity. */
float levelDb (float sample) noexcept;

/** Linear gain of a reduction in dB: 10 ^ (reductionDb * 0.05f), the product in float, the
    power taken in double precision and rounded to float. 0 dB gives exactly 1. */
float gainFromDb (float reductionDb) noexcept;

/** The static curve of the gain computer with its floor, for a level in dB. */
struct CurveSettings
{
    float thresholdDb = 0.0f;
    float halfKneeWidthDb = 0.0f;
    float kneeWidthDb = 0.0f;
    float slope = 0.0f;
    float reductionLimitDb = 0.0f;
};

/** Target reduction in dB for a level: 0 at or below the knee's start, the soft knee
    slope * 0.5 * (o + h) * (o + h) / width inside it, o * slope above it (o = level -
    threshold, h = half the knee width), then the floor; a NaN curve lands on the floor. */
float curveTarget (float levelDb, const CurveSettings& settings) noexcept;

//==============================================================================
// Block versions. Each returns how many of its samples went to the scalar expression (NaN,
// infinite or denormal inputs, and results too close to a rounding boundary). The versions
// that take an instruction set use that one, which the CPU must support
// (InstructionSets::cpuSupports); the others use the one in force.

/** levelsDb[i] = levelDb (samples[i]). */
int levelsDb (InstructionSet set, const float* samples, float* levelsDb, int numSamples) noexcept;

/** gains[i] = gainFromDb (reductionsDb[i]). */
int gainsFromDb (const float* reductionsDb, float* gains, int numSamples) noexcept;
int gainsFromDb (InstructionSet set, const float* reductionsDb, float* gains, int numSamples) noexcept;

/** targets[i] = curveTarget (levelsDb[i], settings). Pure float arithmetic: always 0. */
int curveTargets (InstructionSet set, const float* levelsDb, float* targets, int numSamples, const CurveSettings& settings) noexcept;

/** targets[i] = curveTarget (levelDb (samples[i]), settings). Samples whose magnitude lies
    clearly below the knee's start (by about 0.01 dB, decided on the magnitude) get the target
    of a curve of 0 without their level being computed; a run of such samples costs a
    comparison each. */
int targetsFromSamples (InstructionSet set, const float* samples, float* targets, int numSamples, const CurveSettings& settings) noexcept;

/** The same, with the settings' magnitudeBelowKnee computed once by the caller (for a block
    that is rendered in several runs). */
int targetsFromSamples (const float* samples, float* targets, int numSamples, const CurveSettings& settings, float magnitudeBelowKnee) noexcept;

/** The crest-factor detector's per-sample times from its two detector states (see
    CrestFactorDetector): for each i, c2 = peaks[i] / means[i], replaced by 0 unless above 0;
    crests[i] = c2; attacks[i] = 2 * (maxAttackSeconds / c2) and releases[i] =
    2 * (maxReleaseSeconds / c2) - attacks[i] where c2 > 0, else both 0. Double precision,
    the same operations in the same order for every instruction set (the divisions of many
    samples at once). */
void crestFactorTimes (const double* peaks, const double* means, int numSamples, double maxAttackSeconds,
                       double maxReleaseSeconds, double* crests, double* attacks, double* releases) noexcept;
void crestFactorTimes (InstructionSet set, const double* peaks, const double* means, int numSamples, double maxAttackSeconds,
                       double maxReleaseSeconds, double* crests, double* attacks, double* releases) noexcept;

/** The magnitude below which targetsFromSamples takes a curve of 0 without computing the level:
    0 when the threshold or the knee is not finite (then only exact zeros would qualify, and
    they are left to the full computation). Exposed for the tests. */
float magnitudeBelowKnee (const CurveSettings& settings) noexcept;
} // namespace DecibelKernels
