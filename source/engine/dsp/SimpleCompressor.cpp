#include "engine/dsp/SimpleCompressor.h"

#include "engine/dsp/FiniteSamples.h"

#include <cmath>
#include <utility>

namespace
{
bool isFinite (const juce::dsp::AudioBlock<const float>& block) noexcept
{
    for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
        if (! allFinite (block.getChannelPointer (channel), (int) block.getNumSamples()))
            return false;

    return true;
}

/** The linked detector signal: the largest magnitude across the channels, sample by sample. */
void linkChannels (const juce::dsp::AudioBlock<const float>& block, float* detector, float* scratch) noexcept
{
    const auto numSamples = (int) block.getNumSamples();
    juce::FloatVectorOperations::abs (detector, block.getChannelPointer (0), numSamples);

    for (size_t channel = 1; channel < block.getNumChannels(); ++channel)
    {
        juce::FloatVectorOperations::abs (scratch, block.getChannelPointer (channel), numSamples);
        juce::FloatVectorOperations::max (detector, detector, scratch, numSamples);
    }
}

void multiplyChannels (const juce::dsp::AudioBlock<float>& block, const float* gains)
{
    const auto numSamples = (int) block.getNumSamples();

    for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
        juce::FloatVectorOperations::multiply (block.getChannelPointer (channel), gains, numSamples);
}

/** Runs the crest factor's analysis alongside the gain computer's smoothing: one of its
    samples for every 'factor' samples smoothed (a power of two: the oversampling factor of the
    block). */
struct CrestFactorAlongside
{
    CrestFactorAlongside (CrestFactorDetector::Analysis& a, int factor) noexcept : analysis (a), mask (factor - 1) {}

    struct Running
    {
        void operator() (int i) noexcept
        {
            if ((i & mask) == 0 && detectors.samplesLeft() > 0)
                detectors.next();
        }

        CrestFactorDetector::Analysis::Detectors detectors;
        int mask;
    };

    Running begin() noexcept { return { analysis.detectors(), mask }; }
    void end (Running running) noexcept { analysis.completeRun (running.detectors); }

    CrestFactorDetector::Analysis& analysis;
    const int mask;
};
/** Forms the ramp of the output stage that follows the compressor alongside the gain
    computer's smoothing at the base rate: one value per sample. */
struct OutputRampAlongside
{
    struct Running
    {
        void operator() (int) noexcept { ramp.next(); }

        GainStage::RampFormer ramp;
    };

    Running begin() const noexcept { return { ramp }; }
    void end (Running running) noexcept { ramp = running.ramp; }

    GainStage::RampFormer& ramp;
};
} // namespace

SimpleCompressor::SimpleCompressor() = default;

SimpleCompressor::~SimpleCompressor() = default;

void SimpleCompressor::prepare (const juce::dsp::ProcessSpec& spec)
{
    maxBlockSize = (int) spec.maximumBlockSize;
    grid.prepare (spec.sampleRate);

    // Gains at the highest oversampled rate; each oversampler for blocks of up to the maximum
    // at the base rate.
    oversampledGainBuffer.setSize (2, 8 * maxBlockSize);

    for (auto& oversampler : oversamplers)
        oversampler.initProcessing ((size_t) maxBlockSize);

    detectorBuffer.setSize (2, maxBlockSize);
    sidechainBuffer.setSize (2, maxBlockSize);
    cellDetectors.setSize (2, grid.cellLength());
    fadeBuffer.setSize (2, std::max (maxBlockSize, RecentInput::length));

    reductionStage.prepare (spec.sampleRate);
    tempoGrid.samplesPerMinute = spec.sampleRate * 60.0;
    levelSmoother.reset (spec.sampleRate, 1.0);
    crestFactorDetector.prepare (spec);
    dryWetMixer.prepare (spec.sampleRate, maxBlockSize);
    pathFade.prepare (spec.sampleRate, Crossfade::switchSeconds);

    reset();
}

