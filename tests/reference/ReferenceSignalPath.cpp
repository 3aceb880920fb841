// Copies of the signal path's code as it stood before it was sped up (see the header). Keep
// the arithmetic exactly as it is: the order of every float and double operation is what the
// faster code is compared with.

#include "reference/ReferenceSignalPath.h"

#include "engine/OffsetPlayHead.h"

#include <algorithm>
#include <cmath>

namespace ReferenceSignalPath
{
namespace
{
constexpr double outputRampSeconds = 0.02;

bool hasNonFiniteSample (const juce::dsp::AudioBlock<const float>& block)
{
    for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
    {
        const auto* samples = block.getChannelPointer (channel);

        for (size_t i = 0; i < block.getNumSamples(); ++i)
            if (! std::isfinite (samples[i]))
                return true;
    }

    return false;
}

void multiplyChannels (const juce::dsp::AudioBlock<float>& block, const float* gains)
{
    const auto numSamples = (int) block.getNumSamples();

    for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
        juce::FloatVectorOperations::multiply (block.getChannelPointer (channel), gains, numSamples);
}

/** SimpleCompressor::computeAutoMakeupDb as it was: worked out again at every call. */
float autoMakeupDb (const SimpleCompressor& c)
{
    const auto& stage = c.reductionStage;
    const bool simple = c.simpleInterfaceParam->get();

    const float mix = simple ? c.mixSmallUIParam->get() : c.mixParam->get();
    const float knee = simple ? c.kneeSmallUIParam->get() : c.kneeParam->get();

    const float kneeFactor = ((knee - 1.0f) / 59.0f) * 0.29999995f + 1.0f;

    const float attack = stage.attackSeconds - 0.0001f;
    const float e = static_cast<float> (std::exp (static_cast<double> ((attack / 0.0999f) * -10.0f)));
    const float attackFactor = std::max (2.0f, 10.0f - (1.0f - e) * 8.0f);

    const float release = (stage.releaseSeconds - 0.001f) / 1.499f;
    const float b = (attack * 0.1f) / 0.0999f + 0.1f;
    const float releaseFactor = std::min (b, static_cast<float> (std::pow (static_cast<double> (b / 0.1f), static_cast<double> (release))) * 0.1f);

    const float ratioInForce = stage.ratio.load (std::memory_order_relaxed);
    const float ratio = ratioInForce > 1.0f ? ratioInForce : 1.0001f;
    const float threshold = std::abs (stage.thresholdDb.load (std::memory_order_relaxed));

    float compression = (threshold - (threshold / ratio - 1.0f)) * 0.5f;

    if (compression <= 1.0f)
        compression = 0.0f;

    compression = static_cast<float> (static_cast<double> (compression) * 0.75);

    return std::min (-stage.reductionLimitDb, compression) * attackFactor * releaseFactor * mix * kneeFactor;
}

} // namespace

//==============================================================================
void renderReductionDb (ReductionStage& stage, const float* detector, float* output, int numSamples)
{
    const float threshold = stage.thresholdDb.load (std::memory_order_relaxed);
    const float halfKnee = stage.halfKneeWidthDb;
    const float kneeWidth = stage.kneeWidthDb.load (std::memory_order_relaxed);
    const float curveSlope = stage.slope;
    const float limit = stage.reductionLimitDb;
    const float attack = stage.attackCoefficient;
    const float release = stage.releaseCoefficient;

    float reduction = stage.smoothedReductionDb;
    float deepest = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        const float levelDb = 20.0f * static_cast<float> (std::log10 (static_cast<double> (std::abs (detector[i]))));
        const float overshoot = levelDb - threshold;

        float curve;

        if (overshoot <= -halfKnee)
            curve = 0.0f;
        else if (overshoot <= halfKnee)
            curve = curveSlope * 0.5f * (overshoot + halfKnee) * (overshoot + halfKnee) / kneeWidth;
        else
            curve = overshoot * curveSlope;

        const float target = curve >= limit ? curve : limit;

        const float difference = target - reduction;
        reduction += difference * (difference < 0.0f ? attack : release);
        output[i] = reduction;

        if (reduction < deepest)
            deepest = reduction;
    }

    stage.smoothedReductionDb = reduction;
    stage.deepestReductionDb.store (deepest);
}

void renderGains (ReductionStage& stage, const float* detector, float* output, int numSamples)
{
    renderReductionDb (stage, detector, output, numSamples);

    for (int i = 0; i < numSamples; ++i)
        output[i] = static_cast<float> (std::pow (10.0, static_cast<double> (output[i] * 0.05f)));
}

