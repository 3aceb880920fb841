/*
 * Computes the compressor's dry/wet mix from per-sample gains, either applying it to a base-rate
 * block (mixWithGains) or folding it into gains at an oversampled rate (mixIntoGains). Both paths
 * go through gainsFor, which marks the mixer as used and writes any running ramp into rampBuffer.
 * Until that first call after a reset, setWetMixProportion makes the gains jump instead of ramp.
 * prepare must run before mixing so that rampBuffer can hold a block's ramps.
 */
#include "engine/dsp/DryWetMix.h"

#include <algorithm>

namespace
{
// Length of every gain ramp, handed to both smoothers whenever they are reset.
constexpr double rampSeconds = 0.05;
// Channels past the second are left as they are by mixWithGains.
constexpr int maximumChannels = 2;
} // namespace

DryWetMix::DryWetMix()
{
    // nothingMixedSinceReset starts true, so this sets both gains straight to the default mix
    // rather than ramping to it.
    setWetMixProportion (mix);
    reset();
}

void DryWetMix::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    // Channel 0 holds the wet ramp and channel 1 the dry one; the size is at least one sample, so
    // a zero block size still yields a usable buffer.
    rampBuffer.setSize (2, std::max (1, maximumBlockSize), false, false, true);

    // The proportion is set again before the reset so the smoothers snap to the current mix, with
    // ramp lengths for the new sample rate.
    setWetMixProportion (mix);
    reset();
}

void DryWetMix::reset() noexcept
{
    // LinearSmoothedValue::reset sets the ramp's step count from rate and seconds and makes the
    // current value equal to the target.
    dryVolume.reset (sampleRate, rampSeconds);
    wetVolume.reset (sampleRate, rampSeconds);
    nothingMixedSinceReset = true;
}

void DryWetMix::setWetMixProportion (float wetProportion) noexcept
{
    mix = juce::jlimit (0.0f, 1.0f, wetProportion);

    // No block has been mixed since the reset, so the first audio starts at the new mix instead of
    // ramping from a stale one.
    if (nothingMixedSinceReset)
    {
        dryVolume.setCurrentAndTargetValue (1.0f - mix);
        wetVolume.setCurrentAndTargetValue (mix);
        return;
    }

    dryVolume.setTargetValue (1.0f - mix);
    wetVolume.setTargetValue (mix);
}

void DryWetMix::setRamps (const Ramps& r) noexcept
{
    dryVolume = r.dry;
    wetVolume = r.wet;
}

DryWetMix::BlockGains DryWetMix::gainsFor (int numSamples) noexcept
{
    // Cleared on the first block, so proportions set from now on ramp instead of jumping.
    nothingMixedSinceReset = false;

    // Constant gains, or the ramp's value for each sample.
    const auto rampOf = [numSamples] (juce::LinearSmoothedValue<float>& volume, float* ramp) -> const float*
    {
        // A smoother that is not smoothing sits at its target, so the constant target gain serves
        // for the whole block.
        if (! volume.isSmoothing())
            return nullptr;

        // Advances the smoother by numSamples, so each call uses up that much of the ramp;
        // mixIntoGains passes the base-rate count so the ramp keeps its length in time.
        for (int i = 0; i < numSamples; ++i)
            ramp[i] = volume.getNextValue();

        return ramp;
    };

    return { wetVolume.getTargetValue(), dryVolume.getTargetValue(),
             rampOf (wetVolume, rampBuffer.getWritePointer (0)), rampOf (dryVolume, rampBuffer.getWritePointer (1)) };
}

void DryWetMix::mixWithGains (const juce::dsp::AudioBlock<float>& block, const float* gains) noexcept
{
    const auto numChannels = std::min ((int) block.getNumChannels(), maximumChannels);
    const auto numSamples = (int) block.getNumSamples();

    if (numSamples <= 0 || numChannels <= 0)
        return;

    const auto mixGains = gainsFor (numSamples);

    // out[i] = (dry[i] * gains[i]) * the wet gain + dry[i] * the dry gain.
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = block.getChannelPointer ((size_t) channel);

        // Both loops keep the same order of float operations (sample times gain times wet, plus
        // sample times dry), so the ramped and constant cases round the same way.
        if (mixGains.wetRamp == nullptr && mixGains.dryRamp == nullptr)
        {
            for (int i = 0; i < numSamples; ++i)
                samples[i] = samples[i] * gains[i] * mixGains.wet + samples[i] * mixGains.dry;
        }
        else
        {
            for (int i = 0; i < numSamples; ++i)
                samples[i] = samples[i] * gains[i] * (mixGains.wetRamp != nullptr ? mixGains.wetRamp[i] : mixGains.wet)
                           + samples[i] * (mixGains.dryRamp != nullptr ? mixGains.dryRamp[i] : mixGains.dry);
        }
    }
}

void DryWetMix::mixIntoGains (float* gains, int numSamples, int factor) noexcept
{
    const auto numBaseSamples = numSamples / factor;

    if (numBaseSamples <= 0)
        return;

    // Where the ramp stood before this block: the start of its first interpolation.
    float wetBefore = wetVolume.getCurrentValue(), dryBefore = dryVolume.getCurrentValue();
    // The current values are read before this call because it advances the ramps to the end of the
    // block.
    const auto mixGains = gainsFor (numBaseSamples);

    if (mixGains.wetRamp == nullptr && mixGains.dryRamp == nullptr)
    {
        // Wet 1 and dry 0 would leave each gain as it is, so the loop is skipped.
        if (mixGains.wet == 1.0f && mixGains.dry == 0.0f)
            return;

        for (int i = 0; i < numSamples; ++i)
            gains[i] = gains[i] * mixGains.wet + mixGains.dry;

        return;
    }

    // Between the ramp's values at two base-rate samples, factor - 1 values on the line from the
    // first to the second, then the second.
    const auto step = 1.0f / (float) factor;

    // With factor 4 and a wet ramp from 0.5 to 0.6, g[0], g[1] and g[2] are scaled by 0.525, 0.55
    // and 0.575 (t = 0.25, 0.5, 0.75), and g[3] by 0.6.
    for (int i = 0; i < numBaseSamples; ++i)
    {
        const auto wetAfter = mixGains.wetRamp != nullptr ? mixGains.wetRamp[i] : mixGains.wet;
        const auto dryAfter = mixGains.dryRamp != nullptr ? mixGains.dryRamp[i] : mixGains.dry;
        auto* g = gains + i * factor;

        for (int k = 1; k < factor; ++k)
        {
            const auto t = (float) k * step;
            g[k - 1] = g[k - 1] * (wetBefore + (wetAfter - wetBefore) * t) + (dryBefore + (dryAfter - dryBefore) * t);
        }

        g[factor - 1] = g[factor - 1] * wetAfter + dryAfter;
        // The end of this base-rate sample becomes the start of the next one's interpolation.
        wetBefore = wetAfter;
        dryBefore = dryAfter;
    }
}
