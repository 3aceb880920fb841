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

void DryWetMix::delayChannel (int channel, const float* input, float* output, int numSamples) noexcept
{
    auto& past = history[(size_t) channel];
    auto& previous = lastOutput[(size_t) channel];

    if (numSamples <= 0)
        return;

    if (delayFrac == 0.0f)
    {
        // No latency: the dry signal as it is.
        std::memcpy (output, input, sizeof (float) * (size_t) numSamples);
        previous = input[numSamples - 1];
        remember (past, input, numSamples);
        return;
    }

    // Input sample j of this block, reaching back into the history for j < 0.
    const auto sampleAt = [&past, input] (int j) { return j >= 0 ? input[j] : past[(size_t) (maximumWetLatencySamples + j)]; };

    const int lag = delayInt;
    const float a = alpha;
    float state = previous;
    int i = 0;

    for (; i < numSamples && i <= lag; ++i)
    {
        state = sampleAt (i - lag - 1) + a * (sampleAt (i - lag) - state);
        output[i] = state;
    }

    for (; i < numSamples; ++i)
    {
        state = input[i - lag - 1] + a * (input[i - lag] - state);
        output[i] = state;
    }

    previous = state;
    remember (past, input, numSamples);
}

void DryWetMix::pushDrySamples (const juce::dsp::AudioBlock<const float>& dry) noexcept
{
    dryChannels = std::min ((int) dry.getNumChannels(), maximumChannels);
    drySamples = (int) dry.getNumSamples();

    for (int channel = 0; channel < dryChannels; ++channel)
        delayChannel (channel, dry.getChannelPointer ((size_t) channel), dryBuffer.getWritePointer (channel), drySamples);
}

void DryWetMix::mixWetSamples (const juce::dsp::AudioBlock<float>& wet) noexcept
{
    const auto numChannels = std::min ((int) wet.getNumChannels(), dryChannels);
    const auto numSamples = std::min ((int) wet.getNumSamples(), drySamples);

    // Constant gains, or the ramp's value for each sample.
    const auto gainsOf = [numSamples] (juce::LinearSmoothedValue<float>& volume, float* ramp) -> const float*
    {
        if (! volume.isSmoothing())
            return nullptr;

        for (int i = 0; i < numSamples; ++i)
            ramp[i] = volume.getNextValue();

        return ramp;
    };

    const float wetGain = wetVolume.getTargetValue();
    const float dryGain = dryVolume.getTargetValue();
    const float* wetRamp = gainsOf (wetVolume, rampBuffer.getWritePointer (0));
    const float* dryRamp = gainsOf (dryVolume, rampBuffer.getWritePointer (1));

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* out = wet.getChannelPointer ((size_t) channel);
        const auto* dry = dryBuffer.getReadPointer (channel);

        if (wetRamp == nullptr && dryRamp == nullptr)
        {
            for (int i = 0; i < numSamples; ++i)
                out[i] = out[i] * wetGain + dry[i] * dryGain;
        }
        else
        {
            for (int i = 0; i < numSamples; ++i)
                out[i] = out[i] * (wetRamp != nullptr ? wetRamp[i] : wetGain) + dry[i] * (dryRamp != nullptr ? dryRamp[i] : dryGain);
        }
    }
}
