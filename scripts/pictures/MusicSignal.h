#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** A few bars of a made-up pop groove at 120 bpm, in stereo: kick, snare, off-beat hats, a bass
    line and a sustained chord, sample by sample and always the same. Loud enough that the
    compressor has something to do. */
class MusicSignal
{
public:
    explicit MusicSignal (double sampleRate);

    /** Writes the next numSamples of the groove into the first two channels of the block
        (channel 0 alone when it has one). */
    void render (juce::AudioBuffer<float>& block, int numSamples);

private:
    float noise() noexcept;

    double sampleRate;
    juce::int64 position = 0;
    juce::uint32 noiseState = 0x1234567u;
    float lastNoise = 0.0f;
};
