// The compressor's oversampler against JUCE's juce::dsp::Oversampling<float> built the same way
// (two channels, half-band polyphase IIR, maximum quality, no integer latency): the same
// latency, and the same bits in every upsampled and every downsampled sample, at every order,
// with every instruction set this CPU offers (and with the set changing between blocks), on
// long random signals with silence, signed zeros, denormals, huge values, infinities and NaN,
// for block sizes from 1 to the prepared maximum, stereo and mono, with resets in between and
// with and without the denormals-are-zero mode of the audio thread.

#include "ExactBits.h"
#include "engine/dsp/HalfBandOversampler.h"
#include "engine/dsp/InstructionSets.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{
std::unique_ptr<juce::dsp::Oversampling<float>> jucesOversampler (int order)
{
    return std::make_unique<juce::dsp::Oversampling<float>> (2, (size_t) order, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
}

/** Mostly audio, now and then a value that only exact arithmetic survives. */
float randomSample (std::mt19937& random, bool withSpecialValues)
{
    const auto pick = random() % 400;

    if (withSpecialValues)
    {
        switch (pick)
        {
            case 0: return std::numeric_limits<float>::quiet_NaN();
            case 1: return std::numeric_limits<float>::infinity();
            case 2: return -std::numeric_limits<float>::infinity();
            case 3: return 3.0e38f;
            case 4: return 1.0e-40f;
            case 5: return -2.0e-39f;
            case 6: return -0.0f;
            case 7: return 1.0e-9f;
            default: break;
        }
    }

    if (pick < 60)
        return 0.0f; // stretches of digital silence, for the snapping of the filter states

    if (pick < 80)
        return std::uniform_real_distribution<float> (-1.0e-6f, 1.0e-6f) (random);

    return std::uniform_real_distribution<float> (-1.5f, 1.5f) (random);
}

/** Every sample's bits, except that a NaN matches any NaN: where two different NaNs meet in
    one addition or multiplication, which of them comes out is decided by the order in which
    the compiler puts the operands of that commutative operation, not by the arithmetic. */
void expectSameBits (const juce::dsp::AudioBlock<float>& actual, const juce::dsp::AudioBlock<float>& expected, const char* what, int block)
{
    ASSERT_EQ (actual.getNumChannels(), expected.getNumChannels()) << what << ", block " << block;
    ASSERT_EQ (actual.getNumSamples(), expected.getNumSamples()) << what << ", block " << block;

    for (size_t channel = 0; channel < expected.getNumChannels(); ++channel)
    {
        for (size_t i = 0; i < expected.getNumSamples(); ++i)
        {
            const auto a = actual.getSample ((int) channel, (int) i);
            const auto e = expected.getSample ((int) channel, (int) i);

            if (std::isnan (a) && std::isnan (e))
                continue;

            ASSERT_EQ (bitsOf (a), bitsOf (e)) << what << ", block " << block << ", channel " << channel << ", sample " << i;
        }
    }
}

struct Case
{
    const char* name;
    int numChannels;
    int maximumBlockSize;
    std::vector<int> blockSizes; // empty: every size from 1 to the maximum in turn
    bool specialValues;
    bool denormalsAreZero;
    bool everySetInTurn; // the instruction set changes between blocks
};

const Case cases[] = {
    { "stereo, every size up to 37, special values", 2, 37, {}, true, false, false },
    { "stereo, every size up to 37, special values, denormals are zero", 2, 37, {}, true, true, false },
    { "stereo, 512 and odd sizes", 2, 512, { 512, 1, 511, 64, 3, 300 }, false, true, false },
    { "stereo, blocks of 1", 2, 1, { 1 }, true, false, false },
    { "mono, every size up to 20", 1, 20, {}, true, false, false },
    { "mono, 512", 1, 512, { 512, 17 }, false, true, false },
    { "stereo, every instruction set in turn", 2, 64, { 64, 5, 1, 33 }, true, false, true },
};
} // namespace

TEST (HalfBandOversampler, LatencyAndFactorAreJuces)
{
    for (int order = 1; order <= 3; ++order)
    {
        SCOPED_TRACE ("order " + std::to_string (order));
        const HalfBandOversampler ours (order);
        const auto juces = jucesOversampler (order);

        EXPECT_EQ (ours.getOversamplingFactor(), juces->getOversamplingFactor());
        EXPECT_EQ (bitsOf (ours.getLatencyInSamples()), bitsOf (juces->getLatencyInSamples()));
    }
}