void analyseCrestFactor (CrestFactorDetector& d, const float* samples, int numSamples)
{
    if (numSamples <= 0)
        return;

    const double a = d.detectorCoefficient;
    const double b = d.detectorCoefficientComplement;

    const double first = samples[0];

    if (std::isfinite (first))
    {
        if (d.peakSquaredState == 0.0)
            d.peakSquaredState = first;

        if (d.meanSquareState == 0.0)
            d.meanSquareState = first;
    }

    d.meanAttackSeconds = 0.0;
    d.meanReleaseSeconds = 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        const double sample = samples[i];
        const double squared = sample * sample;

        if (! std::isfinite (squared))
            continue;

        d.peakSquaredState = std::max (a * d.peakSquaredState + b * squared, squared);
        d.meanSquareState = a * d.meanSquareState + b * squared;

        double c2 = d.peakSquaredState / d.meanSquareState;

        if (! (c2 > 0.0))
            c2 = 0.0;

        d.crestFactorSquared = c2;

        if (c2 > 0.0)
        {
            d.autoAttackSeconds = 2.0 * (d.maxAttackSeconds / c2);
            d.autoReleaseSeconds = 2.0 * (d.maxReleaseSeconds / c2) - d.autoAttackSeconds;
            d.meanAttackSeconds += d.autoAttackSeconds;
            d.meanReleaseSeconds += d.autoReleaseSeconds;
        }
    }

    const auto blockLength = static_cast<double> (static_cast<float> (numSamples) * d.oversamplingFactor);
    d.meanAttackSeconds /= blockLength;
    d.meanReleaseSeconds /= blockLength;

    d.smoothedReleaseSeconds = (1.0 - d.blockSmoothing) * d.meanReleaseSeconds + d.blockSmoothing * d.smoothedReleaseSeconds;
    d.smoothedAttackSeconds = (1.0 - d.blockSmoothing) * d.meanAttackSeconds + d.blockSmoothing * d.smoothedAttackSeconds;
}

void BlockProcessing::process (SimpleCompressor& c, const juce::dsp::ProcessContextReplacing<float>& context, bool sidechainEnabledForBlock)
{
    const auto& input = context.getInputBlock();
    auto& output = context.getOutputBlock();
    const auto numSamples = (int) output.getNumSamples();
    const auto numChannels = output.getNumChannels();

    const bool inputIsFinite = ! hasNonFiniteSample (input);

    const float factor = c.oversamplingOn ? (float) c.getOversamplerFactor() : 1.0f;
    c.crestFactorDetector.oversamplingFactor = factor;
    c.reductionStage.oversamplingFactor = factor;

    c.useSidechain = ! c.simpleInterfaceParam->get() && sidechainEnabledForBlock;
    const bool oversampledPath = c.oversamplingOn && ! c.useSidechain;
    const int pathFactor = oversampledPath ? c.getOversamplerFactor() : 1;
    auto& juceOversampler = oversamplerOfFactor (c.getOversamplerFactor());

    // An oversampler that the previous block did not use starts from silence.
    if (oversampledPath && pathFactor != previousPathFactor)
        juceOversampler.reset();

    previousPathFactor = pathFactor;

    for (size_t channel = 0; channel < numChannels; ++channel)
        dry.copyFrom ((int) channel, 0, input.getChannelPointer (channel), numSamples);

    analyseCrestFactor (c.crestFactorDetector, c.detectorBuffer.getReadPointer (0), detectorLength);

    auto* detector = c.detectorBuffer.getWritePointer (0);
    auto* scratch = c.detectorBuffer.getWritePointer (1);
    juce::FloatVectorOperations::abs (detector, input.getChannelPointer (0), numSamples);

    for (size_t channel = 1; channel < numChannels; ++channel)
    {
        juce::FloatVectorOperations::abs (scratch, input.getChannelPointer (channel), numSamples);
        juce::FloatVectorOperations::max (detector, detector, scratch, numSamples);
    }

    detectorLength = numSamples;

    if (oversampledPath)
    {
        auto upsampled = juceOversampler.processSamplesUp (input);
        const auto numUpsampled = (int) upsampled.getNumSamples();
        auto* upsampledDetector = c.oversampledGainBuffer.getWritePointer (0);
        auto* gains = c.oversampledGainBuffer.getWritePointer (1);

        juce::FloatVectorOperations::abs (upsampledDetector, upsampled.getChannelPointer (0), numUpsampled);

        for (size_t channel = 1; channel < upsampled.getNumChannels(); ++channel)
        {
            juce::FloatVectorOperations::abs (gains, upsampled.getChannelPointer (channel), numUpsampled);
            juce::FloatVectorOperations::max (upsampledDetector, upsampledDetector, gains, numUpsampled);
        }

        renderGains (c.reductionStage, upsampledDetector, gains, numUpsampled);

        // The mix at the oversampled rate: each gain becomes gain * wet + dry, with the mix's
        // ramp interpolated along the line between its values at two base-rate samples.
        const int f = pathFactor;
        const float step = 1.0f / (float) f;
        float wetBefore = wetVolume.getCurrentValue(), dryBefore = dryVolume.getCurrentValue();

        for (int i = 0; i < numSamples; ++i)
        {
            const float wetAfter = wetVolume.getNextValue();
            const float dryAfter = dryVolume.getNextValue();

            for (int k = 1; k < f; ++k)
            {
                const float t = (float) k * step;
                auto& gain = gains[i * f + k - 1];
                gain = gain * (wetBefore + (wetAfter - wetBefore) * t) + (dryBefore + (dryAfter - dryBefore) * t);
            }

            auto& gain = gains[i * f + f - 1];
            gain = gain * wetAfter + dryAfter;
            wetBefore = wetAfter;
            dryBefore = dryAfter;
        }

        multiplyChannels (upsampled, gains);
        juceOversampler.processSamplesDown (output);
    }
    else
    {
        if (c.oversamplingOn)
        {
            c.crestFactorDetector.oversamplingFactor = 1.0f;
            c.reductionStage.oversamplingFactor = 1.0f;
        }

        const float* key = c.useSidechain ? c.sidechainBuffer.getReadPointer (0) : detector;
        auto* gains = c.detectorBuffer.getWritePointer (1);

        renderGains (c.reductionStage, key, gains, numSamples);
        multiplyChannels (output, gains);

        // JUCE's juce::dsp::DryWetMixer<float> at a wet latency of 0, linear rule: the wet block
        // times the wet gain, plus the dry block times the dry gain.
        for (int i = 0; i < numSamples; ++i)
        {
            const float wetGain = wetVolume.getNextValue();
            const float dryGain = dryVolume.getNextValue();

            for (size_t channel = 0; channel < numChannels; ++channel)
            {
                auto* out = output.getChannelPointer (channel);
                out[i] = out[i] * wetGain + dry.getSample ((int) channel, i) * dryGain;
            }
        }
    }

    if (! inputIsFinite)
    {
        if (oversampledPath)
            juceOversampler.reset();

        resetMix();
    }
}

