#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "engine/GainStage.h"
#include "engine/ParameterWrites.h"
#include "engine/dsp/CrestFactorDetector.h"
#include "engine/dsp/DryWetMix.h"
#include "engine/dsp/HalfBandOversampler.h"
#include "engine/dsp/ReductionStage.h"
#include "engine/dsp/TempoGrid.h"

#include <array>
#include <atomic>
#include <limits>

namespace juce
{
class TextEditor;
}

/** The compressor of one plug-in instance.

    Holds everything the signal path keeps between blocks: pointers to the parameters of both
    trees, the oversamplers, the work buffers, the dry/wet mixer, the gain computer, the
    crest-factor detector, the tempo record and the level smoother of the automatic threshold.

    Per block the processor calls applyParameters (parameters of the active interface into the
    gain computer, the mixer and the choice of path and factor), then process (detector, gains,
    mix), or skipBlock when the plug-in or the host bypasses the block.
*/
class SimpleCompressor : public juce::dsp::ProcessorBase
{
public:
    SimpleCompressor();
    ~SimpleCompressor() override;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void reset() override;

    /** process, for a block that the given output stage processes next: when the block is not
        oversampled, that stage's gain ramp is formed alongside the gain computer's smoothing
        (see GainStage::RampFormer). The same bits as process followed by the stage's own. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context, GainStage& followingOutputStage);

    /** Dry/wet proportion of the mixer, limited to 0 .. 1. */
    void setMix (float wetProportion);

    /** Once-per-block update from the parameters of the active interface. */
    void applyParameters (float inputPeak, juce::AudioPlayHead* playHead, int numSamples);

    // Automatic threshold, knee and make-up.
    void applyAutoThreshold (float inputPeak, int numSamples);
    void applyAutoKnee();
    /** The automatic make-up in dB for the settings in force. Audio thread (it keeps the
        estimate of the last settings it saw). */
    float computeAutoMakeupDb() const;

    // Automatic attack and release from the crest factor.
    void applyAutoAttack();
    void applyAutoRelease();

    // Tempo sync and release hold.
    void syncReleaseToHostTempo (juce::AudioPlayHead* playHead);
    void holdReleaseOnBeatGrid (juce::AudioPlayHead* playHead, int numSamples);
    void applyReleaseHold (int numSamples);
    void applyManualBpmRelease();

    /** Hands a typed tempo to the engine through "bpm" (announced to the host only when it
        changes "bpm"); the audio thread takes it from there. The caller holds a change gesture
        of "bpm" around it, so that hosts record it as the user's. Message thread. */
    void setManualBpm (float bpm);

    /** Sets up the tempo box once: hint, input restriction, justification, read-only outside
        typed-tempo mode, and the tempo shown. Writes nothing. Message thread. */
    void configureBpmEditor (juce::TextEditor& editor);

    /** The text the tempo box shows: the typed tempo ("bpm") in typed-tempo mode, else the
        tempo in use. Message thread. */
    juce::String bpmEditorText() const;

    /** Whether the side-chain switch was on for the block about to be processed. The processor
        reads the switch once per block and hands it over here, so that the side-chain buffer it
        refreshed and the path process() takes always agree. */
    void setSidechainEnabledForBlock (bool enabled) noexcept { sidechainEnabledForBlock = enabled; }

    /** A block that the processor passes on without process (either bypass): when the
        oversampled path is next taken, it starts from silence. */
    void skipBlock() noexcept { previousPathFactor = 0; }

    /** The oversampling factor of the oversampled path (2, 4 or 8), as the active interface's
        switches chose it for the latest block. Any thread. */
    int getOversamplerFactor() const noexcept { return oversamplerFactor.load (std::memory_order_relaxed); }

    /** The factor the oversampling switches of the active interface choose: 4 when its 4x switch
        is on, else 8 when its 8x switch is on, else 2 (also the factor of a fresh processor).
        Reads only parameters: any thread. */
    int chosenOversamplerFactor() const noexcept;

