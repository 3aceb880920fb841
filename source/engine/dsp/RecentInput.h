#pragma once

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <cmath>

/** The last samples of the compressor's input, one or two channels: what an oversampler that
    takes over is primed with, so that its filters start where they would have been had they
    run all along. Long enough for the filters' memory (their impulse responses fall below
    1e-7 of their peak within about 250 samples at every factor). Fixed storage: nothing
    allocates.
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
        const int untilWrap = std::min (count, length - next);

        for (int channel = 0; channel < maximumChannels; ++channel)
        {
            auto* ring = samples[(size_t) channel].data();

            // A mono block leaves the second channel silent.
            if (channel >= (int) block.getNumChannels())
            {
                std::fill (ring + next, ring + next + untilWrap, 0.0f);
                std::fill (ring, ring + (count - untilWrap), 0.0f);
                continue;
            }

            const float* source = block.getChannelPointer ((size_t) channel) + first;
            std::copy (source, source + untilWrap, ring + next);
            std::copy (source + untilWrap, source + count, ring);
        }

        next = (next + count) % length;
    }

    /** The kept samples, oldest first, into the start of each channel of the buffer (which
        holds at least 'length' samples), a non-finite sample as silence; returns the block
        they fill. */
    juce::dsp::AudioBlock<float> copyInto (juce::AudioBuffer<float>& buffer) const noexcept
    {
        const auto channels = std::min (numChannels, buffer.getNumChannels());

        for (int channel = 0; channel < channels; ++channel)
        {
            const auto& ring = samples[(size_t) channel];
            auto* out = buffer.getWritePointer (channel);
            std::copy (ring.begin() + next, ring.end(), out);
            std::copy (ring.begin(), ring.begin() + next, out + (length - next));

            for (int i = 0; i < length; ++i)
                if (! std::isfinite (out[i]))
                    out[i] = 0.0f;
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
