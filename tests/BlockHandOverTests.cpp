// What the audio thread hands the editor: the one-slot block FIFOs and the meter smoothers.

#include "ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
juce::AudioBuffer<float> filledBlock (int numChannels, int numSamples, float value)
{
    juce::AudioBuffer<float> block (numChannels, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            block.setSample (channel, i, value + (float) channel + 0.001f * (float) i);

    return block;
}

void expectHolds (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
{
    ASSERT_EQ (actual.getNumChannels(), expected.getNumChannels());
    ASSERT_EQ (actual.getNumSamples(), expected.getNumSamples());

    for (int channel = 0; channel < actual.getNumChannels(); ++channel)
        for (int i = 0; i < actual.getNumSamples(); ++i)
            ASSERT_EQ (actual.getSample (channel, i), expected.getSample (channel, i)) << channel << ", " << i;
}
} // namespace

TEST (BlockFifo, HoldsOneBlockAndDropsWhatArrivesWhileItIsPending)
{
    AudioBlockFifo fifo;
    fifo.prepare (512, 2);

    const auto first = filledBlock (2, 512, 1.0f);
    const auto second = filledBlock (2, 512, 5.0f);

    EXPECT_TRUE (fifo.push (first));
    EXPECT_FALSE (fifo.push (second));

    juce::AudioBuffer<float> destination;
    fifo.pull (destination);
    expectHolds (destination, first);

    // Empty again: the next push is taken.
    EXPECT_TRUE (fifo.push (second));
}

TEST (BlockFifo, PullingFromAnEmptyFifoLeavesTheDestinationAlone)
{
    AudioBlockFifo fifo;
    fifo.prepare (512, 2);

    const auto untouched = filledBlock (1, 33, 7.0f);
    auto destination = untouched;

    fifo.pull (destination);
    expectHolds (destination, untouched);

    fifo.push (filledBlock (2, 512, 1.0f));
    fifo.pull (destination);
    fifo.pull (destination); // nothing pending any more
    expectHolds (destination, filledBlock (2, 512, 1.0f));
}

TEST (BlockFifo, AlternatingPushesAndPullsDeliverEveryBlock)
{
    AudioBlockFifo fifo;
    fifo.prepare (512, 2);
    juce::AudioBuffer<float> destination;

    for (int i = 0; i < 5; ++i)
    {
        const auto block = filledBlock (2, 512, (float) (10 * i));
        ASSERT_TRUE (fifo.push (block)) << i;
        fifo.pull (destination);
        expectHolds (destination, block);
    }
}

TEST (BlockFifo, PrepareKeepsAPendingBlockPendingButSilent)
{
    AudioBlockFifo fifo;
    fifo.prepare (256, 1);
    fifo.push (filledBlock (1, 256, 1.0f));

    fifo.prepare (512, 2);

    juce::AudioBuffer<float> destination;
    fifo.pull (destination);

    ASSERT_EQ (destination.getNumChannels(), 2);
    ASSERT_EQ (destination.getNumSamples(), 512);
    EXPECT_EQ (destination.getMagnitude (0, 512), 0.0f);

    // And the FIFO is empty again afterwards.
    EXPECT_TRUE (fifo.push (filledBlock (2, 512, 1.0f)));
}

TEST (BlockFifoPrepare, APendingBlockAcrossPreparesArrivesAsSilenceOfTheLatestShape)
{
    AudioBlockFifo fifo;
    fifo.prepare (64, 1);

    juce::AudioBuffer<float> block (1, 64);
    block.clear();
    block.setSample (0, 10, 0.75f);
    ASSERT_TRUE (fifo.push (block));

    // Two prepares while the block waits: it is silence in the second one's shape.
    fifo.prepare (256, 2);
    fifo.prepare (128, 2);

    juce::AudioBuffer<float> destination;
    fifo.pull (destination);
    EXPECT_EQ (destination.getNumChannels(), 2);
    EXPECT_EQ (destination.getNumSamples(), 128);
    EXPECT_EQ (destination.getMagnitude (0, 128), 0.0f);

    // Blocks pushed after the prepares arrive as they are, through both slots.
    for (int i = 0; i < 3; ++i)
    {
        juce::AudioBuffer<float> next (2, 128);
        next.clear();
        next.setSample (1, 5, 0.1f * (float) (i + 1));
        ASSERT_TRUE (fifo.push (next));
        fifo.pull (destination);
        EXPECT_EQ (destination.getSample (1, 5), 0.1f * (float) (i + 1));
    }
}

TEST (BlockFifo, ABlockKeepsItsOwnShape)
{
    AudioBlockFifo fifo;
    fifo.prepare (512, 2);

    const auto shortBlock = filledBlock (2, 256, 3.0f);
    fifo.push (shortBlock);

    juce::AudioBuffer<float> destination (2, 512);
    fifo.pull (destination);
    expectHolds (destination, shortBlock);

    // A block flagged clear arrives as a cleared block of its shape.
    juce::AudioBuffer<float> silent (2, 128);
    silent.clear();
    fifo.push (silent);
    fifo.pull (destination);
    ASSERT_EQ (destination.getNumSamples(), 128);
    EXPECT_EQ (destination.getMagnitude (0, 128), 0.0f);
}

//==============================================================================
namespace
{
/** A processor prepared at 48 kHz: meter ramps of floor (0.3 * 48000) = 14400 steps. */
struct MeterSmoothers : testing::Test
{
    MeterSmoothers() { h.processor.inputLevelLeft.setCurrentAndTargetValue (-20.0f); }

    ProcessorHarness h;
    juce::LinearSmoothedValue<float>& left = h.processor.inputLevelLeft;
};
} // namespace

TEST_F (MeterSmoothers, RiseAtOnce)
{
    h.processor.updateInputLevel (-10.0f, 0);
    EXPECT_EQ (left.getCurrentValue(), -10.0f);
    EXPECT_FALSE (left.isSmoothing());
}

TEST_F (MeterSmoothers, FallAlongTheRampAdvancedByTheTicks)
{
    h.processor.updateInputLevel (-40.0f, 0);
    EXPECT_EQ (left.getCurrentValue(), -20.0f);
    EXPECT_EQ (left.getTargetValue(), -40.0f);

    // The first 256 steps of -20 / 14400 dB each are taken at the next tick.
    h.processor.updateInputLevel (-40.0f, 0);
    EXPECT_NEAR (left.getCurrentValue(), -20.0f - 256.0f * 20.0f / 14400.0f, 1.0e-4f);
    EXPECT_NEAR (left.getCurrentValue(), -20.356f, 1.0e-3f);

    // The same level at that tick continues the same ramp.
    h.processor.updateInputLevel (-40.0f, 0);
    EXPECT_NEAR (left.getCurrentValue(), -20.0f - 512.0f * 20.0f / 14400.0f, 1.0e-4f);

    // A full fall takes 14400 / 256 = 56.25 ticks from its start.
    for (int tick = 3; tick < 57; ++tick)
        h.processor.updateInputLevel (-40.0f, 0);

    EXPECT_GT (left.getCurrentValue(), -40.0f);
    h.processor.updateInputLevel (-40.0f, 0);
    EXPECT_EQ (left.getCurrentValue(), -40.0f);
}

TEST_F (MeterSmoothers, EachUpdateMovesOnlyItsOwnSmoother)
{
    const struct
    {
        const char* name;
        std::function<void (OrvCompressorAudioProcessor&)> update;
        juce::LinearSmoothedValue<float> OrvCompressorAudioProcessor::*smoother;
    } cases[] = {
        { "input left", [] (auto& p) { p.updateInputLevel (-5.0f, 0); }, &OrvCompressorAudioProcessor::inputLevelLeft },
        { "input right", [] (auto& p) { p.updateInputLevel (-5.0f, 1); }, &OrvCompressorAudioProcessor::inputLevelRight },
        { "output left", [] (auto& p) { p.updateOutputLevel (-5.0f, 0); }, &OrvCompressorAudioProcessor::outputLevelLeft },
        { "output right", [] (auto& p) { p.updateOutputLevel (-5.0f, 1); }, &OrvCompressorAudioProcessor::outputLevelRight },
        { "overall", [] (auto& p) { p.updateOverallInputLevel (-5.0f); }, &OrvCompressorAudioProcessor::overallInputLevel },
        { "input channel 2", [] (auto& p) { p.updateInputLevel (-5.0f, 2); }, nullptr },
        { "output channel 2", [] (auto& p) { p.updateOutputLevel (-5.0f, 2); }, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness fresh;
        auto& p = fresh.processor;
        decltype (c.smoother) all[] = { &OrvCompressorAudioProcessor::inputLevelLeft, &OrvCompressorAudioProcessor::inputLevelRight,
                                        &OrvCompressorAudioProcessor::outputLevelLeft, &OrvCompressorAudioProcessor::outputLevelRight,
                                        &OrvCompressorAudioProcessor::overallInputLevel };

        for (auto member : all)
            (p.*member).setCurrentAndTargetValue (-30.0f);

        c.update (p);

        for (auto member : all)
            EXPECT_EQ ((p.*member).getCurrentValue(), member == c.smoother ? -5.0f : -30.0f);
    }
}

TEST_F (MeterSmoothers, BypassSendsEveryMeterTowardsTheFloorTwiceAsFast)
{
    auto& p = h.processor;

    for (auto* smoother : { &p.inputLevelLeft, &p.inputLevelRight, &p.overallInputLevel })
        smoother->setCurrentAndTargetValue (-20.0f);

    h.set ("bypass", 1.0f);

    // A rising level included: the targets become -60 dB.
    p.updateInputLevel (0.0f, 0);
    p.updateOverallInputLevel (0.0f);
    EXPECT_EQ (p.inputLevelLeft.getTargetValue(), -60.0f);
    EXPECT_EQ (p.inputLevelRight.getTargetValue(), -60.0f);
    EXPECT_EQ (p.overallInputLevel.getTargetValue(), -60.0f);
    EXPECT_EQ (p.inputLevelLeft.getCurrentValue(), -20.0f);

    // One tick: each kind is called once per channel, so each channel smoother moves 512 steps;
    // the overall smoother moves 512 steps from its double advance.
    p.updateInputLevel (0.0f, 0);
    p.updateInputLevel (0.0f, 1);
    p.updateOverallInputLevel (0.0f);

    const auto afterOneTick = -20.0f - 512.0f * 40.0f / 14400.0f;
    EXPECT_NEAR (p.inputLevelLeft.getCurrentValue(), afterOneTick, 1.0e-4f);
    EXPECT_NEAR (p.inputLevelRight.getCurrentValue(), afterOneTick, 1.0e-4f);
    EXPECT_NEAR (p.overallInputLevel.getCurrentValue(), afterOneTick, 1.0e-4f);
}

TEST (MeterSmoothersBeforePrepare, TakeEveryLevelAtOnce)
{
    OrvCompressorAudioProcessor processor;

    for (const float level : { -10.0f, -40.0f, -15.0f, -59.0f })
    {
        processor.updateOutputLevel (level, 1);
        processor.updateOverallInputLevel (level);
        EXPECT_EQ (processor.outputLevelRight.getCurrentValue(), level);
        EXPECT_EQ (processor.overallInputLevel.getCurrentValue(), level);
    }
}
