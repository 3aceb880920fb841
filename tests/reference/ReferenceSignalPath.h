#pragma once

#include "engine/PluginProcessor.h"

/** The signal path as it computes today, one sample at a time in plain scalar code, kept as
    the reference that a faster signal path must equal bit for bit.

    Each function is a copy of the code it names, taken before any of that code was sped up,
    and works on the real objects' settings and state, except for the stages that code ran in
    JUCE's own classes, which BlockProcessing keeps itself: a test runs two processors side by
    side, one through its own processBlock and one through a BlockProcessing of its own, feeds
    both the same audio and parameter changes and compares every output sample.

    When the behaviour of the real signal path changes on purpose (a mended fault), the same
    change goes into these copies; when only its speed changes, they stay as they are. (They
    already have the oversampled path keyed on the magnitude linked across all channels of the
    upsampled block, the deepest reduction published once at the end of a block, bypassed
    audio delayed by the reported latency, the oversampling factor chosen per block with
    every factor ready, an oversampled path that starts from silence whenever the block before
    did not take it, the dry/wet mix at the oversampled rate, the crest factor analysed over the
    length of the block that left the detector signal, and empty blocks that do nothing.)
*/
namespace ReferenceSignalPath
{
/** ReductionStage::renderReductionDb: level, static curve with floor, attack/release smoothing. */
void renderReductionDb (ReductionStage& stage, const float* detector, float* output, int numSamples);

/** ReductionStage::renderGains: renderReductionDb, then 10^(dB / 20) per sample. */
void renderGains (ReductionStage& stage, const float* detector, float* output, int numSamples);

/** CrestFactorDetector::process: the crest factor and the automatic times of a block. */
void analyseCrestFactor (CrestFactorDetector& detector, const float* samples, int numSamples);

/** OrvCompressorAudioProcessor's processBlock and processBlockBypassed, with SimpleCompressor's
    process inside, and with the state of the stages that the signal path keeps in classes of
    its own: the oversamplers (here JUCE's juce::dsp::Oversampling<float>, one per factor), the
    dry/wet mix (here the ramps of JUCE's juce::dsp::DryWetMixer<float> in plain code, since the
    oversampled path mixes at its own rate), the two output gain stages (here JUCE's
    juce::dsp::Gain<float>) and the delay of bypassed audio. They are prepared and set as the
    signal path prepares and sets its own; the processor's are left untouched.

    Prepared lazily by the first block (with the processor's block size and sample rate), or by
    prepare, which a test calls where it prepares the processor again. */
class BlockProcessing
{
public:
    /** processBlock, for a processor prepared with the given block size and sample rate. */
    void processBlock (OrvCompressorAudioProcessor& processor,
                       juce::AudioBuffer<float>& buffer,
                       int preparedBlockSize,
                       double preparedSampleRate);

    /** processBlockBypassed: the host's own bypass. */
    void processBlockBypassed (OrvCompressorAudioProcessor& processor, juce::AudioBuffer<float>& buffer);

    /** What prepareToPlay does to the state kept here. */
    void prepare (const OrvCompressorAudioProcessor& processor, double sampleRate, int maximumBlockSize);

private:
    void processChunk (OrvCompressorAudioProcessor& processor,
                       juce::AudioBuffer<float>& buffer,
                       bool sidechainEnabled,
                       juce::AudioPlayHead* chunkPlayHead);

    /** SimpleCompressor::process, with the side-chain switch the processor handed over for the
        block (SimpleCompressor::setSidechainEnabledForBlock). */
    void process (SimpleCompressor& compressor,
                  const juce::dsp::ProcessContextReplacing<float>& context,
                  bool sidechainEnabledForBlock);

    /** JUCE's oversampler of a factor (2, 4 or 8). */
    juce::dsp::Oversampling<float>& oversamplerOfFactor (int factor);

    void setMixProportion (float wetProportion);
    void resetMix();

    bool prepared = false;
    BypassDelay bypassDelay;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversamplers[3];
    int previousPathFactor = 0;
    int detectorLength = 0;

    // The dry/wet mix: the gains' ramps as juce::dsp::DryWetMixer<float> keeps them, and the
    // dry signal of the block.
    juce::LinearSmoothedValue<float> dryVolume, wetVolume;
    float mix = 1.0f;
    double mixSampleRate = 44100.0;
    juce::AudioBuffer<float> dry;

    juce::dsp::Gain<float> outputGain, simpleOutputGain;
};
} // namespace ReferenceSignalPath
