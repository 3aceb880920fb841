#include "engine/dsp/CrestFactorDetector.h"

#include "engine/dsp/DecibelKernels.h"
#include "engine/dsp/FiniteSamples.h"

#include <algorithm>
#include <cmath>
#include <iterator>

void CrestFactorDetector::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    detectorCoefficient = std::exp (-1.0 / (sampleRate * 0.2));
    detectorCoefficientComplement = 1.0 - detectorCoefficient;
    reset();
}

void CrestFactorDetector::reset() noexcept
{
    peakSquaredState = 0.0;
    meanSquareState = 0.0;
    crestFactorSquared = 0.0;
    autoAttackSeconds = 0.0;
    autoReleaseSeconds = 0.0;
    meanAttackSeconds = 0.0;
    meanReleaseSeconds = 0.0;
    smoothedAttackSeconds = unseededAttackSeconds;
    smoothedReleaseSeconds = unseededReleaseSeconds;
    timesSeeded = false;
}

void CrestFactorDetector::wakeFromRest (const float* samples, int numSamples) noexcept
{
    if (peakSquaredState != 0.0 && meanSquareState != 0.0)
        return;

    // The level of the block's finite samples.
    double largestSquare = 0.0, sumOfSquares = 0.0;
    int count = 0;

    for (int i = 0; i < numSamples; ++i)
    {
        const double sample = samples[i];
        const double squared = sample * sample;

        if (std::isfinite (squared))
        {
            largestSquare = std::max (largestSquare, squared);
            sumOfSquares += squared;
            ++count;
        }
    }

    if (count == 0)
        return;

    if (peakSquaredState == 0.0)
        peakSquaredState = largestSquare;

    if (meanSquareState == 0.0)
        meanSquareState = sumOfSquares / count;
}

void CrestFactorDetector::smoothTimes (bool analysisSawSignal) noexcept
{
    if (timesSeeded)
    {
        smoothedReleaseSeconds = (1.0 - blockSmoothing) * meanReleaseSeconds + blockSmoothing * smoothedReleaseSeconds;
        smoothedAttackSeconds = (1.0 - blockSmoothing) * meanAttackSeconds + blockSmoothing * smoothedAttackSeconds;
    }
    else if (analysisSawSignal)
    {
        smoothedReleaseSeconds = meanReleaseSeconds;
        smoothedAttackSeconds = meanAttackSeconds;
        timesSeeded = true;
    }
}

void CrestFactorDetector::process (const float* samples, int numSamples)
{
    Analysis analysis (*this, samples, numSamples);
    analysis.finish();
}

CrestFactorDetector::Analysis::Analysis (CrestFactorDetector& d, const float* blockSamples, int blockNumSamples) noexcept
    : detector (d)
{
    start (blockSamples, blockNumSamples);
}

void CrestFactorDetector::Analysis::start (const float* blockSamples, int blockNumSamples) noexcept
{
    auto& d = detector;
    samples = blockSamples;
    numSamples = std::max (0, blockNumSamples);
    position = 0;
    sawSignal = false;
    attackSum = 0.0;
    releaseSum = 0.0;

    // An empty block has no crest factor: the smoothed times stay as they are.
    if (numSamples == 0)
        return;

    d.wakeFromRest (samples, numSamples);

    allSamplesFinite = allFinite (samples, numSamples);

    if (! allSamplesFinite)
    {
        sawSignal = d.analyseSampleBySample (samples, numSamples, attackSum, releaseSum);
        position = numSamples;
        return;
    }

    // The same arithmetic as analyseSampleBySample, in short runs: first the two detectors,
    // the only recursions, sample by sample; then the divisions of the run, which do not
    // depend on each other, all at once; then the sums in order, sample by sample alongside
    // the detectors of the next run. A sample without a positive crest factor adds +0, which
    // leaves a sum of non-negative times as it is.
    peak = d.peakSquaredState;
    mean = d.meanSquareState;

    // No run before the first: its times add nothing.
    std::fill (data.attacks, data.attacks + timesKept, 0.0);
    std::fill (data.releases, data.releases + timesKept, 0.0);
    timesKept = 0;
}

