// The signal path's own mixer and output stage against the JUCE classes whose arithmetic they
// copy: the same calls in the same order, on long random signals (with silence, signed zeros,
// denormals, NaN and infinities), must give the same bits in every sample, for every mix, ramps
// that run across blocks and restart, block sizes from 1 to longer than a ramp, mono and
// stereo, with resets in between; the mixer's one-pass mix of a block with itself times gains
// against JUCE's push, multiply and mix, and the output stage's ramp formed in advance against
// JUCE's gain forming it while it processes.

#include "ExactBits.h"
#include "engine/GainStage.h"
#include "engine/dsp/DryWetMix.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
/** Mostly audio-like values, now and then a value that only exact arithmetic survives. */
float randomSample (std::mt19937& random)
{
    const auto pick = random() % 200;

    switch (pick)
    {
        case 0: return 0.0f;
        case 1: return -0.0f;
        case 2: return 1.0e-40f;
        case 3: return -1.0e-41f;
        case 4: return std::numeric_limits<float>::quiet_NaN();
        case 5: return std::numeric_limits<float>::infinity();
        default: break;
    }

    if (pick < 30)
        return 0.0f; // stretches of digital silence

    return std::uniform_real_distribution<float> (-1.5f, 1.5f) (random);
}

void fill (juce::AudioBuffer<float>& buffer, std::mt19937& random, bool withSpecialValues)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, withSpecialValues ? randomSample (random) : std::uniform_real_distribution<float> (-1.0f, 1.0f) (random));
}

/** Every sample's bits, except that a NaN matches any NaN: where two different NaNs meet in
    one addition or multiplication, which of them comes out is decided by the order in which
    the compiler puts the operands of that commutative operation, not by the arithmetic. (In
    the signal path a non-finite input resets the mixer after its block, and both NaNs of such
    a sum then come from the same input sample.) */
void expectSameBits (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected, int block)
{
    for (int channel = 0; channel < expected.getNumChannels(); ++channel)
    {
        for (int i = 0; i < expected.getNumSamples(); ++i)
        {
            const auto a = actual.getSample (channel, i);
            const auto e = expected.getSample (channel, i);

            if (std::isnan (a) && std::isnan (e))
                continue;

            ASSERT_EQ (bitsOf (a), bitsOf (e)) << "block " << block << ", channel " << channel << ", sample " << i;
        }
    }
}

struct MixCase
{
    const char* name;
    int numChannels;
    std::vector<int> blockSizes;
    bool specialValues;
    int maximumBlockSize;
};

const MixCase mixCases[] = {
    { "stereo, 512", 2, { 512 }, false, 512 },
    { "stereo, changing blocks with special values", 2, { 1, 37, 512, 64, 3 }, true, 512 },
    { "mono, odd blocks", 1, { 100, 7, 255 }, true, 256 },
    { "stereo, blocks of 1", 2, { 1 }, true, 16 },
};
} // namespace

TEST (ExactStages, DryWetMixGivesTheBitsOfJucesMixer)
{
    const float mixes[] = { 1.0f, 0.5f, 0.0f, 1.5f, -0.2f, 0.73f, 1.0f };

    for (const auto& c : mixCases)
    {
        SCOPED_TRACE (c.name);
        std::mt19937 random (7);

        juce::dsp::DryWetMixer<float> expected;
        DryWetMix actual;

        expected.prepare ({ 48000.0, (juce::uint32) c.maximumBlockSize, 2 });
        actual.prepare (48000.0, c.maximumBlockSize);

        juce::AudioBuffer<float> dry (c.numChannels, c.maximumBlockSize);

        for (int block = 0; block < 1600; ++block)
        {
            // The mix held for runs of blocks, long enough for the 50 ms ramps to end now and
            // then; a reset now and then, as after a non-finite input.
            const float mix = mixes[(size_t) (block / 41) % std::size (mixes)];

            expected.setWetMixProportion (juce::jlimit (0.0f, 1.0f, mix));
            actual.setWetMixProportion (mix);

            if (block % 97 == 50)
            {
                expected.reset();
                actual.reset();
            }

            const int length = juce::jmin (c.blockSizes[(size_t) block % c.blockSizes.size()], c.maximumBlockSize);
            dry.setSize (c.numChannels, length, false, false, true);
            fill (dry, random, c.specialValues);

            // The wet signal as the dry one times per-sample gains, mixed in the same pass:
            // against pushing the dry block, multiplying it and mixing.
            std::vector<float> gains ((size_t) length);

            for (auto& gain : gains)
                gain = block % 6 == 1 ? 1.0f : std::uniform_real_distribution<float> (0.0f, 1.0f) (random);

            auto mixed = dry;
            expected.pushDrySamples (juce::dsp::AudioBlock<float> (dry));

            for (int channel = 0; channel < c.numChannels; ++channel)
                juce::FloatVectorOperations::multiply (dry.getWritePointer (channel), gains.data(), length);

            expected.mixWetSamples (juce::dsp::AudioBlock<float> (dry));
            actual.mixWithGains (juce::dsp::AudioBlock<float> (mixed), gains.data());

            expectSameBits (mixed, dry, block);

            if (HasFatalFailure())
                return;
        }
    }
}

