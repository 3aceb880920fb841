/*
 * Scales every channel of a block by a gain that moves linearly to each new target, one step per
 * sample, over the ramp duration. Each new target starts a ramp from the gain reached so far.
 * Gains are formed either inside process or ahead of it through beginRamp and endRamp, in which
 * case the next process call uses rampValues as formed. Bypassed blocks still move the ramp on by
 * their length.
 */
#include "engine/GainStage.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

void GainStage::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    // At least one value, even when the spec gives a zero maximum block size.
    rampCapacity = (int) std::max (1u, spec.maximumBlockSize);
    rampValues.allocate ((size_t) rampCapacity, true);
    reset();
}

void GainStage::reset() noexcept
{
    formedSamples = 0;

    // Acts only once a rate is known: the ramp length is recomputed, and any ramp in progress ends
    // at its target.
    if (sampleRate > 0)
    {
        // At 48000 Hz and 0.05 s this gives 2400 steps. A duration shorter than one sample gives 0
        // steps, and gains then jump.
        stepsToTarget = (int) std::floor (rampDurationSeconds * sampleRate);
        current = target;
        countdown = 0;
    }
}

void GainStage::setRampDurationSeconds (double newDurationSeconds) noexcept
{
    if (rampDurationSeconds != newDurationSeconds)
    {
        rampDurationSeconds = newDurationSeconds;
        reset();
    }
}

void GainStage::setGainLinear (float newGain) noexcept
{
    if (newGain == target)
        return;

    // With a zero ramp length the gain jumps straight to the new value.
    if (stepsToTarget <= 0)
    {
        target = current = newGain;
        countdown = 0;
        return;
    }

    target = newGain;
    countdown = stepsToTarget;
    // With current 0, target 1 and 4 steps, step is 0.25.
    step = (target - current) / (float) countdown;
}

void GainStage::continueFrom (const GainStage& other) noexcept
{
    formedSamples = 0;
    current = other.current;

    // Takes over another stage's gain and ramps from it to this stage's own target over a full
    // ramp length.
    if (stepsToTarget <= 0 || current == target)
    {
        current = target;
        countdown = 0;
        return;
    }

    countdown = stepsToTarget;
    step = (target - current) / (float) countdown;
}

void GainStage::setGainDecibels (float newGainDecibels) noexcept
{
    // The conversion is a pure function of its input: the same dB give the same gain.
    if (newGainDecibels != lastDecibels)
    {
        lastDecibels = newGainDecibels;
        lastDecibelsGain = juce::Decibels::decibelsToGain (newGainDecibels);
    }

    setGainLinear (lastDecibelsGain);
}

// With 4 steps left and an 8-sample block, adds is 3, giving 0.25, 0.5 and 0.75, and the remaining
// five values are 1. The ramp's last value is written as the target itself, so rounding in the sum
// cannot leave the gain off target.
GainStage::RampFormer GainStage::rampInto (float* values, int numSamples) const noexcept
{
    // Each value but the ramp's last is the one before plus the step; the last is the target.
    return { values, current, step, target, std::min (numSamples, countdown - 1), 0, numSamples };
}

void GainStage::finishRamp (RampFormer& former) noexcept
{
    // The values not formed yet, in two tight loops: the steps, then the target.
    auto* values = former.values;
    const float rampStep = former.step, rampTarget = former.target;
    float value = former.value;
    // Resumes after any values the caller has already formed, using former.formed and
    // former.value.
    int i = former.formed;

    for (; i < former.adds; ++i)
    {
        value += rampStep;
        values[i] = value;
    }

    for (; i < former.numSamples; ++i)
        values[i] = rampTarget;

    former.value = value;
    former.formed = i;

    current = value;
    countdown -= former.adds;

    // Once the target sample falls inside the block, the ramp is over. Otherwise countdown keeps
    // the steps still to go: 4 steps over a 2-sample block leaves 2.
    if (former.adds < former.numSamples)
    {
        current = target;
        countdown = 0;
    }
}

bool GainStage::nextValues (float* gains, int numSamples) noexcept
{
    if (countdown <= 0 || numSamples <= 0)
        return false;

    auto former = rampInto (gains, numSamples);
    finishRamp (former);
    return true;
}

bool GainStage::beginRamp (int numSamples, RampFormer& former) noexcept
{
    formedSamples = 0;

    // False when no ramp is running, or when the block would not fit in rampValues.
    if (countdown <= 0 || numSamples <= 0 || numSamples > rampCapacity)
        return false;

    former = rampInto (rampValues.get(), numSamples);
    return true;
}

void GainStage::endRamp (RampFormer former) noexcept
{
    finishRamp (former);
    // Tells the next process call to use these values and not to form new ones.
    formedSamples = former.numSamples;
}

void GainStage::skip (int numSamples) noexcept
{
    // The block covers the rest of the ramp, so the gain lands exactly on the target instead of
    // summing the steps.
    if (numSamples >= countdown)
    {
        current = target;
        countdown = 0;
        return;
    }

    current += step * (float) numSamples;
    countdown -= numSamples;
}

void GainStage::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto& block = context.getOutputBlock();
    const auto numSamples = (int) block.getNumSamples();

    // A bypassed block leaves the audio untouched but still moves the gain on by its length.
    if (context.isBypassed)
    {
        // A ramp formed in advance has already moved the gain on over this block.
        if (std::exchange (formedSamples, 0) == 0)
            skip (numSamples);

        return;
    }

    if (formedSamples > 0)
    {
        // The ramp of this block was formed in advance.
        const auto formed = std::exchange (formedSamples, 0);
        jassert (formed == numSamples);

        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
            juce::FloatVectorOperations::multiply (block.getChannelPointer (channel), rampValues.get(), std::min (formed, numSamples));

        return;
    }

    // In pieces of the prepared block size (a block is never longer once prepared).
    float unprepared[64];
    // Before prepare, a 64-value buffer on the stack stands in for rampValues.
    auto* gains = rampCapacity > 0 ? rampValues.get() : unprepared;
    const auto capacity = rampCapacity > 0 ? rampCapacity : (int) std::size (unprepared);

    for (int start = 0; start < numSamples; start += capacity)
    {
        const auto length = std::min (capacity, numSamples - start);

        if (nextValues (gains, length))
        {
            for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
                juce::FloatVectorOperations::multiply (block.getChannelPointer (channel) + start, gains, length);
        }
        else
        {
            // With no ramp running, every sample is multiplied by the constant target.
            for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
                juce::FloatVectorOperations::multiply (block.getChannelPointer (channel) + start, target, length);
        }
    }
}
