#pragma once

#include "engine/PluginProcessor.h"

/** The signal path as it computes today, one sample at a time in plain scalar code, kept as
    the reference that a faster signal path must equal bit for bit.

    Each function is a copy of the code it names, taken before any of that code was sped up,
    and works on the real objects' settings and state: a test runs two processors side by side,
    one through its own processBlock and one through a BlockProcessing of its own, feeds both
    the same audio and parameter changes and compares every output sample.

    When the behaviour of the real signal path changes on purpose (a mended fault), the same
    change goes into these copies; when only its speed changes, they stay as they are. (They
    already have the oversampled path keyed on the magnitude linked across all channels of the
    upsampled block, the deepest reduction published once at the end of a block, and bypassed
    audio delayed by the reported latency.)
*/
namespace ReferenceSignalPath
{
/** ReductionStage::renderReductionDb: level, static curve with floor, attack/release smoothing. */
void renderReductionDb (ReductionStage& stage, const float* detector, float* output, int numSamples);

/** ReductionStage::renderGains: renderReductionDb, then 10^(dB / 20) per sample. */
void renderGains (ReductionStage& stage, const float* detector, float* output, int numSamples);

/** CrestFactorDetector::process: the crest factor and the automatic times of a block. */
void analyseCrestFactor (CrestFactorDetector& detector, const float* samples, int numSamples);

/** SimpleCompressor::process, with the side-chain switch the processor handed over for the
    block (SimpleCompressor::setSidechainEnabledForBlock). */
void process (SimpleCompressor& compressor,
              const juce::dsp::ProcessContextReplacing<float>& context,
              bool sidechainEnabledForBlock);

/** OrvCompressorAudioProcessor's processBlock and processBlockBypassed, with the one piece of
    the processor's state they keep outside its public members: the delay of bypassed audio. */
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

    /** What prepareToPlay does to that state. */
    void reset();

private:
    BypassDelay bypassDelay;
};
} // namespace ReferenceSignalPath
