#include "engine/dsp/DryWetMix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr double rampSeconds = 0.05;
} // namespace

DryWetMix::DryWetMix()
{
    setWetMixProportion (mix);
    reset();
}

void DryWetMix::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;

    const auto size = std::max (1, maximumBlockSize);
    dryBuffer.setSize (maximumChannels, size, false, false, true);
    rampBuffer.setSize (2, size, false, false, true);

    setWetMixProportion (mix);
    reset();
}

void DryWetMix::reset() noexcept
{
    dryVolume.reset (sampleRate, rampSeconds);
    wetVolume.reset (sampleRate, rampSeconds);

    for (auto& channel : history)
        channel.fill (0.0f);

    lastOutput.fill (0.0f);
    dryChannels = 0;
    drySamples = 0;
}

void DryWetMix::setWetMixProportion (float wetProportion) noexcept
{
    mix = juce::jlimit (0.0f, 1.0f, wetProportion);
    dryVolume.setTargetValue (1.0f - mix);
    wetVolume.setTargetValue (mix);
}

void DryWetMix::setWetLatency (float latencySamples) noexcept
{
    const auto delay = juce::jlimit (0.0f, (float) maximumWetLatencySamples, latencySamples);
    delayInt = static_cast<int> (std::floor (delay));
    delayFrac = delay - (float) delayInt;

    // The allpass works best with a fraction between 0.618 and 1.618.
    if (delayFrac < 0.618f && delayInt >= 1)
    {
        delayFrac++;
        delayInt--;
    }

    alpha = (1 - delayFrac) / (1 + delayFrac);
}

void DryWetMix::remember (History& past, const float* input, int numSamples) noexcept
{
    constexpr int size = maximumWetLatencySamples;

    if (numSamples >= size)
    {
        std::memcpy (past.data(), input + numSamples - size, sizeof (float) * (size_t) size);
        return;
    }

    std::memmove (past.data(), past.data() + numSamples, sizeof (float) * (size_t) (size - numSamples));
    std::memcpy (past.data() + size - numSamples, input, sizeof (float) * (size_t) numSamples);
}

void DryWetMix::pushDrySamples (const juce::dsp::AudioBlock<const float>& dry) noexcept
{
    dryChannels = std::min ((int) dry.getNumChannels(), maximumChannels);
    drySamples = (int) dry.getNumSamples();

    if (drySamples <= 0 || dryChannels <= 0)
        return;

    if (delayFrac == 0.0f)
    {
        // No latency: the dry signal as it is.
        for (int channel = 0; channel < dryChannels; ++channel)
            std::memcpy (dryBuffer.getWritePointer (channel), dry.getChannelPointer ((size_t) channel), sizeof (float) * (size_t) drySamples);

        passUndelayed (dry);
    }
    else
    {
        delayChannels (dry);

        for (int channel = 0; channel < dryChannels; ++channel)
            remember (history[(size_t) channel], dry.getChannelPointer ((size_t) channel), drySamples);
    }
}

void DryWetMix::passUndelayed (const juce::dsp::AudioBlock<const float>& dry) noexcept
{
    // The delay's state as JUCE's delay line would leave it (its output is its input).
    for (int channel = 0; channel < dryChannels; ++channel)
    {
        const auto* input = dry.getChannelPointer ((size_t) channel);
        lastOutput[(size_t) channel] = input[drySamples - 1];
        remember (history[(size_t) channel], input, drySamples);
    }
}

