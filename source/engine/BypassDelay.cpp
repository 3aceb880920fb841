/*
 * Keeps the last 32 input samples of each of up to two channels, oldest first, so that a bypassed
 * block can be made late by up to that many samples with no gap at its start. Both remember and
 * delay move that history on from the block's own, undelayed input. delay also rewrites the block
 * in place from that history.
 */
#include "engine/BypassDelay.h"

#include <algorithm>
#include <cstring>

void BypassDelay::reset() noexcept
{
    for (auto& channel : history)
        channel.fill (0.0f);
}

BypassDelay::History BypassDelay::historyAfter (const History& previous, const float* samples, int numSamples) noexcept
{
    constexpr int size = maximumDelaySamples;
    History next;

    if (numSamples >= size)
    {
        // A block at least as long as the history replaces all of it with the block's own last 32
        // samples.
        std::copy (samples + numSamples - size, samples + numSamples, next.begin());
    }
    else
    {
        // A shorter block pushes the oldest samples out of the front. With 10 samples, entries
        // 10..31 move to 0..21 and the block fills 22..31.
        std::copy (previous.begin() + numSamples, previous.end(), next.begin());
        std::copy (samples, samples + numSamples, next.begin() + (size - numSamples));
    }

    return next;
}

void BypassDelay::remember (const juce::AudioBuffer<float>& block) noexcept
{
    const auto numChannels = std::min (block.getNumChannels(), maximumChannels);

    for (int channel = 0; channel < numChannels; ++channel)
        history[(size_t) channel] = historyAfter (history[(size_t) channel], block.getReadPointer (channel), block.getNumSamples());
}

void BypassDelay::delay (juce::AudioBuffer<float>& block, int delaySamples) noexcept
{
    const auto numChannels = std::min (block.getNumChannels(), maximumChannels);
    const auto numSamples = block.getNumSamples();
    const auto d = std::clamp (delaySamples, 0, maximumDelaySamples);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto& remembered = history[(size_t) channel];
        auto* samples = block.getWritePointer (channel);
        // Taken before the block is rewritten below, so that the history records the undelayed
        // input, as remember does.
        const auto next = historyAfter (remembered, samples, numSamples);

        if (d > 0)
        {
            // Sample i takes input sample i - d: from this block, or from the remembered end of
            // the blocks before.
            if (numSamples > d)
                std::memmove (samples + d, samples, sizeof (float) * (size_t) (numSamples - d));

            // With d = 3 and 4 samples, the memmove gives sample 3 input sample 0, and samples
            // 0..2 take history entries 29..31. A block shorter than d is filled from the history
            // alone.
            for (int i = 0; i < std::min (d, numSamples); ++i)
                samples[i] = remembered[(size_t) (maximumDelaySamples - d + i)];
        }

        remembered = next;
    }
}
