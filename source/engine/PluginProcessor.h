#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "engine/BypassDelay.h"
#include "engine/GainStage.h"
#include "engine/MeterFeed.h"
#include "engine/dsp/SimpleCompressor.h"

#include <atomic>

/** The plug-in's audio processor.

    Holds the two parameter trees (the advanced interface's "parameters" and the simple
    interface's "smallUIParams"), the compressor, the hand-over of block levels to the editors
    and the two output gain stages.
*/
class OrvCompressorAudioProcessor : public juce::AudioProcessor,
                                    public juce::Timer
{
public:
    OrvCompressorAudioProcessor();
    ~OrvCompressorAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    /** The host's own bypass: the main channels pass, delayed by the latency reported to the host. */
    using juce::AudioProcessor::processBlockBypassed;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Every 10 ms: tells the host the latency of the path the switches choose when it changed
        (a switch moved, the host or a restored state set one), and writes the simple
        interface's preset values into its parameters. Message thread. */
    void timerCallback() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    static juce::AudioProcessorValueTreeState::ParameterLayout createSmallUIParameterLayout();

    juce::AudioProcessorValueTreeState mainParameters;
    juce::AudioProcessorValueTreeState smallUIParameters;

    SimpleCompressor compressor;

    /** The levels of every processed block, for the editors' meters (each editor reads it with
        a MeterFeed::Reader of its own). */
    MeterFeed meterFeed;

    /** The output stages of the advanced and the simple interface: JUCE's juce::dsp::Gain<float>
        with a 0.02 s ramp, as GainStage computes it. */
    GainStage outputGain;
    GainStage simpleOutputGain;

    juce::AudioParameterFloat* outputParam = nullptr;

private:
    void connectParameters();
    void connectSmallUIParameters();

    /** The host's block in pieces: at most the prepared maximum, and cut where the compressor's
        clock decides something (see SimpleCompressor), each piece seeing the song position at
        its own start. */
    void processInPieces (juce::AudioBuffer<float>& buffer, bool hostBypassed);

    void processPiece (juce::AudioBuffer<float>& buffer, bool sidechainEnabled, bool hostBypassed, juce::AudioPlayHead* piecePlayHead);

    /** The output stage of the active interface, and the gain it applies in dB. A stage that
        becomes active takes over from the gain the other one had reached. */
    GainStage& activeOutputStage() noexcept;
    float outputGainDecibels() const;

    /** Tells the host the latency of the path the switches choose, when it differs from the one
        last reported. From prepareToPlay (any host thread) and the timer (message thread), never
        from the audio thread: the framework notifies its listeners under a lock. */
    void updateReportedLatency();

    int preparedBlockSize = 0;
    double preparedSampleRate = 0.0;

    /** Keeps the two reporters of the latency, a host thread's prepareToPlay and the timer, from
        reporting at once. Never taken on the audio thread. */
    juce::CriticalSection latencyReportLock;

    /** The latency last reported to the host: the reporters compare with it, so that the
        framework's own latency field is written only when the latency changes (a host thread
        may read that field at any time); the audio thread's bypass delay reads it. */
    std::atomic<int> reportedLatencySamples { 0 };
    BypassDelay bypassDelay;

    /** From the bypassed audio (first) to the processed audio (second): every switch of either
        bypass fades, both running meanwhile. */
    Crossfade bypassFade;
    juce::AudioBuffer<float> bypassedAudio;
    bool nothingProcessedSincePrepare = true;

    /** The output stage that processed the last processed piece. */
    const GainStage* lastOutputStage = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvCompressorAudioProcessor)
};