void BlockProcessing::processChunk (OrvCompressorAudioProcessor& p,
                                    juce::AudioBuffer<float>& buffer,
                                    bool sidechainEnabled,
                                    juce::AudioPlayHead* chunkPlayHead)
{
    auto& compressor = p.compressor;

    const auto numSamples = buffer.getNumSamples();
    const auto totalNumInputChannels = p.getTotalNumInputChannels();
    const auto totalNumOutputChannels = p.getTotalNumOutputChannels();

    auto mainBus = p.getBusBuffer (buffer, true, 0);
    juce::dsp::AudioBlock<float> block (mainBus);
    juce::dsp::ProcessContextReplacing<float> context (block);

    if (sidechainEnabled)
    {
        const auto* sidechainBus = p.getBus (true, 1);
        const bool keyFromSidechainBus = sidechainBus != nullptr && sidechainBus->isEnabled();

        compressor.sidechainBuffer.makeCopyOf (keyFromSidechainBus ? p.getBusBuffer (buffer, true, 1) : mainBus, true);
    }

    compressor.setSidechainEnabledForBlock (sidechainEnabled);

    const auto inputPeak = mainBus.getMagnitude (0, numSamples);

    for (auto channel = totalNumInputChannels; channel < totalNumOutputChannels; ++channel)
        buffer.clear (channel, 0, numSamples);

    outputGain.setGainDecibels (p.outputParam->get());
    outputGain.setRampDurationSeconds (outputRampSeconds);
    simpleOutputGain.setGainDecibels (compressor.outputSmallUIParam->get());
    simpleOutputGain.setRampDurationSeconds (outputRampSeconds);

    compressor.applyParameters (inputPeak, chunkPlayHead, numSamples);

    // SimpleCompressor::setMix, which the per-block update calls with the active interface's mix.
    setMixProportion ((compressor.simpleInterfaceParam->get() ? compressor.mixSmallUIParam : compressor.mixParam)->get());

    if (compressor.bypassParam->get())
    {
        bypassDelay.delay (mainBus, p.getLatencySamples());
        previousPathFactor = 0;
        p.meterFeed.publishBypassed();
        return;
    }

    bypassDelay.remember (mainBus);

    BlockLevels levels;
    levels.input = measurePeaks (mainBus);
    process (compressor, context, sidechainEnabled);
    levels.compressed = measurePeaks (mainBus);

    if (compressor.simpleInterfaceParam->get())
    {
        simpleOutputGain.setGainDecibels (compressor.makeupSmallUIParam->get() ? autoMakeupDb (compressor)
                                                                                 : compressor.outputSmallUIParam->get());
        simpleOutputGain.process (context);
    }
    else
    {
        outputGain.setGainDecibels (compressor.makeupParam->get() ? autoMakeupDb (compressor)
                                                                    : p.outputParam->get());
        outputGain.process (context);
    }

    levels.output = measurePeaks (mainBus);
    levels.deepestReductionDb = compressor.reductionStage.deepestReductionDb.load();

    if (numSamples > 0)
        p.meterFeed.publish (levels);
}
void BlockProcessing::processBlock (OrvCompressorAudioProcessor& p, juce::AudioBuffer<float>& buffer, int preparedBlockSize, double preparedSampleRate)
{
    if (buffer.getNumSamples() == 0 || preparedBlockSize == 0)
        return;

    juce::ScopedNoDenormals noDenormals;

    if (! prepared)
        prepare (p, preparedSampleRate, preparedBlockSize);

    const bool sidechainEnabled = p.compressor.sidechainEnabledParam->get();

    const auto numSamples = buffer.getNumSamples();

    if (numSamples <= preparedBlockSize)
    {
        processChunk (p, buffer, sidechainEnabled, p.getPlayHead());
        return;
    }

    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        juce::AudioBuffer<float> chunk (buffer.getArrayOfWritePointers(),
                                        buffer.getNumChannels(),
                                        start,
                                        juce::jmin (preparedBlockSize, numSamples - start));

        if (auto* hostPlayHead = p.getPlayHead(); hostPlayHead != nullptr && start > 0)
        {
            OffsetPlayHead chunkPlayHead (*hostPlayHead, preparedSampleRate, start);
            processChunk (p, chunk, sidechainEnabled, &chunkPlayHead);
        }
        else
        {
            processChunk (p, chunk, sidechainEnabled, hostPlayHead);
        }
    }
}

