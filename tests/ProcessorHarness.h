#pragma once

#include "engine/PluginProcessor.h"

#include <functional>

/** A play head whose position a test sets; without a position it reports none. */
struct FakePlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return position; }

    void set (double bpm, double ppqPosition)
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setPpqPosition (ppqPosition);
        position = info;
    }

    juce::Optional<PositionInfo> position;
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

    /** Fills the main channels (and, when asked, the side-chain channels) with a function of
        channel and sample index, processes the block and returns it. */
    juce::AudioBuffer<float> process (int numSamples,
                                      const std::function<float (int channel, int sample)>& mainSignal,
                                      const std::function<float (int channel, int sample)>& sidechainSignal = {});

    void process (juce::AudioBuffer<float>& block);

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

float peakOf (const juce::AudioBuffer<float>& block, int channel, int start = 0, int length = -1);
