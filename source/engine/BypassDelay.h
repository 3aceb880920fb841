#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/** Delays bypassed audio by the latency the plug-in reports to its host.

    A host that compensates the plug-in's latency plays its output that many samples early. While
    the oversampled path runs, the processed audio is late by about that much; bypassed audio must
    be late by exactly the reported latency, or switching the bypass shifts the signal in time.

    The delay keeps the last samples of every block it is shown, bypassed or not, so a bypassed
    block continues the signal without a gap. Fixed storage: nothing allocates.
*/
class BypassDelay
{
public:
    static constexpr int maximumDelaySamples = 32;
    static constexpr int maximumChannels = 2;

    /** Forgets the remembered samples (silence). */
    void reset() noexcept;

    /** Remembers the end of a block that is about to be processed normally. */
    void remember (const juce::AudioBuffer<float>& block) noexcept;

    /** Delays the block in place by the given number of samples (limited to
        0 .. maximumDelaySamples), continuing from the samples remembered before. */
    void delay (juce::AudioBuffer<float>& block, int delaySamples) noexcept;

private:
    using History = std::array<float, (size_t) maximumDelaySamples>;

    /** The last maximumDelaySamples samples of the history followed by the block, oldest first. */
    static History historyAfter (const History& history, const float* samples, int numSamples) noexcept;

    std::array<History, (size_t) maximumChannels> history {};
};