TEST (ExactStages, GainStageGivesTheBitsOfJucesGain)
{
    const struct
    {
        const char* name;
        double rampSeconds;
        int numChannels;
        std::vector<int> blockSizes;
        int maximumBlockSize;
    } cases[] = {
        { "0.02 s ramp, stereo, 512", 0.02, 2, { 512 }, 512 },
        { "0.02 s ramp, stereo, changing blocks", 0.02, 2, { 1, 100, 960, 64, 7 }, 1024 },
        { "short ramp, mono", 0.001, 1, { 3, 64, 100 }, 128 },
        { "no ramp", 0.0, 2, { 64, 5 }, 64 },
    };

    const float decibels[] = { 0.0f, 6.0f, 6.0f, -3.5f, 24.0f, -100.0f, -120.0f, 0.01f, 12.0f, 12.0f, 30.0f };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::mt19937 random (3);

        juce::dsp::Gain<float> expected;
        GainStage actual;
        const juce::dsp::ProcessSpec spec { 48000.0, (juce::uint32) c.maximumBlockSize, (juce::uint32) c.numChannels };

        // As the processor does: prepared with no ramp yet, then the ramp set every block.
        expected.prepare (spec);
        actual.prepare (spec);

        juce::AudioBuffer<float> audio (c.numChannels, c.maximumBlockSize);

        for (int block = 0; block < 1200; ++block)
        {
            const int length = juce::jmin (c.blockSizes[(size_t) block % c.blockSizes.size()], c.maximumBlockSize);
            audio.setSize (c.numChannels, length, false, false, true);
            fill (audio, random, true);
            auto copy = audio;

            // A target set and moved back within the block (as the make-up does), a target
            // held, a target changed for good.
            const float first = decibels[(size_t) block % std::size (decibels)];
            const float second = decibels[(size_t) (block / 3) % std::size (decibels)];

            for (const float dB : { first, second })
            {
                expected.setGainDecibels (dB);
                actual.setGainDecibels (dB);
            }

            expected.setRampDurationSeconds (c.rampSeconds);
            actual.setRampDurationSeconds (c.rampSeconds);

            if (block % 5 == 2)
            {
                expected.setGainLinear (0.5f);
                actual.setGainLinear (0.5f);
            }

            // Every other block the ramp is formed in advance, as the compressor forms it
            // alongside its own loop: some values one by one, the rest when the forming ends.
            if (block % 2 == 1)
            {
                GainStage::RampFormer former;

                if (actual.beginRamp (length, former))
                {
                    for (int i = 0; i < (block / 2) % (length + 1); ++i)
                        former.next();

                    actual.endRamp (former);
                }
            }

            juce::dsp::AudioBlock<float> expectedBlock (audio), actualBlock (copy);
            expected.process (juce::dsp::ProcessContextReplacing<float> (expectedBlock));
            actual.process (juce::dsp::ProcessContextReplacing<float> (actualBlock));

            ASSERT_EQ (bitsOf (actual.getGainLinear()), bitsOf (expected.getGainLinear()));
            ASSERT_EQ (actual.isSmoothing(), expected.isSmoothing()) << "block " << block;
            expectSameBits (copy, audio, block);

            if (HasFatalFailure())
                return;
        }
    }
}
