#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

/** The compressor's dry/wet mix: JUCE's juce::dsp::DryWetMixer<float> with the linear mixing
    rule and a wet latency of at most 20 samples, computed the same way to the bit (the same
    float operations in the same order) but without its per-sample bookkeeping.

    The dry signal goes through a Thiran allpass delay that matches the wet path's latency. At
    a latency of 0 that delay passes the signal unchanged: the dry path is then a copy, and the
    delay only keeps its last samples and its state current, so that a later fractional latency
    continues from the same history as JUCE's delay line would. The mix itself is one pass of
    wet * wetGain + dry * dryGain, with the gains ramping over 50 ms after a change of the mix.
    Even at a wet proportion of 1 that sum is formed: the dry * 0 term decides the sign of a
    silent sample and carries a NaN or an infinity of the dry signal, as JUCE's mixer does.

    prepare sizes everything; nothing else allocates.
*/
class DryWetMix
{
public:
    static constexpr int maximumWetLatencySamples = 20;
    static constexpr int maximumChannels = 2;

    DryWetMix();

    void prepare (double sampleRate, int maximumBlockSize);

    /** The gains jump to their targets, the delay line falls silent. */
    void reset() noexcept;

    /** Wet proportion, limited to 0 .. 1; the gains ramp to it over 50 ms. */
    void setWetMixProportion (float wetProportion) noexcept;

    /** Latency of the wet path in samples (0 .. 20), by which the dry signal is delayed. */
    void setWetLatency (float latencySamples) noexcept;

    /** Takes the dry signal of a block (at most 2 channels, at most the prepared block size). */
    void pushDrySamples (const juce::dsp::AudioBlock<const float>& dry) noexcept;

    /** Mixes the dry signal taken last into the wet block, in place. */
    void mixWetSamples (const juce::dsp::AudioBlock<float>& wet) noexcept;

    /** At a wet latency of 0, pushDrySamples and mixWetSamples in one pass, for a wet signal
        that is the dry one times per-sample gains: the block holds the dry signal, and leaves
        with the mix of it and of its product with the gains (the same bits as pushing the
        block, multiplying it by the gains and mixing). Nothing is copied. */
    void mixWithGains (const juce::dsp::AudioBlock<float>& block, const float* gains) noexcept;

private:
    /** Oldest first: the input samples before the current block that the delay may read. */
    using History = std::array<float, (size_t) maximumWetLatencySamples>;

    void delayChannels (const juce::dsp::AudioBlock<const float>& dry) noexcept;

    /** The delay's state after a block at a latency of 0: its output is its input. */
    void passUndelayed (const juce::dsp::AudioBlock<const float>& dry) noexcept;

    /** The wet and dry gains of a block: constant, or where a ramp runs, its value for each
        sample (else null). */
    struct BlockGains
    {
        float wet, dry;
        const float* wetRamp;
        const float* dryRamp;
    };

    BlockGains gainsFor (int numSamples) noexcept;

    template <typename Wet, typename Dry>
    static void mixInto (float* out, int numSamples, const BlockGains& gains, Wet wet, Dry dry) noexcept;
    static void remember (History& history, const float* input, int numSamples) noexcept;

    juce::LinearSmoothedValue<float> dryVolume, wetVolume;
    float mix = 1.0f;
    double sampleRate = 44100.0;

    // The Thiran delay: output = x[i - delayInt - 1] + alpha * (x[i - delayInt] - previous output),
    // or x[i] itself at a latency of 0.
    int delayInt = 0;
    float delayFrac = 0.0f;
    float alpha = 1.0f;
    std::array<History, (size_t) maximumChannels> history {};
    std::array<float, (size_t) maximumChannels> lastOutput {};

    juce::AudioBuffer<float> dryBuffer;
    juce::AudioBuffer<float> rampBuffer; // per-sample gains while a ramp runs: wet, then dry
    int dryChannels = 0;
    int drySamples = 0;
};