CrestFactorDetector::Analysis::Detectors CrestFactorDetector::Analysis::detectors() noexcept
{
#if QUELLMARK_CREST_SSE2
    return { samples,
             position,
             std::min (numSamples, position + runLength),
             0,
             _mm_set1_pd (detector.detectorCoefficient),
             _mm_set1_pd (detector.detectorCoefficientComplement),
             _mm_set_pd (mean, peak),
             _mm_set_pd (releaseSum, attackSum),
             &data };
#else
    return { samples,
             position,
             std::min (numSamples, position + runLength),
             0,
             detector.detectorCoefficient,
             detector.detectorCoefficientComplement,
             peak,
             mean,
             attackSum,
             releaseSum,
             &data };
#endif
}

void CrestFactorDetector::Analysis::completeSums (int from) noexcept
{
    // The times from timesKept on are +0, which leave the sums as they are.
    for (int i = from; i < timesKept; ++i)
    {
        attackSum += data.attacks[i];
        releaseSum += data.releases[i];
    }
}

void CrestFactorDetector::Analysis::completeRun (Detectors run) noexcept
{
    position = run.position;
#if QUELLMARK_CREST_SSE2
    peak = _mm_cvtsd_f64 (run.peakAndMean);
    mean = _mm_cvtsd_f64 (_mm_unpackhi_pd (run.peakAndMean, run.peakAndMean));
    attackSum = _mm_cvtsd_f64 (run.sums);
    releaseSum = _mm_cvtsd_f64 (_mm_unpackhi_pd (run.sums, run.sums));
#else
    peak = run.peak;
    mean = run.mean;
    attackSum = run.attackSum;
    releaseSum = run.releaseSum;
#endif

    const int count = run.count;

    if (count == 0)
        return;

    // The sums of the run before are complete before its times make way for this run's.
    completeSums (count);

    DecibelKernels::crestFactorTimes (data.peaks, data.means, count, detector.maxAttackSeconds, detector.maxReleaseSeconds,
                                      crests, data.attacks, data.releases);

    for (int i = count; i < timesKept; ++i)
    {
        data.attacks[i] = 0.0;
        data.releases[i] = 0.0;
    }

    timesKept = count;

    // The times of the run's last sample with a positive crest factor, and the crest factor of
    // its last sample.
    for (int i = count - 1; i >= 0; --i)
    {
        if (crests[i] > 0.0)
        {
            detector.autoAttackSeconds = data.attacks[i];
            detector.autoReleaseSeconds = data.releases[i];
            sawSignal = true;
            break;
        }
    }

    detector.crestFactorSquared = crests[count - 1];
}

void CrestFactorDetector::Analysis::finish() noexcept
{
    if (numSamples == 0)
        return;

    auto& d = detector;

    if (allSamplesFinite)
    {
        // What the caller's loop left, run by run.
        while (position < numSamples)
        {
            auto run = detectors();

            while (run.samplesLeft() > 0)
                run.next();

            completeRun (run);
        }

        completeSums (0);

        d.peakSquaredState = peak;
        d.meanSquareState = mean;
    }

    // Mean times over the block's length at the base rate.
    const auto blockLength = static_cast<double> (numSamples);
    d.meanAttackSeconds = attackSum / blockLength;
    d.meanReleaseSeconds = releaseSum / blockLength;
    d.smoothTimes (sawSignal);

    numSamples = 0;
    position = 0;
}

bool CrestFactorDetector::analyseSampleBySample (const float* samples, int numSamples, double& attackSum, double& releaseSum)
{
    const double a = detectorCoefficient;
    const double b = detectorCoefficientComplement;
    bool sawSignal = false;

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
            attackSum += autoAttackSeconds;
            releaseSum += autoReleaseSeconds;
            sawSignal = true;
        }
    }

    return sawSignal;
}
