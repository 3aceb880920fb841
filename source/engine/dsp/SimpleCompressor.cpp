#include "engine/dsp/SimpleCompressor.h"

#include "engine/dsp/FiniteSamples.h"

#include <cmath>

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

    // Gains at the highest oversampled rate; each oversampler for blocks of up to the maximum
    // at the base rate (the filter states start from silence).
    oversampledGainBuffer.setSize (2, 8 * maxBlockSize);

    for (auto& oversampler : oversamplers)
        oversampler.initProcessing ((size_t) maxBlockSize);

    previousPathFactor = 0;

    detectorBuffer.setSize (2, maxBlockSize);
    sidechainBuffer.setSize (2, maxBlockSize);
    newDetector.setSize (1, maxBlockSize);

    for (auto* buffer : { &oversampledGainBuffer, &detectorBuffer, &sidechainBuffer })
        buffer->clear();

    // The cleared detector signal stands for one silent block of the prepared length.
    detectorLength = maxBlockSize;

    reductionStage.prepare (spec.sampleRate);

    tempoGrid.samplesPerMinute = spec.sampleRate * 60.0;
    tempoGrid.samplePpqPositions.resize ((size_t) maxBlockSize, 0.0);

    levelSmoother.reset (spec.sampleRate, 1.0);

    crestFactorDetector.prepare (spec);

    dryWetMixer.prepare (spec.sampleRate, maxBlockSize);
}

void SimpleCompressor::reset() {}

void SimpleCompressor::setMix (float wetProportion)
{
    dryWetMixer.setWetMixProportion (wetProportion);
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

    const int factor = oversamplingOn ? getOversamplerFactor() : 1;
    crestFactorDetector.oversamplingFactor = (float) factor;
    reductionStage.oversamplingFactor = (float) factor;

    useSidechain = ! simpleInterfaceParam->get() && sidechainEnabledForBlock;

    // An oversampler that the previous block did not use holds the past of another stretch of
    // audio (before a bypass, the base rate, the side-chain path or another factor): its path
    // starts again from silence.
    const int pathFactor = oversamplingOn && ! useSidechain ? factor : 1;

    if (pathFactor > 1 && pathFactor != previousPathFactor)
        oversamplerFor (pathFactor).reset();

    previousPathFactor = pathFactor;

    // The crest factor of the previous block's detector signal, over that block's own length. It
    // runs alongside the gain computer's smoothing, so the new detector signal waits aside
    // meanwhile.
    CrestFactorDetector::Analysis crestFactor (crestFactorDetector, detectorBuffer.getReadPointer (0), detectorLength);
    auto* detector = newDetector.getWritePointer (0);
    linkChannels (input, detector, detectorBuffer.getWritePointer (1));

    if (pathFactor > 1)
        compressOversampled (input, output, crestFactor, factor);
    else
        compressAtBaseRate (output, useSidechain ? sidechainBuffer.getReadPointer (0) : detector, crestFactor, outputStage);

    crestFactor.finish();
    juce::FloatVectorOperations::copy (detectorBuffer.getWritePointer (0), detector, numSamples);
    detectorLength = numSamples;

    if (! inputIsFinite)
        recoverFromNonFiniteInput();
}

void SimpleCompressor::compressOversampled (const juce::dsp::AudioBlock<const float>& input,
                                            juce::dsp::AudioBlock<float>& output,
                                            CrestFactorDetector::Analysis& crestFactor,
                                            int factor)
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
    reductionStage.renderGains (upsampledDetector, gains, numUpsampled, CrestFactorAlongside (crestFactor, factor));
    dryWetMixer.mixIntoGains (gains, numUpsampled, factor);
    multiplyChannels (upsampled, gains);
    oversampler.processSamplesDown (output);
}

void SimpleCompressor::compressAtBaseRate (juce::dsp::AudioBlock<float>& block,
                                           const float* key,
                                           CrestFactorDetector::Analysis& crestFactor,
                                           GainStage* outputStage)
{
    if (oversamplingOn)
    {
        // The side-chain keys the compressor: nothing is oversampled in this block.
        crestFactorDetector.oversamplingFactor = 1.0f;
        reductionStage.oversamplingFactor = 1.0f;
    }

    auto* gains = detectorBuffer.getWritePointer (1);
    const auto numSamples = (int) block.getNumSamples();
    GainStage::RampFormer outputRamp;

    // The output stage's ramp, when one runs, is formed alongside the smoothing too.
    if (outputStage != nullptr && outputStage->beginRamp (numSamples, outputRamp))
    {
        reductionStage.renderGains (key, gains, numSamples,
                                    BothAlongside<CrestFactorAlongside, OutputRampAlongside> { CrestFactorAlongside (crestFactor, 1), { outputRamp } });
        outputStage->endRamp (outputRamp);
    }
    else
    {
        reductionStage.renderGains (key, gains, numSamples, CrestFactorAlongside (crestFactor, 1));
    }

    // The block is the dry signal, and times the gains the wet one.
    dryWetMixer.mixWithGains (block, gains);
}

void SimpleCompressor::recoverFromNonFiniteInput()
{
    // A NaN or infinite sample would stay in the oversampling filters for good; the gain
    // computer keeps itself finite.
    if (previousPathFactor > 1)
        oversamplerFor (previousPathFactor).reset();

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