TEST (HalfBandOversampler, EveryVectorInstructionSetHasKernelsForEveryOrder)
{
    for (const auto set : setsOfThisCpu())
    {
        const ScopedSetInForce inForce (set);

        for (int order = 1; order <= 3; ++order)
            EXPECT_EQ (HalfBandOversampler (order).runsVectorKernels(), set != InstructionSet::scalar)
                << InstructionSets::nameOf (set) << ", order " << order;
    }
}

TEST (HalfBandOversampler, GivesTheBitsOfJucesOversamplerUpAndDown)
{
    const auto sets = setsOfThisCpu();

    for (const auto& c : cases)
    {
        for (const auto set : sets)
        {
            if (c.everySetInTurn && set != sets.front())
                break;

            for (int order = 1; order <= 3; ++order)
            {
                SCOPED_TRACE (std::string (c.name) + ", " + InstructionSets::nameOf (set) + ", order " + std::to_string (order));

                const ScopedSetInForce inForce (set);
                std::unique_ptr<juce::ScopedNoDenormals> noDenormals;

                if (c.denormalsAreZero)
                    noDenormals = std::make_unique<juce::ScopedNoDenormals>();

                std::mt19937 random ((unsigned) (11 + order));
                HalfBandOversampler ours (order);
                const auto juces = jucesOversampler (order);
                ours.initProcessing ((size_t) c.maximumBlockSize);
                juces->initProcessing ((size_t) c.maximumBlockSize);

                juce::AudioBuffer<float> input (c.numChannels, c.maximumBlockSize);
                juce::AudioBuffer<float> ourOutput (c.numChannels, c.maximumBlockSize), jucesOutput (c.numChannels, c.maximumBlockSize);
                const int numBlocks = c.blockSizes.empty() ? 3 * c.maximumBlockSize : 400;

                for (int block = 0; block < numBlocks; ++block)
                {
                    if (c.everySetInTurn)
                        InstructionSets::putInForce (sets[(size_t) (block / 3) % sets.size()]);

                    // Now and then a reset, as after a block with a non-finite sample.
                    if (block % 97 == 60)
                    {
                        ours.reset();
                        juces->reset();
                    }

                    const int length = c.blockSizes.empty() ? 1 + block % c.maximumBlockSize
                                                            : c.blockSizes[(size_t) block % c.blockSizes.size()];

                    for (int channel = 0; channel < c.numChannels; ++channel)
                        for (int i = 0; i < length; ++i)
                            input.setSample (channel, i, randomSample (random, c.specialValues));

                    const auto inputBlock = juce::dsp::AudioBlock<const float> (input).getSubBlock (0, (size_t) length);
                    auto ourUp = ours.processSamplesUp (inputBlock);
                    auto jucesUp = juces->processSamplesUp (inputBlock);
                    expectSameBits (ourUp, jucesUp, "up", block);

                    // The compressor's gains on the oversampled block, the same on both sides.
                    for (size_t i = 0; i < jucesUp.getNumSamples(); ++i)
                    {
                        const float gain = i % 7 == 0 ? 1.0f : std::uniform_real_distribution<float> (0.0f, 1.0f) (random);

                        for (size_t channel = 0; channel < jucesUp.getNumChannels(); ++channel)
                        {
                            ourUp.setSample ((int) channel, (int) i, ourUp.getSample ((int) channel, (int) i) * gain);
                            jucesUp.setSample ((int) channel, (int) i, jucesUp.getSample ((int) channel, (int) i) * gain);
                        }
                    }

                    auto ourDown = juce::dsp::AudioBlock<float> (ourOutput).getSubBlock (0, (size_t) length);
                    auto jucesDown = juce::dsp::AudioBlock<float> (jucesOutput).getSubBlock (0, (size_t) length);
                    ours.processSamplesDown (ourDown);
                    juces->processSamplesDown (jucesDown);
                    expectSameBits (ourDown, jucesDown, "down", block);

                    if (HasFatalFailure())
                        return;
                }
            }
        }
    }
}