    /** Latency in whole samples of the path the switches of the active interface choose: that of
        the chosen factor's oversampler when the oversampled path is chosen, else 0 (the base
        rate, or the side-chain path, which runs at the base rate). Any thread. */
    int chosenPathLatencySamples() const noexcept;

    /** The oversampler of a factor (2, 4 or 8). */
    const HalfBandOversampler& oversamplerFor (int factor) const noexcept { return oversamplers[(size_t) orderOf (factor) - 1]; }
    HalfBandOversampler& oversamplerFor (int factor) noexcept { return oversamplers[(size_t) orderOf (factor) - 1]; }

    float tempoReleaseMs = 500.0f;

    /** The tempo in use: written by the audio thread, shown by the editor. */
    std::atomic<float> currentBpm { 120.0f };

    // Parameters of the main tree.
    juce::AudioParameterFloat* thresholdParam = nullptr;
    juce::AudioParameterFloat* ratioParam = nullptr;
    juce::AudioParameterFloat* attackParam = nullptr;
    juce::AudioParameterFloat* releaseParam = nullptr;
    juce::AudioParameterFloat* kneeParam = nullptr;
    juce::AudioParameterFloat* bpmParam = nullptr;
    juce::AudioParameterFloat* mixParam = nullptr;
    juce::AudioParameterFloat* releaseHoldParam = nullptr;
    juce::AudioParameterBool* bypassParam = nullptr;
    juce::AudioParameterBool* makeupParam = nullptr;
    juce::AudioParameterBool* syncReleaseToBpmParam = nullptr;
    juce::AudioParameterBool* holdReleaseSyncParam = nullptr;
    juce::AudioParameterBool* shiftSyncHoldPositionParam = nullptr;
    juce::AudioParameterBool* setManualBPMParam = nullptr;
    juce::AudioParameterBool* autoReleaseParam = nullptr;
    juce::AudioParameterBool* autoAttackParam = nullptr;
    juce::AudioParameterBool* autoKneeParam = nullptr;
    juce::AudioParameterBool* autoThresholdParam = nullptr;
    juce::AudioParameterBool* sidechainEnabledParam = nullptr;
    juce::AudioParameterBool* oversamplingParam = nullptr;
    juce::AudioParameterBool* os4XParam = nullptr;
    juce::AudioParameterBool* os8XParam = nullptr;
    juce::AudioParameterChoice* syncChoicesParam = nullptr;

    // Parameters of the simple interface's tree.
    juce::AudioParameterFloat* thresholdSmallUIParam = nullptr;
    juce::AudioParameterFloat* ratioSmallUIParam = nullptr;
    juce::AudioParameterFloat* attackSmallUIParam = nullptr;
    juce::AudioParameterFloat* releaseSmallUIParam = nullptr;
    juce::AudioParameterFloat* kneeSmallUIParam = nullptr;
    juce::AudioParameterFloat* mixSmallUIParam = nullptr;
    juce::AudioParameterFloat* outputSmallUIParam = nullptr;
    juce::AudioParameterBool* makeupSmallUIParam = nullptr;
    juce::AudioParameterBool* syncReleaseToBpmSmallUIParam = nullptr;
    juce::AudioParameterBool* holdReleaseSyncSmallUIParam = nullptr;
    juce::AudioParameterBool* shiftSyncHoldPositionSmallUIParam = nullptr;
    juce::AudioParameterBool* setManualBPMSmallUIParam = nullptr;
    juce::AudioParameterBool* autoReleaseSmallUIParam = nullptr;
    juce::AudioParameterBool* autoAttackSmallUIParam = nullptr;
    juce::AudioParameterBool* autoKneeSmallUIParam = nullptr;
    juce::AudioParameterBool* autoThresholdSmallUIParam = nullptr;
    juce::AudioParameterBool* oversampleSmallUIParam = nullptr;
    juce::AudioParameterBool* os4XSmallUIParam = nullptr;
    juce::AudioParameterBool* os8XSmallUIParam = nullptr;
    juce::AudioParameterChoice* presetChoicesSmallUIParam = nullptr;

