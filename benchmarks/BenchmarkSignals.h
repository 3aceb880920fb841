#pragma once

// What the speed benchmarks share: a music-like test signal, processors set up as a user would
// run them, and the reference processors they are compared with.

#include "MusicLikeSignal.h"
#include "engine/PluginProcessor.h"

#include <juce_dsp/juce_dsp.h>

namespace Bench
{
/** Hands out consecutive blocks of the music-like signal, starting again at its end. */
class SignalCursor
{
public:
    /** Copies the next numSamples of both channels into the first two channels of block. */
    void next (juce::AudioBuffer<float>& block, int numSamples);

private:
    int position = 0;
};

enum class Interface
{
    advanced, // threshold -30 dB, everything else at its default
    simple    // every parameter at its default (the "Vocal" preset, threshold -15 dB)
};

const char* nameOf (Interface face);

/** Prepares a processor for stereo blocks of the given size at 48 kHz, in one interface, at a
    factor of 1 (base rate), 2, 4 or 8, and runs one block so that the factor is in force. */
void setUp (OrvCompressorAudioProcessor& processor, Interface face, int factor, int blockSize);

/** JUCE's own compressor with the threshold, ratio, attack and release that a set-up
    processor's gain computer has in force, prepared for stereo blocks of the given size.
    Returns those settings as text. */
std::string setUpLike (juce::dsp::Compressor<float>& compressor, const OrvCompressorAudioProcessor& processor, int blockSize);

/** JUCE's oversampler as the plug-in builds it (two channels, half-band polyphase IIR, maximum
    quality, no integer latency) for a factor of 2, 4 or 8, ready for blocks of the given size. */
std::unique_ptr<juce::dsp::Oversampling<float>> makeOversampler (int factor, int blockSize);

/** Up and down through an oversampler, in place, as the plug-in's oversampled path does around
    its gain computer. */
void upAndDown (juce::dsp::Oversampling<float>& oversampler, juce::AudioBuffer<float>& block, int numSamples);
} // namespace Bench
