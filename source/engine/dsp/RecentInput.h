#pragma once

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <cmath>

/** The last samples of the compressor's input, one or two channels: what an oversampler that
    takes over is primed with, so that its filters start where they would have been had they
    run all along. Long enough for the filters' memory (their impulse responses fall below
    1e-7 of their peak within about 250 samples at every factor). Non-finite samples are kept
    as silence. Fixed storage: nothing allocates.
*/
class RecentInput
{
public:
    static constexpr int length = 256;
    static constexpr int maximumChannels = 2;

    void reset() noexcept
    {
        for (auto& channel : samples)
            channel.fill (0.0f);

        next = 0;
        numChannels = 1;
    }

    void push (const juce::dsp::AudioBlock<const float>& block) noexcept
    {
        const auto numSamples = (int) block.getNumSamples();

        if (numSamples <= 0)
            return;

        numChannels = (int) std::clamp (block.getNumChannels(), (size_t) 1, (size_t) maximumChannels);
        const int count = std::min (numSamples, length);
        const int first = numSamples - count;

        for (int channel = 0; channel < maximumChannels; ++channel)
        {
            // A mono block leaves the second channel silent.
            const float* source = channel < (int) block.getNumChannels() ? block.getChannelPointer ((size_t) channel) : nullptr;
            auto& ring = samples[(size_t) channel];

            for (int i = 0, at = next; i < count; ++i, at = (at + 1) % length)
            {
                const float sample = source != nullptr ? source[first + i] : 0.0f;
                ring[(size_t) at] = std::isfinite (sample) ? sample : 0.0f;
            }
        }

        next = (next + count) % length;
    }

    /** The kept samples, oldest first, into the start of each channel of the buffer (which
        holds at least 'length' samples); returns the block they fill. */
    juce::dsp::AudioBlock<float> copyInto (juce::AudioBuffer<float>& buffer) const noexcept
    {
        const auto channels = std::min (numChannels, buffer.getNumChannels());

        for (int channel = 0; channel < channels; ++channel)
        {
            const auto& ring = samples[(size_t) channel];
            auto* out = buffer.getWritePointer (channel);
            std::copy (ring.begin() + next, ring.end(), out);
            std::copy (ring.begin(), ring.begin() + next, out + (length - next));
        }

        return juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, (size_t) channels).getSubBlock (0, (size_t) length);
    }

    bool isSilent() const noexcept
    {
        for (const auto& channel : samples)
            for (const auto sample : channel)
                if (sample != 0.0f)
                    return false;

        return true;
    }

private:
    std::array<std::array<float, (size_t) length>, (size_t) maximumChannels> samples {};
    int next = 0;
    int numChannels = 1;
};