    juce::AudioParameterBool* simpleInterfaceParam = nullptr;

    juce::AudioBuffer<float> detectorBuffer;
    juce::AudioBuffer<float> sidechainBuffer;
    juce::AudioBuffer<float> oversampledGainBuffer;

    /** The dry/wet mix of the block, at the rate of the gains (see DryWetMix). */
    DryWetMix dryWetMixer;

    ReductionStage reductionStage;
    CrestFactorDetector crestFactorDetector;
    TempoGrid tempoGrid;

    bool useSidechain = false;
    bool oversamplingOn = false;

    juce::LinearSmoothedValue<float> levelSmoother;

    double releaseHoldElapsedMs = 0.0;
    float releaseHoldLowestDb = 0.0f;

private:
    /** Note value (0.5 .. 16) of the current "syncChoices" item. */
    float syncNoteValue() const;

    /** The typed tempo as the engine uses it: "bpm", or 120 when that is 1 or less. */
    float typedBpm() const noexcept;

    void compress (const juce::dsp::ProcessContextReplacing<float>& context, GainStage* outputStage);

    /** The block through the oversampler, with gains and the dry/wet mix at its rate. */
    void compressOversampled (const juce::dsp::AudioBlock<const float>& input,
                              juce::dsp::AudioBlock<float>& output,
                              CrestFactorDetector::Analysis& crestFactor,
                              int factor);

    /** The block at its own rate, with gains keyed on the given detector signal, and mixed. */
    void compressAtBaseRate (juce::dsp::AudioBlock<float>& block, const float* key, CrestFactorDetector::Analysis& crestFactor, GainStage* outputStage);

    /** Clears the filter states and the mix's ramp after a block that carried non-finite samples. */
    void recoverFromNonFiniteInput();

    /** The factor a pair of 4x and 8x switches chooses: 4x wins, and with neither on, 2x. */
    static int factorChosenBy (bool fourTimes, bool eightTimes) noexcept { return fourTimes ? 4 : (eightTimes ? 8 : 2); }

    static int orderOf (int factor) noexcept { return factor == 8 ? 3 : (factor == 4 ? 2 : 1); }

    /** The simple interface's per-block writes of its pinned and preset values. */
    PlainValueWrites plainValueWrites;

    /** The automatic make-up of the settings it was last worked out for (NaN: none yet). */
    struct KnownMakeup
    {
        std::array<float, 8> settings { std::numeric_limits<float>::quiet_NaN() };
        float makeupDb = 0.0f;
    };

    mutable KnownMakeup knownMakeup;

    /** The linked detector signal of the block being processed, kept here until the crest
        factor's analysis has read the previous block's out of detectorBuffer. */
    juce::AudioBuffer<float> newDetector;

    /** How many samples of detectorBuffer's channel 0 the next analysis reads: the length of the
        block that left them there, or the prepared maximum after prepare (which cleared them). */
    int detectorLength = 0;

    /** JUCE's half-band polyphase IIR oversamplers at maximum quality, as HalfBandOversampler
        computes them, for 2x, 4x and 8x: all three ready from prepare, for blocks of up to the
        prepared maximum, so that a block can take any factor without allocating. */
    HalfBandOversampler oversamplers[3] { HalfBandOversampler (1), HalfBandOversampler (2), HalfBandOversampler (3) };

    /** The factor of the path the previous block took through process: 1 at the base rate (or
        the side-chain path), 2, 4 or 8 oversampled, 0 when it did not go through process. An
        oversampler whose path was not taken by the previous block starts from silence. */
    int previousPathFactor = 0;

    int maxBlockSize = 0;
    bool sidechainEnabledForBlock = false;
    std::atomic<int> oversamplerFactor { 2 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleCompressor)
};
