#pragma once

#include <juce_dsp/juce_dsp.h>

/** The compressor's dry/wet mix, with the linear mixing rule: wet * wetGain + dry * dryGain,
    the gains ramping over 50 ms after a change of the mix.

    The wet signal is always the dry one times the gain computer's per-sample gains, at the rate
    at which they were computed, so the mix needs no delay line:
    - at the base rate the block is the dry signal and leaves as the mix in one pass, computed
      as JUCE's juce::dsp::DryWetMixer<float> computes it at a wet latency of 0, to the bit (the
      same float operations in the same order; even at a wet proportion of 1 the dry * 0 term
      is added, which decides the sign of a silent sample and carries a NaN or an infinity of
      the dry signal, as JUCE's mixer does);
    - at an oversampled rate the mix goes into the gains themselves (gain * wetGain + dryGain),
      so that dry and wet leave through the same oversampling filters and a mix of the two is
      as flat as the filters are. The ramp keeps its length in time: the base-rate ramp, with
      its values between two base-rate samples interpolated along the straight line.

    prepare sizes everything; nothing else allocates.
*/
class DryWetMix
{
public:
    DryWetMix();

    void prepare (double sampleRate, int maximumBlockSize);

    /** The gains jump to their targets, and the next proportion set before a block is mixed
        is taken at once: audio after a reset starts at the mix asked for. */
    void reset() noexcept;

    /** Wet proportion, limited to 0 .. 1; the gains ramp to it over 50 ms. */
    void setWetMixProportion (float wetProportion) noexcept;

    /** Where the ramps stand. A block mixed twice (two signal paths while the compressor fades
        from one to the other) is mixed both times with the same gains: the ramps are put back
        after the first. */
    struct Ramps
    {
        juce::LinearSmoothedValue<float> dry, wet;
    };

    Ramps ramps() const noexcept { return { dryVolume, wetVolume }; }
    void setRamps (const Ramps& r) noexcept;

    /** The gain that the mix makes of a compressor gain with the ramps where they stand. */
    float mixedGain (float compressorGain) const noexcept { return compressorGain * wetVolume.getCurrentValue() + dryVolume.getCurrentValue(); }

    /** At the base rate, for a wet signal that is the dry one times per-sample gains: the block
        (at most 2 channels, at most the prepared block size) holds the dry signal, and leaves
        with the mix of it and of its product with the gains. */
    void mixWithGains (const juce::dsp::AudioBlock<float>& block, const float* gains) noexcept;

    /** At 'factor' times the base rate (2, 4 or 8): the numSamples gains of a block (factor of
        them per base-rate sample, at most factor times the prepared block size) become
        gain * wetGain + dryGain, so that the oversampled block times them is the mix. At a wet
        proportion of 1 with no ramp running they stay as they are (gain * 1 + 0 is the gain). */
    void mixIntoGains (float* gains, int numSamples, int factor) noexcept;

private:
    /** The wet and dry gains of a block at the base rate: constant, or where a ramp runs, its
        value for each sample (else null). */
    struct BlockGains
    {
        float wet, dry;
        const float* wetRamp;
        const float* dryRamp;
    };

    BlockGains gainsFor (int numSamples) noexcept;

    juce::LinearSmoothedValue<float> dryVolume, wetVolume;
    float mix = 1.0f;
    bool nothingMixedSinceReset = true;
    double sampleRate = 44100.0;

    juce::AudioBuffer<float> rampBuffer; // per-sample gains while a ramp runs: wet, then dry
};