void SimpleCompressor::reset()
{
    for (auto& oversampler : oversamplers)
        oversampler.reset();

    for (auto* buffer : { &oversampledGainBuffer, &detectorBuffer, &sidechainBuffer, &cellDetectors, &fadeBuffer })
        buffer->clear();

    reductionStage.reset();
    crestFactorDetector.reset();
    crestAnalysis.start (nullptr, 0);
    dryWetMixer.reset();
    levelSmoother.setCurrentAndTargetValue (0.0f);
    recentInput.reset();
    grid.reset();

    cellUnderWay = 0;
    cellPeak = 0.0f;
    followingTimeline = false;
    pieceBeginsStep = false;
    stepDeepestDb = stepBeforeDeepestDb = 0.0f;
    releaseHeldThisStep = false;
    releaseHoldElapsedMs = 0.0;
    releaseHoldLowestDb = 0.0f;
    tempoGrid.hasLastPosition = false;
    tempoGrid.anchored = false;

    pathRunning = false;
    primeBeforeRunning = false;
    pathFade.reset();
    fadingReductionDb = 0.0f;
}

void SimpleCompressor::setMix (float wetProportion)
{
    dryWetMixer.setWetMixProportion (wetProportion);
}

int SimpleCompressor::samplesToNextGridPoint() const noexcept
{
    return holdsReleaseOnSteps() ? grid.samplesToNextStep() : grid.samplesToNextCell();
}

void SimpleCompressor::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    compress (context, nullptr);
}

void SimpleCompressor::process (const juce::dsp::ProcessContextReplacing<float>& context, GainStage& followingOutputStage)
{
    compress (context, &followingOutputStage);
}

void SimpleCompressor::compress (const juce::dsp::ProcessContextReplacing<float>& context, GainStage* outputStage)
{
    const auto& input = context.getInputBlock();
    auto& output = context.getOutputBlock();
    const auto numSamples = (int) output.getNumSamples();

    const bool inputIsFinite = isFinite (input);

    // A path that takes over starts where it would have been had it run all along.
    if (std::exchange (primeBeforeRunning, false) && currentPath.factor > 1)
        primeOversampler (currentPath.factor);

    recentInput.push (input);
    const auto* detector = linkIntoCellDetector (input);

    // While the compressor fades between two paths, the one fading out runs first, on a copy.
    const bool fading = pathFade.isFading();

    if (fading)
        compressOnFadingPath (input, detector);

    // The path in force, with the crest factor of the cell before analysed alongside.
    if (currentPath.factor > 1)
        compressOversampled (input, output, currentPath.factor, CrestFactorAlongside (crestAnalysis, currentPath.factor));
    else
        compressAtBaseRate (output, currentPath.sidechainKey ? sidechainBuffer.getReadPointer (0) : detector, &crestAnalysis, outputStage);

    if (fading)
    {
        const auto fadedOut = juce::dsp::AudioBlock<const float> (fadeBuffer).getSubsetChannelBlock (0, output.getNumChannels()).getSubBlock (0, (size_t) numSamples);
        pathFade.mix (output, fadedOut);
    }

    stepDeepestDb = std::min (stepDeepestDb, reductionStage.deepestReductionDb.load (std::memory_order_relaxed));
    pathRunning = true;

    if (! inputIsFinite)
        recoverFromNonFiniteInput();

    const auto cellStart = grid.cellStartPosition();

    if (grid.advance (numSamples))
        endCell (cellStart, grid.cellLength());
}

void SimpleCompressor::skip (const juce::dsp::AudioBlock<const float>& block) noexcept
{
    recentInput.push (block);
    linkIntoCellDetector (block);
    pathRunning = false;
    pathFade.jumpTo (true);

    const auto cellStart = grid.cellStartPosition();

    if (grid.advance ((int) block.getNumSamples()))
        endCell (cellStart, grid.cellLength());
}

const float* SimpleCompressor::linkIntoCellDetector (const juce::dsp::AudioBlock<const float>& block) noexcept
{
    auto* detector = detectorBuffer.getWritePointer (0);
    linkChannels (block, detector, detectorBuffer.getWritePointer (1));

    // A piece never crosses the end of its cell; should one, its samples beyond are not kept.
    const int position = grid.positionInCell();
    const int count = std::min ((int) block.getNumSamples(), grid.cellLength() - position);
    juce::FloatVectorOperations::copy (cellDetectors.getWritePointer (cellUnderWay) + position, detector, std::max (0, count));
    return detector;
}

