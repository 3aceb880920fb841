#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "engine/GainStage.h"
#include "engine/ParameterWrites.h"
#include "engine/dsp/AnalysisGrid.h"
#include "engine/dsp/CrestFactorDetector.h"
#include "engine/dsp/Crossfade.h"
#include "engine/dsp/DryWetMix.h"
#include "engine/dsp/HalfBandOversampler.h"
#include "engine/dsp/RecentInput.h"
#include "engine/dsp/ReductionStage.h"
#include "engine/dsp/TempoGrid.h"

#include <array>
#include <atomic>
#include <limits>
#include <optional>

namespace juce
{
class TextEditor;
}

/** The compressor of one plug-in instance.

    Holds everything the signal path keeps between blocks: pointers to the parameters of both
    trees, the oversamplers, the work buffers, the dry/wet mixer, the gain computer, the
    crest-factor detector, the tempo record and the level smoother of the automatic threshold.

    Its clock is the audio's own (AnalysisGrid): the processor cuts the host's blocks where a
    cell or a step of that clock begins, and for each piece calls applyParameters (at the start
    of a cell or step, the analyses of the audio before it; then the parameters of the active
    interface into the gain computer, the mixer and the choice of path), then process
    (detector, gains, mix), or skip when the plug-in or the host bypasses the piece. So the
    automatic settings and the holds hear the same audio whatever blocks the host sends.

    A path is the rate and the key of the gain computation: the base rate keyed by the linked
    input, the base rate keyed by the side-chain, or one of the oversampled rates. When the
    choice changes while audio runs, both paths run for a few milliseconds and the output fades
    from the old one to the new one; an oversampler that takes over starts primed with the
    recent input. After a bypass the path starts afresh (primed), without a fade: the processor
    fades between the bypassed and the processed audio.
*/
class SimpleCompressor : public juce::dsp::ProcessorBase
{
public:
    SimpleCompressor();
    ~SimpleCompressor() override;

    /** Sizes every buffer and stage for the spec's sample rate and maximum block size, then
        reset. */
    void prepare (const juce::dsp::ProcessSpec& spec) override;

    /** Compresses a piece of at most the prepared maximum that does not cross a point of the
        grid (samplesToNextGridPoint). */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    /** Clears every state: the smoothing, the analyses, the holds, the filters, the mix's
        ramps, the clock. The settings in force stay. */
    void reset() override;

    /** process, for a block that the given output stage processes next: when the block is not
        oversampled, that stage's gain ramp is formed alongside the gain computer's smoothing
        (see GainStage::RampFormer). The same bits as process followed by the stage's own. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context, GainStage& followingOutputStage);

    /** Dry/wet proportion of the mixer, limited to 0 .. 1. */
    void setMix (float wetProportion);

    /** The update before each piece: at the start of a step, the holds' decisions from the audio
        before it; then the parameters of the active interface, the simple interface's preset
        included, and the choice of path. The automatic times and threshold in force are those
        that the end of the cell before left. Writes no parameter. */
    void applyParameters (float inputPeak, juce::AudioPlayHead* playHead, int numSamples);

    /** How many samples the next piece may hold at most: up to the next point of the grid
        where something is decided (a cell, or a step while a release hold runs). */
    int samplesToNextGridPoint() const noexcept;

    /** Where the clock should be for a host block that starts now: while the host plays and
        tells its timeline position, that position's place in a cell when the timeline did
        not run on from the block before (the transport started, a locate, a loop) and the
        clock is elsewhere; else -1. Keeps what it needs to tell the next block. */
    int clockPositionOnTimeline (juce::AudioPlayHead* playHead, int numSamples) noexcept;

    /** Moves the clock to a position in its cell: the cell under way ends there. */
    void moveClock (int position) noexcept;

    /** Writes the simple interface's pinned and preset values into its parameters, where they
        differ, so that the host and the editor show what the audio uses. Message thread. */
    void writePresetValues();

    // Automatic threshold, knee and make-up.
    /** The automatic threshold for the cell under way: the level of the cells before, held
        between -45 and -8 dB. */
    float autoThresholdDb() const noexcept;

    /** At the end of a cell of the given length, in the advanced interface: the automatic
        threshold's follower moves on by the cell towards the level of the cell before, then
        turns towards the level of this one; in the simple interface it stands still. */
    void advanceLevelFollower (int cellLength) noexcept;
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
    void applyReleaseHold();
    void applyManualBpmRelease();

    /** Whether the release mode in force is one of the holds, decided step by step. */
    bool holdsReleaseOnSteps() const noexcept;

    /** The musical position, in quarter notes, of a piece's first sample (none when the host
        gives none). */
    std::optional<double> musicalPositionOfPiece (const juce::AudioPlayHead::PositionInfo& position, int numSamples, double bpm, double beatsPerSample) noexcept;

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

    /** A piece that the processor passes on without process (either bypass): the clock and
        the analyses go on with its audio; the path that runs next starts afresh. */
    void skip (const juce::dsp::AudioBlock<const float>& block) noexcept;

    /** Whether the side-chain keys the path in force or the path fading out: the processor then
        hands the side-chain over for the piece. */
    bool keysFromSidechain() const noexcept { return currentPath.sidechainKey || (pathFade.isFading() && fadingPath.sidechainKey); }

    /** Whether the compressor is fading from one path to another. */
    bool isFadingBetweenPaths() const noexcept { return pathFade.isFading(); }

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

    /** The clock of the analyses and holds. */
    AnalysisGrid grid;

