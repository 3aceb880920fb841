#pragma once

#include "engine/dsp/OversamplingKernels.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

/** The compressor's oversampler: JUCE's juce::dsp::Oversampling<float> as the compressor builds
    it (two channels, half-band polyphase IIR filters, maximum quality, no integer latency,
    oversampling by 2, 4 or 8), computed the same way to the bit: the filter coefficients come
    from JUCE's own filter design, every filter runs the float operations of JUCE's code in the
    same order, the filter states snap to zero where JUCE's do, and the latency is JUCE's.

    Both channels and both paths of each 2x stage run in the lanes of one vector, and all stages
    run inside one loop over the base-rate samples (see OversamplingKernelsBody.h), with the
    instruction set in force. A mono block is processed as a stereo block whose right channel is
    silent (JUCE's oversampler leaves that channel's filters of the first stage alone; they then
    hold silence too, from the last reset on, so both give the same bits).

    The interface is JUCE's: initProcessing allocates, processSamplesUp returns the oversampled
    block (both channels), processSamplesDown writes the block back at the base rate.
*/
class HalfBandOversampler
{
public:
    /** Oversampling by 2^order, order 1 to 3. Allocates (the filter design). */
    explicit HalfBandOversampler (int order);

    /** Sizes the buffers for blocks of up to the given number of base-rate samples and resets. */
    void initProcessing (size_t maximumNumberOfSamplesBeforeOversampling);

    /** Silences every filter and the oversampled buffer. */
    void reset() noexcept;

    /** Upsamples the block (one or two channels, at most the size given to initProcessing) into
        the oversampled buffer and returns both of its channels. Before initProcessing: an
        empty block. */
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& inputBlock) noexcept;

    /** Downsamples the oversampled buffer into the block (one or two channels). */
    void processSamplesDown (juce::dsp::AudioBlock<float>& outputBlock) noexcept;

    /** JUCE's latency of the filters in base-rate samples (not an integer). */
    float getLatencyInSamples() const noexcept { return latency; }

    size_t getOversamplingFactor() const noexcept { return (size_t) 1 << stages.count; }

    /** Whether the instruction set in force has vector kernels for these filters (else the
        filters run one sample at a time, one channel after the other, in JUCE's order). */
    bool runsVectorKernels() const noexcept;

private:
    void processSamplesUpOneByOne (const juce::dsp::AudioBlock<const float>& inputBlock, int numSamples) noexcept;
    void processSamplesDownOneByOne (juce::dsp::AudioBlock<float>& outputBlock, int numSamples) noexcept;
    void snapStatesToZero (OversamplingKernels::Cascades OversamplingKernels::Stage::*direction) noexcept;

    OversamplingKernels::Stages stages;
    float latency = 0.0f;
    bool isReady = false;

    // The last stage's output, both channels; and, for the one-by-one path, the outputs of the
    // stages before it.
    juce::AudioBuffer<float> oversampled;
    std::array<juce::AudioBuffer<float>, OversamplingKernels::maximumStages - 1> intermediate;
};