void SimpleCompressor::endCell (int cellStart, int cellEnd) noexcept
{
    // What the analysis of the cell before has not taken alongside this one (a bypassed
    // stretch) is analysed now, and its times are smoothed in.
    crestAnalysis.finish();
    advanceLevelFollower (cellEnd - cellStart);

    cellUnderWay ^= 1;
    crestAnalysis.start (cellDetectors.getReadPointer (cellUnderWay ^ 1) + cellStart, cellEnd - cellStart);
}

int SimpleCompressor::clockPositionOnTimeline (juce::AudioPlayHead* playHead, int numSamples) noexcept
{
    juce::Optional<juce::int64> timelineSample;

    if (playHead != nullptr)
        if (const auto position = playHead->getPosition(); position.hasValue() && position->getIsPlaying())
            timelineSample = position->getTimeInSamples();

    if (! timelineSample.hasValue())
    {
        followingTimeline = false;
        return -1;
    }

    const bool runsOn = followingTimeline && *timelineSample == nextTimelineSample;
    followingTimeline = true;
    nextTimelineSample = *timelineSample + numSamples;

    if (runsOn)
        return -1;

    const juce::int64 cell = grid.cellLength();
    const auto position = (int) (((*timelineSample % cell) + cell) % cell);
    return position == grid.positionInCell() ? -1 : position;
}

void SimpleCompressor::moveClock (int position) noexcept
{
    // The cell under way ends here, with what it holds; the next one starts at the position.
    if (grid.positionInCell() > grid.cellStartPosition())
        endCell (grid.cellStartPosition(), grid.positionInCell());

    grid.moveTo (position);
}

void SimpleCompressor::choosePath (SignalPath wanted) noexcept
{
    if (! pathRunning)
    {
        // After a bypass or a reset: nothing to fade from, and the filters did not run.
        primeBeforeRunning = true;
        currentPath = wanted;
        return;
    }

    // One fade at a time: a change of mind during a fade waits for its end (a few ms).
    if (wanted == currentPath || pathFade.isFading())
        return;

    fadingPath = currentPath;
    fadingReductionDb = reductionStage.smoothedReductionDb;
    currentPath = wanted;
    primeBeforeRunning = true;
    pathFade.restart();
}

void SimpleCompressor::primeOversampler (int factor) noexcept
{
    auto& oversampler = oversamplerFor (factor);
    oversampler.reset();

    if (recentInput.isSilent())
        return;

    // The recent input, upsampled, times the gain the compressor applies now, and down again:
    // the filters hold what they would hold had they run, to within the gain's movement.
    const auto gain = dryWetMixer.mixedGain (juce::Decibels::decibelsToGain (reductionStage.smoothedReductionDb, -1000.0f));
    const auto history = recentInput.copyInto (fadeBuffer);
    const auto chunkLength = (size_t) std::max (1, maxBlockSize);

    for (size_t start = 0; start < history.getNumSamples(); start += chunkLength)
    {
        auto chunk = history.getSubBlock (start, std::min (chunkLength, history.getNumSamples() - start));
        auto upsampled = oversampler.processSamplesUp (chunk);
        upsampled.multiplyBy (gain);
        oversampler.processSamplesDown (chunk);
    }
}

void SimpleCompressor::compressOnFadingPath (const juce::dsp::AudioBlock<const float>& input, const float* linkedDetector)
{
    const auto numSamples = input.getNumSamples();
    auto copy = juce::dsp::AudioBlock<float> (fadeBuffer).getSubsetChannelBlock (0, input.getNumChannels()).getSubBlock (0, numSamples);
    copy.copyFrom (input);

    // Both paths mix with the same ramps; each smooths with its own state and coefficients.
    const auto ramps = dryWetMixer.ramps();
    const auto smoothingInForce = reductionStage.smoothing();
    reductionStage.setSmoothing (reductionStage.smoothingAtFactor ((float) fadingPath.factor, fadingReductionDb));

    if (fadingPath.factor > 1)
        compressOversampled (copy, copy, fadingPath.factor, NothingAlongside {});
    else
        compressAtBaseRate (copy, fadingPath.sidechainKey ? sidechainBuffer.getReadPointer (0) : linkedDetector, nullptr, nullptr);

    fadingReductionDb = reductionStage.smoothedReductionDb;
    reductionStage.setSmoothing (smoothingInForce);
    dryWetMixer.setRamps (ramps);
}

