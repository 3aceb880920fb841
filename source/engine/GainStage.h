#pragma once

#include <juce_dsp/juce_dsp.h>

/** An output gain stage: JUCE's juce::dsp::Gain<float> computed the same way to the bit (its
    linear ramp, step for step, and the same products), with the ramp's values formed in one
    tight loop and the channels multiplied by them in vector passes, and with the last dB value
    converted kept, so that setting the same gain in dB again costs no power function.

    prepare sizes the ramp's buffer; nothing else allocates.
*/
class GainStage
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;

    void setGainLinear (float newGain) noexcept;
    void setGainDecibels (float newGainDecibels) noexcept;
    float getGainLinear() const noexcept { return target; }
    float getGainDecibels() const noexcept { return juce::Decibels::gainToDecibels (target); }

    /** Restarts the ramp (the gain jumps to its target) when the duration changes. */
    void setRampDurationSeconds (double newDurationSeconds) noexcept;
    double getRampDurationSeconds() const noexcept { return rampDurationSeconds; }

    bool isSmoothing() const noexcept { return countdown > 0; }

    /** Takes over from another stage: the gain starts where the other's had got to and ramps
        from there to this stage's target. */
    void continueFrom (const GainStage& other) noexcept;

    /** Multiplies the block by the gain, in place (at most the prepared block size). */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    /** The ramp's values of the next block, formed one at a time by a loop outside, so that
        their chain of additions overlaps that loop's own work (the compressor forms them
        alongside its gain computer's smoothing): next() gives each sample's value in order. */
    struct RampFormer
    {
        void next() noexcept
        {
            values[formed] = formed < adds ? (value += step) : target;
            ++formed;
        }

        float* values;
        float value, step, target;
        int adds, formed, numSamples;
    };

    /** Starts forming the ramp of the next block: false when no ramp runs or the block is
        longer than prepared (then process forms nothing in advance). After endRamp, the next
        process of a block of that length multiplies by the values formed. */
    bool beginRamp (int numSamples, RampFormer& former) noexcept;
    void endRamp (RampFormer former) noexcept;

private:
    /** The ramp's next numSamples values into gains; returns false when they all equal the
        target (no ramp running), leaving gains untouched. */
    bool nextValues (float* gains, int numSamples) noexcept;

    /** A former of the ramp's next numSamples values into 'values' (a ramp must be running);
        finishRamp forms the values it has not formed yet and moves the ramp on past them. */
    RampFormer rampInto (float* values, int numSamples) const noexcept;
    void finishRamp (RampFormer& former) noexcept;

    void skip (int numSamples) noexcept;

    // The ramp, as juce::LinearSmoothedValue<float> keeps it.
    float current = 0.0f, target = 0.0f, step = 0.0f;
    int countdown = 0, stepsToTarget = 0;

    double sampleRate = 0.0, rampDurationSeconds = 0.0;

    float lastDecibels = 0.0f, lastDecibelsGain = 1.0f;
    int formedSamples = 0; // the ramp values formed in advance for the next block
    juce::HeapBlock<float> rampValues;
    int rampCapacity = 0;
};
