/*
 * Linear crossfade whose position moves one step per sample between 0 (the first signal) and
 * length (the second). mix blends a block by the position after each step, then advances the fade
 * through skip, so every channel follows the same positions.
 */
#include "engine/dsp/Crossfade.h"

#include <algorithm>
#include <cmath>

void Crossfade::prepare (double sampleRate, double seconds) noexcept
{
    const auto samples = std::round (sampleRate * seconds);
    // Rounded to whole samples, e.g. 48000 Hz * 0.005 s = 240. A NaN or infinite product gives 1,
    // which keeps the 1/length in mix finite.
    length = std::isfinite (samples) ? (int) std::clamp (samples, 1.0, 1.0e6) : 1;
    reset();
}

void Crossfade::jumpTo (bool second) noexcept
{
    position = target = second ? length : 0;
}

void Crossfade::skip (int numSamples) noexcept
{
    const int distance = std::abs (target - position);
    // Never overshoots the target, and a negative count moves nothing; e.g. position 100 falling
    // towards 0 over 512 samples stops at 0.
    const int steps = std::min (std::max (0, numSamples), distance);
    position += target > position ? steps : -steps;
}

void Crossfade::mix (const juce::dsp::AudioBlock<float>& secondAndOutput, const juce::dsp::AudioBlock<const float>& first) noexcept
{
    const auto numSamples = (int) std::min (secondAndOutput.getNumSamples(), first.getNumSamples());
    const auto numChannels = std::min (secondAndOutput.getNumChannels(), first.getNumChannels());
    const int direction = target > position ? 1 : (target < position ? -1 : 0);
    const float scale = 1.0f / (float) length;

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        auto* out = secondAndOutput.getChannelPointer (channel);
        const auto* from = first.getChannelPointer (channel);
        int p = position;

        for (int i = 0; i < numSamples; ++i)
        {
            // The step comes before the mix. From position 0 towards 240, the first sample
            // therefore gets w = 1/240.
            if (p != target)
                p += direction;

            if (p == 0)
                out[i] = from[i];
            else if (p != length)
                out[i] = from[i] + (out[i] - from[i]) * ((float) p * scale);
        }
    }

    skip (numSamples);
}