template <typename Alongside>
void SimpleCompressor::compressOversampled (const juce::dsp::AudioBlock<const float>& input,
                                            juce::dsp::AudioBlock<float>& output,
                                            int factor,
                                            Alongside&& alongside)
{
    // Gains are computed and applied at the oversampled rate, keyed, as at the base rate, on the
    // largest magnitude across the channels of the upsampled block. The mix goes into the gains:
    // dry and wet leave through the same filters.
    auto& oversampler = oversamplerFor (factor);
    auto upsampled = oversampler.processSamplesUp (input);
    const auto numUpsampled = (int) upsampled.getNumSamples();
    auto* upsampledDetector = oversampledGainBuffer.getWritePointer (0);
    auto* gains = oversampledGainBuffer.getWritePointer (1);

    linkChannels (upsampled, upsampledDetector, gains);
    reductionStage.renderGains (upsampledDetector, gains, numUpsampled, std::forward<Alongside> (alongside));
    dryWetMixer.mixIntoGains (gains, numUpsampled, factor);
    multiplyChannels (upsampled, gains);
    oversampler.processSamplesDown (output);
}

void SimpleCompressor::compressAtBaseRate (juce::dsp::AudioBlock<float>& block,
                                           const float* key,
                                           CrestFactorDetector::Analysis* crestFactor,
                                           GainStage* outputStage)
{
    auto* gains = detectorBuffer.getWritePointer (1);
    const auto numSamples = (int) block.getNumSamples();
    GainStage::RampFormer outputRamp;

    // The crest factor's analysis and the output stage's ramp, where they run, are formed
    // alongside the smoothing.
    if (crestFactor == nullptr)
    {
        reductionStage.renderGains (key, gains, numSamples);
    }
    else if (outputStage != nullptr && outputStage->beginRamp (numSamples, outputRamp))
    {
        reductionStage.renderGains (key, gains, numSamples,
                                    BothAlongside<CrestFactorAlongside, OutputRampAlongside> { CrestFactorAlongside (*crestFactor, 1), { outputRamp } });
        outputStage->endRamp (outputRamp);
    }
    else
    {
        reductionStage.renderGains (key, gains, numSamples, CrestFactorAlongside (*crestFactor, 1));
    }

    // The block is the dry signal, and times the gains the wet one.
    dryWetMixer.mixWithGains (block, gains);
}

void SimpleCompressor::recoverFromNonFiniteInput()
{
    // A NaN or infinite sample would stay in the oversampling filters for good; the gain
    // computer keeps itself finite.
    for (auto& oversampler : oversamplers)
        oversampler.reset();

    dryWetMixer.reset();
}

int SimpleCompressor::chosenOversamplerFactor() const noexcept
{
    // Not yet connected to the parameters: the factor of a fresh processor.
    if (simpleInterfaceParam == nullptr)
        return 2;

    const bool simple = simpleInterfaceParam->get();
    return factorChosenBy ((simple ? os4XSmallUIParam : os4XParam)->get(), (simple ? os8XSmallUIParam : os8XParam)->get());
}

int SimpleCompressor::chosenPathLatencySamples() const noexcept
{
    if (simpleInterfaceParam == nullptr)
        return 0;

    // The same choice of path as process() makes for a block.
    const bool simple = simpleInterfaceParam->get();
    const bool oversampled = simple ? oversampleSmallUIParam->get() : oversamplingParam->get();
    const bool sidechain = ! simple && sidechainEnabledParam->get();

    return oversampled && ! sidechain ? juce::roundToInt (oversamplerFor (chosenOversamplerFactor()).getLatencyInSamples()) : 0;
}