void DryWetMix::delayChannels (const juce::dsp::AudioBlock<const float>& dry) noexcept
{
    // The allpass is one recursion per channel. Both run side by side in one loop, so that
    // their chains overlap; a mono block runs the second on the first channel's samples into
    // the unused second channel of the dry buffer and keeps nothing of it.
    const bool stereo = dryChannels > 1;
    const float* in0 = dry.getChannelPointer (0);
    const float* in1 = stereo ? dry.getChannelPointer (1) : in0;
    float* out0 = dryBuffer.getWritePointer (0);
    float* out1 = dryBuffer.getWritePointer (1);
    const auto& past0 = history[0];
    const auto& past1 = stereo ? history[1] : history[0];

    const int lag = delayInt;
    const float a = alpha;
    float state0 = lastOutput[0];
    float state1 = stereo ? lastOutput[1] : lastOutput[0];

    // Input sample j of this block, reaching back into the history for j < 0.
    const auto at = [] (const float* input, const History& past, int j)
    {
        return j >= 0 ? input[j] : past[(size_t) (maximumWetLatencySamples + j)];
    };

    int i = 0;

    for (; i < drySamples && i <= lag; ++i)
    {
        state0 = at (in0, past0, i - lag - 1) + a * (at (in0, past0, i - lag) - state0);
        state1 = at (in1, past1, i - lag - 1) + a * (at (in1, past1, i - lag) - state1);
        out0[i] = state0;
        out1[i] = state1;
    }

    for (; i < drySamples; ++i)
    {
        state0 = in0[i - lag - 1] + a * (in0[i - lag] - state0);
        state1 = in1[i - lag - 1] + a * (in1[i - lag] - state1);
        out0[i] = state0;
        out1[i] = state1;
    }

    lastOutput[0] = state0;

    if (stereo)
        lastOutput[1] = state1;
}

DryWetMix::BlockGains DryWetMix::gainsFor (int numSamples) noexcept
{
    // Constant gains, or the ramp's value for each sample.
    const auto rampOf = [numSamples] (juce::LinearSmoothedValue<float>& volume, float* ramp) -> const float*
    {
        if (! volume.isSmoothing())
            return nullptr;

        for (int i = 0; i < numSamples; ++i)
            ramp[i] = volume.getNextValue();

        return ramp;
    };

    return { wetVolume.getTargetValue(), dryVolume.getTargetValue(),
             rampOf (wetVolume, rampBuffer.getWritePointer (0)), rampOf (dryVolume, rampBuffer.getWritePointer (1)) };
}

/** out[i] = wet (i) * the wet gain + dry (i) * the dry gain, for each sample. */
template <typename Wet, typename Dry>
void DryWetMix::mixInto (float* out, int numSamples, const BlockGains& gains, Wet wet, Dry dry) noexcept
{
    if (gains.wetRamp == nullptr && gains.dryRamp == nullptr)
    {
        for (int i = 0; i < numSamples; ++i)
            out[i] = wet (i) * gains.wet + dry (i) * gains.dry;
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
            out[i] = wet (i) * (gains.wetRamp != nullptr ? gains.wetRamp[i] : gains.wet)
                   + dry (i) * (gains.dryRamp != nullptr ? gains.dryRamp[i] : gains.dry);
    }
}

void DryWetMix::mixWetSamples (const juce::dsp::AudioBlock<float>& wet) noexcept
{
    const auto numChannels = std::min ((int) wet.getNumChannels(), dryChannels);
    const auto numSamples = std::min ((int) wet.getNumSamples(), drySamples);
    const auto gains = gainsFor (numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* out = wet.getChannelPointer ((size_t) channel);
        const auto* dry = dryBuffer.getReadPointer (channel);
        mixInto (out, numSamples, gains, [out] (int i) { return out[i]; }, [dry] (int i) { return dry[i]; });
    }
}

void DryWetMix::mixWithGains (const juce::dsp::AudioBlock<float>& block, const float* gains) noexcept
{
    jassert (delayFrac == 0.0f);

    dryChannels = std::min ((int) block.getNumChannels(), maximumChannels);
    drySamples = (int) block.getNumSamples();

    if (drySamples <= 0 || dryChannels <= 0)
        return;

    passUndelayed (block);
    const auto mixGains = gainsFor (drySamples);

    for (int channel = 0; channel < dryChannels; ++channel)
    {
        auto* samples = block.getChannelPointer ((size_t) channel);
        mixInto (samples, drySamples, mixGains, [samples, gains] (int i) { return samples[i] * gains[i]; }, [samples] (int i) { return samples[i]; });
    }
}