    /** A path: the rate of the gain computation (1 at the base rate, else the oversampling
        factor) and its key (the side-chain's first channel, else the input linked across its
        channels). */
    struct SignalPath
    {
        int factor = 1;
        bool sidechainKey = false;

        bool operator== (const SignalPath& other) const noexcept { return factor == other.factor && sidechainKey == other.sidechainKey; }
        bool operator!= (const SignalPath& other) const noexcept { return ! (*this == other); }
    };

    /** The path the coming piece takes, and the one it fades from while pathFade runs. */
    SignalPath currentPath, fadingPath;
    Crossfade pathFade;

    /** The linked detector signal of two cells: the one under way and the one before, which
        the crest factor's analysis reads alongside the gain computer's smoothing. */
    juce::AudioBuffer<float> cellDetectors;
    int cellUnderWay = 0;

    /** The analysis of the cell before, across the pieces of the cell under way. */
    CrestFactorDetector::Analysis crestAnalysis { crestFactorDetector };

    /** The loudest input sample of the cell under way (+infinity once any was not a number). */
    float cellPeak = 0.0f;

    /** Whether the clock follows the host's timeline, and the timeline sample it expects next. */
    bool followingTimeline = false;
    juce::int64 nextTimelineSample = 0;

    /** Whether the piece under way begins a step, and the deepest reduction of the step under
        way and of the step before (the release hold's trigger). */
    bool pieceBeginsStep = false;
    float stepDeepestDb = 0.0f, stepBeforeDeepestDb = 0.0f;
    bool releaseHeldThisStep = false;

    /** Whether the path in force ran in the piece before (else the next piece starts it
        afresh), and whether its oversampler is to be primed before it runs. */
    bool pathRunning = false;
    bool primeBeforeRunning = false;

    /** The smoothed reduction of the path fading out. */
    float fadingReductionDb = 0.0f;

    /** The output of the path fading out; also the scratch of priming. */
    juce::AudioBuffer<float> fadeBuffer;

    RecentInput recentInput;

private:
    /** Note value (0.5 .. 16) of the current "syncChoices" item. */
    float syncNoteValue() const;

    /** The typed tempo as the engine uses it: "bpm", or 120 when that is 1 or less. */
    float typedBpm() const noexcept;

    void compress (const juce::dsp::ProcessContextReplacing<float>& context, GainStage* outputStage);

    /** The block through the oversampler, with gains and the dry/wet mix at its rate; what runs
        alongside the gain computer's smoothing (see ReductionStage::renderGains) is given. */
    template <typename Alongside>
    void compressOversampled (const juce::dsp::AudioBlock<const float>& input,
                              juce::dsp::AudioBlock<float>& output,
                              int factor,
                              Alongside&& alongside);

    /** The block at its own rate, with gains keyed on the given detector signal, and mixed. */
    void compressAtBaseRate (juce::dsp::AudioBlock<float>& block, const float* key, CrestFactorDetector::Analysis* crestFactor, GainStage* outputStage);

    /** The path fading out, on a copy of the block, into fadeBuffer; leaves the mix's ramps and
        the smoothing of the path in force as they were. */
    void compressOnFadingPath (const juce::dsp::AudioBlock<const float>& input, const float* linkedDetector);

    /** Takes the wanted path: at once after a bypass or a reset; else, when no fade runs, the
        path in force starts fading out. */
    void choosePath (SignalPath wanted) noexcept;

    /** The oversampler of a factor starts as if it had run all along: from silence, through the
        recent input, at the gain the compressor applies now. */
    void primeOversampler (int factor) noexcept;

    /** At the end of a cell (its samples from cellStart to cellEnd): the crest factor of the
        cell before, analysed alongside this one, goes into the smoothed times; the level of
        this cell moves the automatic threshold's follower on; the analysis of this cell starts,
        to run alongside the next. */
    void endCell (int cellStart, int cellEnd) noexcept;

    /** The linked detector signal of the piece, into detectorBuffer's first channel (which it
        returns) and into the cell's detector signal. */
    const float* linkIntoCellDetector (const juce::dsp::AudioBlock<const float>& block) noexcept;

    /** Clears the filter states and the mix's ramp after a block that carried non-finite samples. */
    void recoverFromNonFiniteInput();

    /** The factor a pair of 4x and 8x switches chooses: 4x wins, and with neither on, 2x. */
    static int factorChosenBy (bool fourTimes, bool eightTimes) noexcept { return fourTimes ? 4 : (eightTimes ? 8 : 2); }

    static int orderOf (int factor) noexcept { return factor == 8 ? 3 : (factor == 4 ? 2 : 1); }

    /** The simple interface's writes of its pinned and preset values (message thread). */
    PlainValueWrites plainValueWrites;

    /** The automatic make-up of the settings it was last worked out for (NaN: none yet). */
    struct KnownMakeup
    {
        std::array<float, 8> settings { std::numeric_limits<float>::quiet_NaN() };
        float makeupDb = 0.0f;
    };

    mutable KnownMakeup knownMakeup;


    /** JUCE's half-band polyphase IIR oversamplers at maximum quality, as HalfBandOversampler
        computes them, for 2x, 4x and 8x: all three ready from prepare, for blocks of up to the
        prepared maximum, so that a block can take any factor without allocating. */
    HalfBandOversampler oversamplers[3] { HalfBandOversampler (1), HalfBandOversampler (2), HalfBandOversampler (3) };

    int maxBlockSize = 0;
    bool sidechainEnabledForBlock = false;
    std::atomic<int> oversamplerFactor { 2 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleCompressor)
};
