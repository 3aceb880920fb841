// Parameter changes between blocks, and the timer's rebuild of the oversampler.

#include "ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
/** What a parameter change can write into the compressor, taken at one moment. */
struct Fields
{
    explicit Fields (const OrvCompressorAudioProcessor& p)
        : ratio (p.compressor.reductionStage.ratio),
          slope (p.compressor.reductionStage.slope),
          thresholdDb (p.compressor.reductionStage.thresholdDb),
          attackSeconds (p.compressor.reductionStage.attackSeconds),
          attackCoefficient (p.compressor.reductionStage.attackCoefficient),
          releaseSeconds (p.compressor.reductionStage.releaseSeconds),
          releaseCoefficient (p.compressor.reductionStage.releaseCoefficient),
          kneeWidthDb (p.compressor.reductionStage.kneeWidthDb),
          halfKneeWidthDb (p.compressor.reductionStage.halfKneeWidthDb),
          reductionLimitDb (p.compressor.reductionStage.reductionLimitDb),
          outputGainDb (p.outputGain.getGainDecibels()),
          simpleOutputGainDb (p.simpleOutputGain.getGainDecibels()),
          currentBpm (p.compressor.currentBpm),
          tempoReleaseMs (p.compressor.tempoReleaseMs)
    {
    }

    auto tied() const
    {
        return std::tie (ratio, slope, thresholdDb, attackSeconds, attackCoefficient, releaseSeconds, releaseCoefficient,
                         kneeWidthDb, halfKneeWidthDb, reductionLimitDb, outputGainDb, simpleOutputGainDb, currentBpm, tempoReleaseMs);
    }

    bool operator== (const Fields& other) const { return tied() == other.tied(); }

    float ratio, slope, thresholdDb, attackSeconds, attackCoefficient, releaseSeconds, releaseCoefficient, kneeWidthDb,
        halfKneeWidthDb, reductionLimitDb, outputGainDb, simpleOutputGainDb, currentBpm, tempoReleaseMs;
};
} // namespace