void BlockProcessing::processBlockBypassed (OrvCompressorAudioProcessor& p, juce::AudioBuffer<float>& buffer)
{
    if (buffer.getNumSamples() == 0)
        return;

    previousPathFactor = 0;

    for (auto channel = p.getTotalNumInputChannels(); channel < p.getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    auto mainBus = p.getBusBuffer (buffer, true, 0);
    bypassDelay.delay (mainBus, p.getLatencySamples());
}

void BlockProcessing::prepare (const OrvCompressorAudioProcessor& p, double sampleRate, int maximumBlockSize)
{
    const juce::dsp::ProcessSpec spec { sampleRate,
                                        (juce::uint32) juce::jmax (0, maximumBlockSize),
                                        (juce::uint32) p.getTotalNumOutputChannels() };

    // As SimpleCompressor::prepare prepares its mixer, and prepareToPlay the output stages.
    mixSampleRate = spec.sampleRate;
    setMixProportion (mix);
    resetMix();
    dry.setSize (2, juce::jmax (1, maximumBlockSize));
    outputGain.prepare (spec);
    simpleOutputGain.prepare (spec);
    bypassDelay.reset();

    // SimpleCompressor::prepare gives its oversamplers initProcessing, which resets them, and
    // clears the detector signal, which counts as one silent block of the prepared length.
    for (size_t order = 1; order <= 3; ++order)
    {
        oversamplers[order - 1] = std::make_unique<juce::dsp::Oversampling<float>> (2, order, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
        oversamplers[order - 1]->initProcessing ((size_t) maximumBlockSize);
    }

    previousPathFactor = 0;
    detectorLength = maximumBlockSize;
    prepared = true;
}

juce::dsp::Oversampling<float>& BlockProcessing::oversamplerOfFactor (int factor)
{
    return *oversamplers[factor == 8 ? 2 : (factor == 4 ? 1 : 0)];
}

void BlockProcessing::setMixProportion (float wetProportion)
{
    // DryWetMixer::setWetMixProportion with the linear rule.
    mix = juce::jlimit (0.0f, 1.0f, wetProportion);
    dryVolume.setTargetValue (1.0f - mix);
    wetVolume.setTargetValue (mix);
}

void BlockProcessing::resetMix()
{
    dryVolume.reset (mixSampleRate, 0.05);
    wetVolume.reset (mixSampleRate, 0.05);
}
} // namespace ReferenceSignalPath
