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
    every factor ready, the dry/wet mix at the oversampled rate, empty blocks that do nothing,
    the host's blocks cut on the compressor's clock with the crest factor analysed once per
    cell, a fade at every switch of path or bypass with an oversampler that takes over primed
    with the recent input, and an output stage that takes over from the other face's gain.)

    What is not arithmetic of the signal path is not copied: the per-piece update
    (SimpleCompressor::applyParameters, which decides the path and the holds), the clock, the
    level follower of the automatic threshold, the crest factor's detectors waking from rest
    (CrestFactorDetector::wakeFromRest), the fades' positions (Crossfade) and the recent input
    (RecentInput) are the compressor's own, on the reference processor's compressor.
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
    oversampled path mixes at its own rate), the two output gain stages (here the ramp of JUCE's
    juce::dsp::Gain<float> in plain code), the linked detector signal of the cells, the fade of
    either bypass and the delay of bypassed audio. They are prepared and set as the signal path
    prepares and sets its own; the processor's are left untouched.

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
    void processBlockBypassed (OrvCompressorAudioProcessor& processor,
                               juce::AudioBuffer<float>& buffer,
                               int preparedBlockSize,
                               double preparedSampleRate);

    /** What prepareToPlay does to the state kept here. */
    void prepare (const OrvCompressorAudioProcessor& processor, double sampleRate, int maximumBlockSize);

private:
    /** juce::dsp::Gain<float>'s ramp and products. */
    struct OutputStage
    {
        void prepare (double sampleRate);
        void setGainDecibels (float decibels);
        void setRampDurationSeconds (double seconds);
        void continueFrom (const OutputStage& other);
        void process (const juce::dsp::AudioBlock<float>& block);

        juce::LinearSmoothedValue<float> gain;
        double sampleRate = 0.0, rampSeconds = 0.0;
    };

    void processInPieces (OrvCompressorAudioProcessor& processor, juce::AudioBuffer<float>& buffer, bool hostBypassed);

    void processPiece (OrvCompressorAudioProcessor& processor,
                       juce::AudioBuffer<float>& buffer,
                       bool sidechainEnabled,
                       bool hostBypassed,
                       juce::AudioPlayHead* piecePlayHead);

    /** SimpleCompressor::process, with the side-chain switch the processor handed over for the
        block (SimpleCompressor::setSidechainEnabledForBlock). */
    void process (SimpleCompressor& compressor, const juce::dsp::ProcessContextReplacing<float>& context);

    /** SimpleCompressor::skip. */
    void skip (SimpleCompressor& compressor, const juce::dsp::AudioBlock<const float>& block);

    /** One path's gains and mix on a block in place, its smoothing as the compressor holds it. */
    void compressOnPath (SimpleCompressor& compressor, const juce::dsp::AudioBlock<float>& block, SimpleCompressor::SignalPath path, const float* linkedDetector);

    /** The linked detector signal of a block into the cell's (and into 'detector'). */
    void linkDetector (SimpleCompressor& compressor, const juce::dsp::AudioBlock<const float>& block);

    /** The clock moves on; at the end of a cell, its analyses. */
    void advanceClock (SimpleCompressor& compressor, int numSamples);

    /** SimpleCompressor::endCell. */
    void endCell (SimpleCompressor& compressor, int cellStart, int cellEnd);

    void primeOversampler (SimpleCompressor& compressor, int factor);

    /** JUCE's oversampler of a factor (2, 4 or 8). */
    juce::dsp::Oversampling<float>& oversamplerOfFactor (int factor);

    void setMixProportion (float wetProportion);
    void resetMix();

    bool prepared = false;
    int maximumBlockSize = 0;
    BypassDelay bypassDelay;
    Crossfade bypassFade;
    bool nothingProcessedSincePrepare = true;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversamplers[3];

    // The linked detector signal: of the piece, and of the cell under way and the one before.
    std::vector<float> detector, scratch;
    std::vector<float> cellDetectors[2];
    int cellUnderWay = 0;
    int cellBeforeStart = 0, cellBeforeLength = 0; // the cell analysed at the next cell's end
    RecentInput recentInput;

    // The dry/wet mix: the gains' ramps as juce::dsp::DryWetMixer<float> keeps them, and the
    // dry signal of the block.
    juce::LinearSmoothedValue<float> dryVolume, wetVolume;
    float mix = 1.0f;
    bool nothingMixedSinceReset = true;
    double mixSampleRate = 44100.0;
    juce::AudioBuffer<float> dry, fading, bypassed;

    OutputStage outputGain, simpleOutputGain;
    const OutputStage* lastOutputStage = nullptr;
};
} // namespace ReferenceSignalPath
