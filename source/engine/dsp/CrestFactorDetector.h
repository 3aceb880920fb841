#pragma once

#include <juce_dsp/juce_dsp.h>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define QUELLMARK_CREST_SSE2 1
#else
 #define QUELLMARK_CREST_SSE2 0
#endif

/** Crest factor of the detector signal, and the attack and release times derived from it.

    Once per cell of the compressor's clock (AnalysisGrid) it runs over the cell's linked
    detector signal at the base rate: a peak detector of the squared signal (instant rise, 0.2 s
    fall) and a mean-square detector (0.2 s) give the squared crest factor c2 of each sample;
    attack = 2 * 0.05 / c2 and release = 2 * 1.0 / c2 - attack are averaged over the cell and
    smoothed from cell to cell (by 0.9, a time constant of about 0.1 s). A sine (c2 = 2) gives
    about 50 ms and 950 ms, a constant signal (c2 = 1) 100 ms and 1.9 s.

    After reset the smoothed times are those of a sine, until the first analysis that sees a
    signal (a crest factor above 0: not the digital silence a reset leaves) sets them to its own
    times; from then on each analysis is smoothed in.
*/
class CrestFactorDetector
{
public:
    CrestFactorDetector() { reset(); }

    /** The detectors' coefficients for the sample rate; then reset. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clears the detectors, and the smoothed times go back to those of a sine, unseeded. */
    void reset() noexcept;

    /** A detector at rest (decayed to exactly zero, or reset) wakes at the level of the block it
        is about to analyse: the peak detector at the block's largest square, the mean-square
        detector at the mean of its squares. So the first block after silence or a reset has
        the signal's own crest factor, not that of a mean square still rising from zero, which
        would give attack and release times near zero. */
    void wakeFromRest (const float* samples, int numSamples) noexcept;

    /** The smoothed times take in the mean times of one analysis: the first analysis that saw a
        crest factor above 0 sets them, every later one is smoothed in. */
    void smoothTimes (bool analysisSawSignal) noexcept;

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
#if QUELLMARK_CREST_SSE2
                // Each pair in the lanes of one register: the peak and the mean, the attack's
                // and the release's sum; the same operations as below, lane by lane.
                sums = _mm_add_pd (sums, _mm_loadh_pd (_mm_load_sd (data->attacks + count), data->releases + count));

                const auto sample = _mm_cvtss_sd (_mm_setzero_pd(), _mm_load_ss (samples + position++));
                const auto squared = _mm_mul_sd (sample, sample);
                const auto decayed = _mm_add_pd (_mm_mul_pd (a, peakAndMean), _mm_mul_pd (b, _mm_unpacklo_pd (squared, squared)));
                peakAndMean = _mm_move_sd (decayed, _mm_max_sd (squared, decayed)); // the peak: decayed < squared ? squared : decayed
                _mm_store_sd (data->peaks + count, peakAndMean);
                _mm_storeh_pd (data->means + count, peakAndMean);
#else
                attackSum += data->attacks[count];
                releaseSum += data->releases[count];

                const double sample = samples[position++];
                const double squared = sample * sample;
                const double decayed = a * peak + b * squared;
                peak = decayed < squared ? squared : decayed;
                mean = a * mean + b * squared;
                data->peaks[count] = peak;
                data->means[count] = mean;
#endif
                ++count;
            }

            const float* samples;
            int position, end, count;
#if QUELLMARK_CREST_SSE2
            __m128d a, b, peakAndMean, sums;
#else
            double a, b, peak, mean, attackSum, releaseSum;
#endif
            RunData* data;
        };

        /** An analysis with nothing to analyse yet (finished). */
        explicit Analysis (CrestFactorDetector& d) noexcept : detector (d) {}

        Analysis (CrestFactorDetector& detector, const float* samples, int numSamples) noexcept;

        /** Starts the analysis of a block; the samples must stay in place until finish(). */
        void start (const float* samples, int numSamples) noexcept;

        /** Whether the analysis has samples left to take or to finish. */
        bool isRunning() const noexcept { return numSamples > 0; }

        Detectors detectors() noexcept;
        void completeRun (Detectors detectors) noexcept;
        void finish() noexcept;

    private:
        /** The sums of the times of the run before that the detectors have not made. */
        void completeSums (int from) noexcept;

        CrestFactorDetector& detector;
        const float* samples = nullptr;
        int numSamples = 0;
        int position = 0;
        bool allSamplesFinite = false;
        bool sawSignal = false;

        double peak = 0.0, mean = 0.0, attackSum = 0.0, releaseSum = 0.0;
        RunData data; // the times start at +0 (see start)
        int timesKept = runLength; // the times of the run before: the rest are +0
        double crests[runLength];
    };

    /** The times of a sine (c2 = 2), which the smoothed times hold until the first analysis of
        a signal after a reset. */
    static constexpr double unseededAttackSeconds = 0.05;
    static constexpr double unseededReleaseSeconds = 0.95;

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
    double smoothedReleaseSeconds = unseededReleaseSeconds;
    double smoothedAttackSeconds = unseededAttackSeconds;
    double blockSmoothing = 0.9;
    bool timesSeeded = false;

private:
    /** The detectors and the block's sums of times, for a block that may hold NaN or infinite
        samples; whether any sample had a crest factor above 0. */
    bool analyseSampleBySample (const float* samples, int numSamples, double& attackSum, double& releaseSum);
};
