#pragma once

#include <juce_dsp/juce_dsp.h>

/** Crest factor of the detector signal, and the attack and release times derived from it.

    Once per block it runs over the linked detector signal: a peak detector of the squared
    signal (instant rise, 0.2 s fall) and a mean-square detector (0.2 s) give the squared crest
    factor c2 of each sample; attack = 2 * 0.05 / c2 and release = 2 * 1.0 / c2 - attack are
    averaged over the block and smoothed from block to block. A sine (c2 = 2) gives about 50 ms
    and 950 ms, a constant signal (c2 = 1) 100 ms and 1.9 s.
*/
class CrestFactorDetector
{
public:
    CrestFactorDetector() = default;

    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Analyses one block of detector samples (magnitudes). */
    void process (const float* samples, int numSamples);

    double autoAttackSeconds = 0.0;
    double autoReleaseSeconds = 0.0;
    double meanAttackSeconds = 0.0;
    double meanReleaseSeconds = 0.0;
    double peakSquaredState = 0.0;
    double meanSquareState = 0.0;
    double detectorCoefficient = 0.0;
    double detectorCoefficientComplement = 0.0;
    double sampleRate = 0.0;
    double maxAttackSeconds = 0.05;
    double maxReleaseSeconds = 1.0;
    double crestFactorSquared = 0.0;
    double smoothedReleaseSeconds = 0.0;
    double smoothedAttackSeconds = 0.0;
    double blockSmoothing = 0.9;
    float oversamplingFactor = 1.0f;

private:
    /** The detectors and the block's sums, for a block that may hold NaN or infinite samples. */
    void analyseSampleBySample (const float* samples, int numSamples);

    /** The same for a block of finite samples only, with the divisions done run by run. */
    void analyseFiniteSamples (const float* samples, int numSamples);
};
