#include "engine/dsp/CrestFactorDetector.h"

#include "engine/dsp/DecibelKernels.h"

#include <algorithm>
#include <cmath>

void CrestFactorDetector::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    detectorCoefficient = std::exp (-1.0 / (sampleRate * 0.2));
    detectorCoefficientComplement = 1.0 - detectorCoefficient;
}

namespace
{
bool allFinite (const float* samples, int numSamples) noexcept
{
    // Infinity minus infinity and anything involving NaN are NaN: one test for the block.
    float sum = 0.0f;

    for (int i = 0; i < numSamples; ++i)
        sum += samples[i] - samples[i];

    return sum == 0.0f;
}
} // namespace

void CrestFactorDetector::process (const float* samples, int numSamples)
{
    // An empty block has no crest factor: the smoothed times stay as they are.
    if (numSamples <= 0)
        return;

    // A detector that decayed to exactly zero starts again from the first sample.
    const double first = samples[0];

    if (std::isfinite (first))
    {
        if (peakSquaredState == 0.0)
            peakSquaredState = first;

        if (meanSquareState == 0.0)
            meanSquareState = first;
    }

    meanAttackSeconds = 0.0;
    meanReleaseSeconds = 0.0;

    if (allFinite (samples, numSamples))
        analyseFiniteSamples (samples, numSamples);
    else
        analyseSampleBySample (samples, numSamples);

    const auto blockLength = static_cast<double> (static_cast<float> (numSamples) * oversamplingFactor);
    meanAttackSeconds /= blockLength;
    meanReleaseSeconds /= blockLength;

    smoothedReleaseSeconds = (1.0 - blockSmoothing) * meanReleaseSeconds + blockSmoothing * smoothedReleaseSeconds;
    smoothedAttackSeconds = (1.0 - blockSmoothing) * meanAttackSeconds + blockSmoothing * smoothedAttackSeconds;
}

void CrestFactorDetector::analyseSampleBySample (const float* samples, int numSamples)
{
    const double a = detectorCoefficient;
    const double b = detectorCoefficientComplement;

    for (int i = 0; i < numSamples; ++i)
    {
        const double sample = samples[i];
        const double squared = sample * sample;

        // A NaN or infinite sample would stay in both detectors for good; it counts in the
        // block's length but adds nothing.
        if (! std::isfinite (squared))
            continue;

        peakSquaredState = std::max (a * peakSquaredState + b * squared, squared);
        meanSquareState = a * meanSquareState + b * squared;

        double c2 = peakSquaredState / meanSquareState;

        if (! (c2 > 0.0))
            c2 = 0.0;

        crestFactorSquared = c2;

        if (c2 > 0.0)
        {
            autoAttackSeconds = 2.0 * (maxAttackSeconds / c2);
            autoReleaseSeconds = 2.0 * (maxReleaseSeconds / c2) - autoAttackSeconds;
            meanAttackSeconds += autoAttackSeconds;
            meanReleaseSeconds += autoReleaseSeconds;
        }
    }
}

void CrestFactorDetector::analyseFiniteSamples (const float* samples, int numSamples)
{
    // The same arithmetic as analyseSampleBySample, in short runs: first the two detectors,
    // the only recursions, sample by sample; then the divisions of the run, which do not
    // depend on each other, all at once; then the sums in order. A sample without a positive
    // crest factor adds +0, which leaves a sum of non-negative times as it is.
    constexpr int run = 32;
    double peaks[run], means[run], crests[run], attacks[run], releases[run];

    const double a = detectorCoefficient;
    const double b = detectorCoefficientComplement;
    const double maxAttack = maxAttackSeconds;
    const double maxRelease = maxReleaseSeconds;

    double peak = peakSquaredState;
    double mean = meanSquareState;
    double attackSum = meanAttackSeconds;
    double releaseSum = meanReleaseSeconds;

    for (int start = 0; start < numSamples; start += run)
    {
        const int length = std::min (run, numSamples - start);

        for (int i = 0; i < length; ++i)
        {
            const double sample = samples[start + i];
            const double squared = sample * sample;
            const double decayed = a * peak + b * squared;
            peak = decayed < squared ? squared : decayed;
            mean = a * mean + b * squared;
            peaks[i] = peak;
            means[i] = mean;
        }

        DecibelKernels::crestFactorTimes (peaks, means, length, maxAttack, maxRelease, crests, attacks, releases);

        for (int i = 0; i < length; ++i)
        {
            attackSum += attacks[i];
            releaseSum += releases[i];
        }

        // The times of the run's last sample with a positive crest factor, and the crest
        // factor of its last sample.
        for (int i = length - 1; i >= 0; --i)
        {
            if (crests[i] > 0.0)
            {
                autoAttackSeconds = attacks[i];
                autoReleaseSeconds = releases[i];
                break;
            }
        }

        crestFactorSquared = crests[length - 1];
    }

    peakSquaredState = peak;
    meanSquareState = mean;
    meanAttackSeconds = attackSum;
    meanReleaseSeconds = releaseSum;
}
