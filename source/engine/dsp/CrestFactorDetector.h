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

    /** The analysis of one block taken apart, so that a caller can run it alongside a loop of
        its own (the gain computer's smoothing, see ReductionStage::renderGains) and the CPU
        overlaps the two: construct it on the block; then, as often as the caller likes, take
        its detectors into the loop (detectors()), move them on sample by sample (next() while
        samplesLeft()), and hand them back (completeRun(), which does the divisions and sums of
        the samples they took); finally finish(), which analyses what is left.

        The same arithmetic in the same order as process(); the block's length in time counts
        the oversampling factor in force at construction. A block holding a NaN or infinite
        sample is analysed sample by sample at construction, and leaves nothing to take. */
    class Analysis
    {
    public:
        static constexpr int runLength = 32;

        /** The detector states of a run and the times of the run before. The times beyond
            the last sample of a short run are +0, which leaves a sum of times as it is. */
        struct RunData
        {
            double peaks[runLength], means[runLength], attacks[runLength], releases[runLength];
        };

        /** The two detectors and the sums of the times, small enough for the caller's loop to
            keep in registers. */
        struct Detectors
        {
            int samplesLeft() const noexcept { return end - position; }

            /** Both detectors one sample on, at most runLength times per run; and the sums one
                sample on with the times of the run before. */
            void next() noexcept
            {
                attackSum += data->attacks[count];
                releaseSum += data->releases[count];

                const double sample = samples[position++];
                const double squared = sample * sample;
                const double decayed = a * peak + b * squared;
                peak = decayed < squared ? squared : decayed;
                mean = a * mean + b * squared;
                data->peaks[count] = peak;
                data->means[count] = mean;
                ++count;
            }

            const float* samples;
            int position, end, count;
            double a, b, peak, mean, attackSum, releaseSum;
            RunData* data;
        };

        Analysis (CrestFactorDetector& detector, const float* samples, int numSamples) noexcept;

        Detectors detectors() noexcept;
        void completeRun (Detectors detectors) noexcept;
        void finish() noexcept;

    private:
        /** The sums of the times of the run before that the detectors have not made. */
        void completeSums (int from) noexcept;

        CrestFactorDetector& detector;
        const float* samples;
        int numSamples;
        int position = 0;
        bool allSamplesFinite = false;
        double blockLength = 0.0;

        double peak = 0.0, mean = 0.0, attackSum = 0.0, releaseSum = 0.0;
        RunData data; // the times start at +0 (see the constructor)
        double crests[runLength];
    };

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
};
