#pragma once

#include "HostNotifications.h"
#include "MusicSignal.h"

#include "engine/PluginProcessor.h"

#include <functional>
#include <vector>

/** A play head whose position a test sets; without a position it reports none. A test can
    also run code at the moment the processor asks for the position (in the middle of a block). */
struct FakePlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (onGetPosition)
            onGetPosition();

        return position;
    }

    void set (double bpm, double ppqPosition)
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setPpqPosition (ppqPosition);
        position = info;
    }

    juce::Optional<PositionInfo> position;
    std::function<void()> onGetPosition;
};

/** Drives the processor as a host does: bus layout, prepareToPlay, parameter changes through
    the parameter objects, and blocks with the main input followed by the side-chain input. */
class ProcessorHarness
{
public:
    explicit ProcessorHarness (double sampleRate = 48000.0,
                               int blockSize = 512,
                               const juce::AudioChannelSet& mainLayout = juce::AudioChannelSet::stereo(),
                               const juce::AudioChannelSet& sidechainLayout = juce::AudioChannelSet::stereo());

    /** Sets a parameter of either tree to a plain value, as host automation does. */
    void set (const juce::String& id, float plainValue);
    float get (const juce::String& id) const;
    juce::RangedAudioParameter& parameter (const juce::String& id) const;

    /** A block of the processor's full channel count (main channels, then side-chain). */
    juce::AudioBuffer<float> makeBlock (int numSamples) const;

    /** A block whose main channels (and, when given, side-chain channels) hold a function of
        channel and sample index. */
    juce::AudioBuffer<float> makeSignal (int numSamples,
                                         const std::function<float (int channel, int sample)>& mainSignal,
                                         const std::function<float (int channel, int sample)>& sidechainSignal = {}) const;

    /** Processes a copy of a long signal in consecutive blocks whose sizes cycle through
        blockSizes, and returns the processed signal. */
    juce::AudioBuffer<float> processInBlocks (const juce::AudioBuffer<float>& signal, const std::vector<int>& blockSizes);

    /** Fills the main channels (and, when asked, the side-chain channels) with a function of
        channel and sample index, processes the block and returns it. */
    juce::AudioBuffer<float> process (int numSamples,
                                      const std::function<float (int channel, int sample)>& mainSignal,
                                      const std::function<float (int channel, int sample)>& sidechainSignal = {});

    void process (juce::AudioBuffer<float>& block);

    /** The advanced interface with the automatic make-up off, so that the output stage holds the
        "output" gain (0 dB unless a test sets it). */
    void useAdvancedInterface();

    /** The main channels of a processed block, as a buffer of their own. */
    juce::AudioBuffer<float> mainChannels (const juce::AudioBuffer<float>& block) const;

    int numMainChannels() const { return processor.getMainBusNumInputChannels(); }

    double sampleRate;
    int blockSize;
    FakePlayHead playHead;
    OrvCompressorAudioProcessor processor;

private:
    juce::MidiBuffer midi;
};

/** A sine of the given peak amplitude and frequency at the harness's rate, sample by sample. */
std::function<float (int, int)> sine (double sampleRate, float amplitude, double frequency, int startSample = 0);

/** A constant signal on every channel. */
std::function<float (int, int)> constant (float value);

/** A square wave of the given peak amplitude and period in samples (first half positive). */
std::function<float (int, int)> square (float amplitude, int periodSamples, int startSample = 0);

/** Root mean square of one channel over a range of samples. */
float rmsOf (const juce::AudioBuffer<float>& block, int channel, int start = 0, int length = -1);

float peakOf (const juce::AudioBuffer<float>& block, int channel, int start = 0, int length = -1);

/** Whether every sample of the first numChannels channels is a finite number. */
bool allFinite (const juce::AudioBuffer<float>& block, int numChannels);