TEST (ParameterChanges, TakeEffectInTheGainComputerBeforeTheNextBlock)
{
    const struct
    {
        const char* id;
        float value;
        std::function<void (Fields&, const ProcessorHarness&)> expectedChange;
    } cases[] = {
        { "ratio", 4.0f, [] (Fields& f, auto&) { f.ratio = 4.0f; f.slope = -0.75f; } },
        { "threshold", -30.0f, [] (Fields& f, auto&) { f.thresholdDb = -30.0f; } },
        { "attack", 10.0f, [] (Fields& f, auto& h)
          {
              f.attackSeconds = h.get ("attack") / 1000.0f;
              f.attackCoefficient = timeConstantCoefficient (48000.0f, f.attackSeconds, 1.0f);
          } },
        { "release", 200.0f, [] (Fields& f, auto& h)
          {
              f.releaseSeconds = h.get ("release") / 1000.0f;
              f.releaseCoefficient = timeConstantCoefficient (48000.0f, f.releaseSeconds, 1.0f);
          } },
        { "output", 6.0f, [] (Fields& f, auto&) { f.outputGainDb = juce::Decibels::gainToDecibels (juce::Decibels::decibelsToGain (6.0f)); } },
        { "knee", 20.0f, [] (Fields& f, auto&) { f.kneeWidthDb = 20.0f; f.halfKneeWidthDb = 10.0f; } },
        { "limitGr", -20.0f, [] (Fields& f, auto&) { f.reductionLimitDb = -20.0f; } },
        { "autoKnee", 1.0f, [] (Fields& f, auto&)
          {
              // From the threshold in force, -30 dB (set below before the snapshot).
              f.kneeWidthDb = 60.0f - (30.0f * 59.0f) / 60.0f;
              f.halfKneeWidthDb = f.kneeWidthDb * 0.5f;
              f.ratio = 20.0f - (30.0f * 19.0f) / 60.0f;
              f.slope = 1.0f / f.ratio - 1.0f;
          } },
        { "autoAttack", 1.0f, [] (Fields& f, auto&) { f.attackSeconds = 0.0f; f.attackCoefficient = 1.0f; } },
        { "autoRelease", 1.0f, [] (Fields& f, auto&) { f.releaseSeconds = 0.0f; f.releaseCoefficient = 1.0f; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        ProcessorHarness h; // prepared at 48 kHz, no block processed
        h.set ("threshold", -30.0f);

        auto expected = Fields (h.processor);
        h.set (c.id, c.value);
        c.expectedChange (expected, h);

        const Fields actual (h.processor);
        EXPECT_TRUE (actual == expected);
        EXPECT_EQ (actual.ratio, expected.ratio);
        EXPECT_EQ (actual.attackCoefficient, expected.attackCoefficient);
        EXPECT_EQ (actual.kneeWidthDb, expected.kneeWidthDb);
        EXPECT_EQ (actual.outputGainDb, expected.outputGainDb);
    }

    ProcessorHarness h;
    h.set ("attack", 10.0f);
    EXPECT_NEAR (h.processor.compressor.reductionStage.attackCoefficient, 0.0020811558f, 1.0e-9f);
}

TEST (ParameterChanges, OtherIdsChangeNothingUntilTheNextBlock)
{
    const std::pair<const char*, float> changes[] = {
        { "bypass", 1.0f },
        { "makeup", 0.0f },
        { "lookahead", 1.0f },
        { "sidechainEnabled", 1.0f },
        { "releaseHold", 300.0f },
        { "bpm", 70.0f },
        { "syncChoices", 1.0f },
        { "holdReleaseSync", 1.0f },
        { "shiftSyncHoldPosition", 1.0f },
        { "syncReleaseToBpm", 1.0f },
        { "setManualBPM", 1.0f },
        { "autoThreshold", 1.0f },
        { "simpleInterface", 0.0f },
        { "oversampling", 1.0f },
        { "os8X", 1.0f },
        { "ratioSmallUI", 9.0f },
        { "kneeSmallUI", 30.0f },
        { "attackSmallUI", 50.0f },
        { "releaseSmallUI", 20.0f },
        { "thresholdSmallUI", -40.0f },
        { "outputSmallUI", 10.0f },
        { "mixSmallUI", 0.3f },
        { "limitGrSmallUI", -10.0f },
        { "syncReleaseToBpmSmallUI", 1.0f },
        { "holdReleaseSyncSmallUI", 1.0f },
        { "shiftSyncHoldPositionSmallUI", 1.0f },
        { "setManualBPMSmallUI", 1.0f },
        { "autoReleaseSmallUI", 1.0f },
        { "autoAttackSmallUI", 1.0f },
        { "autoKneeSmallUI", 1.0f },
        { "autoThresholdSmallUI", 1.0f },
        { "presetChoicesSmallUI", 3.0f },
    };

    for (const auto& [id, value] : changes)
    {
        SCOPED_TRACE (id);
        ProcessorHarness h;
        h.process (64, constant (0.1f));

        const Fields before (h.processor);
        h.set (id, value);
        ASSERT_NE (h.get (id), h.parameter (id).convertFrom0to1 (h.parameter (id).getDefaultValue())) << "not a change";
        EXPECT_TRUE (Fields (h.processor) == before);
        EXPECT_FALSE (h.processor.compressor.oversamplingOn);
    }
}

TEST (ParameterChanges, MixTakesEffectWithoutABlockUpdate)
{
    ProcessorHarness h;
    h.useAdvancedInterface();
    h.set ("threshold", -40.0f);
    h.process (512, constant (0.5f));

    h.set ("mix", 0.0f);

    // The compressor alone, without the per-block update: after the mixer's 50 ms ramp the
    // block leaves fully dry.
    auto& compressor = h.processor.compressor;
    juce::AudioBuffer<float> input, buffer;

    for (int block = 0; block < 8; ++block)
    {
        input = h.makeSignal (512, sine (48000.0, 0.9f, 440.0, block * 512));
        buffer = input;
        juce::dsp::AudioBlock<float> audio (buffer);
        auto main = audio.getSubsetChannelBlock (0, 2);
        compressor.process (juce::dsp::ProcessContextReplacing<float> (main));
    }

    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (buffer.getSample (0, i), input.getSample (0, i)) << i;
}

//==============================================================================
namespace
{
void processOneBlock (ProcessorHarness& h)
{
    h.process (h.blockSize, sine (48000.0, 0.5f, 440.0));
}

int currentFactor (const ProcessorHarness& h)
{
    return (int) h.processor.compressor.oversampler->getOversamplingFactor();
}

/** Raises the request as an oversampling button does, and lets the timer tick once. */
void requestAndTick (ProcessorHarness& h)
{
    h.processor.oversamplingChangeRequested = true;
    h.processor.timerCallback();
}
} // namespace

TEST (OversamplerRebuild, AFreshProcessorRunsAtTwiceTheRateWhateverTheChoices)
{
    ProcessorHarness h;
    h.useAdvancedInterface();
    h.set ("os4X", 0.0f);
    h.set ("os8X", 1.0f);
    h.set ("oversampling", 1.0f);

    for (int block = 0; block < 3; ++block)
    {
        processOneBlock (h);
        h.processor.timerCallback(); // no request: nothing happens
    }

    EXPECT_EQ (currentFactor (h), 2);
    EXPECT_EQ (h.processor.compressor.getOversamplerFactor(), 2);
    EXPECT_EQ (h.processor.compressor.reductionStage.oversamplingFactor, 2.0f);
}

TEST (OversamplerRebuild, ServesTheChoiceOfTheLastProcessedBlock)
{
    const struct
    {
        const char* name;
        bool simpleInterface, fourTimes, eightTimes;
        int expectedFactor;
    } cases[] = {
        { "4x", false, true, false, 4 },
        { "8x", false, false, true, 8 },
        { "both chosen: 4x", false, true, true, 4 },
        { "simple interface, 8x", true, false, true, 8 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness h;
        h.set ("simpleInterface", c.simpleInterface ? 1.0f : 0.0f);
        h.set (c.simpleInterface ? "os4XSmallUI" : "os4X", c.fourTimes ? 1.0f : 0.0f);
        h.set (c.simpleInterface ? "os8XSmallUI" : "os8X", c.eightTimes ? 1.0f : 0.0f);
        h.set ("oversampling", 1.0f);
        h.set ("oversampleSmallUI", 1.0f);
        processOneBlock (h);

        const auto latencyBefore = h.processor.compressor.oversampler->getLatencyInSamples();
        requestAndTick (h);

        EXPECT_EQ (currentFactor (h), c.expectedFactor);
        EXPECT_EQ (h.processor.compressor.getOversamplerFactor(), c.expectedFactor);
        EXPECT_FALSE (h.processor.oversamplingChangeRequested);
        EXPECT_NE (h.processor.compressor.oversampler->getLatencyInSamples(), latencyBefore);
        EXPECT_EQ (h.processor.compressor.oversampledGainBuffer.getNumChannels(), 2);
        EXPECT_GE (h.processor.compressor.oversampledGainBuffer.getNumSamples(), c.expectedFactor * h.blockSize);
        EXPECT_FALSE (h.processor.isSuspended());
        EXPECT_EQ (h.processor.getLatencySamples(), 0); // the host is never told of a latency

        // The new oversampler processes: finite, compressed output at the new factor.
        h.useAdvancedInterface();
        h.set ("threshold", -30.0f);
        juce::AudioBuffer<float> output;

        for (int block = 0; block < 6; ++block)
            output = h.process (512, sine (48000.0, 0.9f, 440.0, block * 512));

        EXPECT_EQ (h.processor.compressor.reductionStage.oversamplingFactor, (float) c.expectedFactor);
        EXPECT_LT (output.getMagnitude (0, 512), 0.5f);
        EXPECT_GT (output.getMagnitude (0, 512), 0.05f);
    }
}

TEST (OversamplerRebuild, ARequestWithNeitherChoiceWaits)
{
    ProcessorHarness h;
    h.useAdvancedInterface();
    h.set ("os4X", 0.0f);
    h.set ("os8X", 0.0f);
    processOneBlock (h);

    requestAndTick (h);
    EXPECT_TRUE (h.processor.oversamplingChangeRequested);
    EXPECT_EQ (currentFactor (h), 2);

    // The choice reaches the compressor with the next block; the next tick serves it.
    h.set ("os8X", 1.0f);
    h.processor.timerCallback();
    EXPECT_EQ (currentFactor (h), 2);

    processOneBlock (h);
    h.processor.timerCallback();
    EXPECT_EQ (currentFactor (h), 8);
    EXPECT_FALSE (h.processor.oversamplingChangeRequested);
}

TEST (OversamplerRebuild, NeverGoesBackToTwiceTheRate)
{
    ProcessorHarness h;
    h.useAdvancedInterface();
    h.set ("os4X", 0.0f);
    h.set ("os8X", 1.0f);
    processOneBlock (h);
    requestAndTick (h);
    EXPECT_EQ (currentFactor (h), 8);

    h.set ("os4X", 1.0f);
    h.set ("os8X", 0.0f);
    processOneBlock (h);
    requestAndTick (h);
    EXPECT_EQ (currentFactor (h), 4);

    // Both choices off (as a restored state may leave them): the request waits at 4x.
    h.set ("os4X", 0.0f);
    processOneBlock (h);
    requestAndTick (h);
    EXPECT_EQ (currentFactor (h), 4);
    EXPECT_TRUE (h.processor.oversamplingChangeRequested);

    // A new prepare keeps the factor and sizes the gain buffer for it.
    h.processor.prepareToPlay (48000.0, 256);
    EXPECT_EQ (currentFactor (h), 4);
    EXPECT_EQ (h.processor.compressor.oversampledGainBuffer.getNumSamples(), 4 * 256);
}

TEST (OversamplerRebuild, AutomaticTimesChangedBetweenBlocksUseTheCurrentFactor)
{
    ProcessorHarness h;
    h.useAdvancedInterface();
    h.set ("os4X", 1.0f);
    processOneBlock (h);
    requestAndTick (h);
    h.set ("oversampling", 1.0f);

    for (int block = 0; block < 300; ++block)
        h.process (512, sine (48000.0, 0.5f, 1000.0, block * 512));

    const auto& crest = h.processor.compressor.crestFactorDetector;
    const auto& stage = h.processor.compressor.reductionStage;

    h.set ("autoAttack", 1.0f);
    h.set ("autoRelease", 1.0f);
    EXPECT_FLOAT_EQ (stage.attackSeconds, (float) (4.0 * crest.smoothedAttackSeconds * 1000.0) / 1000.0f);
    EXPECT_FLOAT_EQ (stage.releaseSeconds, (float) (4.0 * crest.smoothedReleaseSeconds * 1000.0) / 1000.0f);
    EXPECT_NEAR (stage.attackSeconds, 0.05f, 0.002f);
}

TEST (OversamplerRebuild, AutomaticTimesDoNotReachForTheOversamplerObject)
{
    // The switches can change on another thread while the timer replaces the oversampler: the
    // factor comes from the compressor's own copy, not from the object being replaced.
    ProcessorHarness h;
    h.useAdvancedInterface();
    h.set ("os8X", 1.0f);
    h.set ("os4X", 0.0f);
    processOneBlock (h);
    requestAndTick (h);
    h.set ("oversampling", 1.0f);

    for (int block = 0; block < 10; ++block)
        h.process (512, sine (48000.0, 0.5f, 1000.0, block * 512));

    auto& compressor = h.processor.compressor;
    auto replacement = std::move (compressor.oversampler); // as if in the middle of the swap

    h.set ("autoAttack", 1.0f);
    h.set ("autoRelease", 1.0f);

    compressor.oversampler = std::move (replacement);

    EXPECT_FLOAT_EQ (compressor.reductionStage.attackSeconds, (float) (8.0 * compressor.crestFactorDetector.smoothedAttackSeconds * 1000.0) / 1000.0f);
    EXPECT_FLOAT_EQ (compressor.reductionStage.releaseSeconds, (float) (8.0 * compressor.crestFactorDetector.smoothedReleaseSeconds * 1000.0) / 1000.0f);
}
