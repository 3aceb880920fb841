#include "engine/dsp/CrestFactorDetector.h"

#include <cmath>

void CrestFactorDetector::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    detectorCoefficient = std::exp (-1.0 / (sampleRate * 0.2));
    detectorCoefficientComplement = 1.0 - detectorCoefficient;
}

void CrestFactorDetector::process (const float* samples, int numSamples)
{
    // An empty block has no crest factor: the smoothed times stay as they are.
    if (numSamples <= 0)
        return;

    const double a = detectorCoefficient;
    const double b = detectorCoefficientComplement;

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

    const auto blockLength = static_cast<double> (static_cast<float> (numSamples) * oversamplingFactor);
    meanAttackSeconds /= blockLength;
    meanReleaseSeconds /= blockLength;

    smoothedReleaseSeconds = (1.0 - blockSmoothing) * meanReleaseSeconds + blockSmoothing * smoothedReleaseSeconds;
    smoothedAttackSeconds = (1.0 - blockSmoothing) * meanAttackSeconds + blockSmoothing * smoothedAttackSeconds;
}
