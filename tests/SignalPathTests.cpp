// The signal path as a host drives it: detection, side-chain keying, oversampling, bypass, mix,
// output stage, layouts, block shapes, and the faults a host or a signal can provoke.

#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

/** The advanced interface with a fixed curve: threshold -20 dB, hard 1 dB knee, ratio 4. */
void useFixedCurve (ProcessorHarness& h, float ratio = 4.0f)
{
    // The advanced face is selected first so that the sets that follow reach the parameters that
    // face reads. Attack and release are fixed along with the curve, so a test's result depends
    // only on the signal it feeds. Callers that pass ratio 1 get a path that changes no level, and
    // ratio 10 or 20 gives a strongly compressed path.
    h.useAdvancedInterface();
    h.set ("threshold", -20.0f);
    h.set ("knee", 1.0f);
    h.set ("ratio", ratio);
    h.set ("attack", 1.0f);
    h.set ("release", 50.0f);
}

// Compares bit for bit, not within a tolerance, and only the first numChannels channels. Any
// side-chain channels beyond them are ignored. Because the ASSERTs sit in a void helper, a
// mismatch leaves only this helper, and the calling test goes on to its next check. Only the first
// differing sample is reported.
void expectSameChannels (const juce::AudioBuffer<float>& actual,
                         const juce::AudioBuffer<float>& expected,
                         int numChannels,
                         const char* what)
{
    // Checked first because the loop below indexes both buffers by the length of actual. A shorter
    // expected buffer would otherwise be read past its end.
    ASSERT_EQ (actual.getNumSamples(), expected.getNumSamples()) << what;

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < actual.getNumSamples(); ++i)
            ASSERT_EQ (actual.getSample (channel, i), expected.getSample (channel, i))
                << what << ": channel " << channel << ", sample " << i;
}

/** Chooses the oversampling factor of the active interface (2, 4 or 8) by its 4x and 8x switches. */
void chooseFactor (ProcessorHarness& h, int factor)
{
    // The flag is read from the processor itself because the two faces use different switch IDs.
    // Factor 4 sets only the 4x switch and factor 8 only the 8x switch. Any other value, such as
    // 2, clears both. The pause case "another factor" passes 12 - factor, which turns 4 into 8 and
    // 8 into 4.
    const bool simple = h.processor.compressor.simpleInterfaceParam->get();
    h.set (simple ? "os4XSmallUI" : "os4X", factor == 4 ? 1.0f : 0.0f);
    h.set (simple ? "os8XSmallUI" : "os8X", factor == 8 ? 1.0f : 0.0f);
}
} // namespace

//==============================================================================
TEST (SignalPath, LinkedDetectionReducesBothChannelsByTheLouderOne)
{
    ProcessorHarness h;
    // With threshold -20 dB and ratio 4, a steady level of -0.9 dB is 19.1 dB over the threshold.
    // The static curve leaves 4.8 dB of that, so it reduces by 14.3 dB, a gain of about 0.19. That
    // is below the 0.25 bound checked at the end.
    useFixedCurve (h);

    // Quiet left (-40 dB), loud right (a square wave at -0.9 dB): the right keys both.
    const auto quietLeftLoudRight = [] (int channel, int sample) { return channel == 0 ? 0.01f : square (0.9f, 100) (channel, sample); };

    ProcessorHarness bothLoud;
    useFixedCurve (bothLoud);

    juce::AudioBuffer<float> output, reference;

    // Each pass overwrites output and reference, so only the fourth block is checked. The first
    // three blocks of 512 give the 1 ms attack time to settle.
    for (int block = 0; block < 4; ++block)
    {
        output = h.process (512, quietLeftLoudRight);
        reference = bothLoud.process (512, square (0.9f, 100));
    }

    for (int i = 0; i < 512; ++i)
    {
        // Each gain is the output sample divided by the input sample that produced it. Equal
        // ratios on both channels mean one shared gain curve, not two separate detectors.
        const auto leftGain = output.getSample (0, i) / 0.01f;
        const auto rightGain = output.getSample (1, i) / square (0.9f, 100) (1, i);
        const auto loudGain = reference.getSample (0, i) / square (0.9f, 100) (0, i);

        ASSERT_NEAR (leftGain, rightGain, 1.0e-6f) << i;
        // The reference harness is loud on both channels. Matching it shows that a quiet channel
        // beside a loud one changes nothing in the gain.
        ASSERT_NEAR (leftGain, loudGain, 1.0e-6f) << i;
        ASSERT_LT (leftGain, 0.25f) << i; // about -14 dB of reduction
    }
}

TEST (SignalPath, BothPathsKeyOnTheLouderChannel)
{
    // A loud and a quiet channel, then the same two channels swapped: the gain comes from the
    // louder one wherever it is, so the outputs are the same, swapped, sample for sample.
    const auto loud = sine (48000.0, 0.9f, 1000.0);
    const auto quiet = sine (48000.0, 0.01f, 1500.0);
    const auto loudLeft = [=] (int channel, int sample) { return channel == 0 ? loud (channel, sample) : quiet (channel, sample); };
    const auto loudRight = [=] (int channel, int sample) { return channel == 1 ? loud (channel, sample) : quiet (channel, sample); };

    for (const bool oversampling : { false, true })
    {
        SCOPED_TRACE (oversampling ? "oversampled" : "base rate");
        ProcessorHarness left, right, uncompressed;
        useFixedCurve (left, 10.0f);
        useFixedCurve (right, 10.0f);
        // Ratio 1 leaves the level unchanged. This harness gives the RMS of the same signal after
        // the same path, so the 0.3 bound below compares like with like.
        useFixedCurve (uncompressed, 1.0f);

        // All three harnesses share the oversampling setting, so any filter or delay affects the
        // reference exactly as it affects the compressed outputs.
        for (auto* h : { &left, &right, &uncompressed })
            h->set ("oversampling", oversampling ? 1.0f : 0.0f);

        juce::AudioBuffer<float> a, b, reference;

        for (int block = 0; block < 8; ++block)
        {
            a = left.process (512, loudLeft);
            b = right.process (512, loudRight);
            reference = uncompressed.process (512, loudRight);
        }

        // Exact equality across the swap shows that neither channel is favoured. Detection that
        // read channel 0 first, or that weighted the channels unequally, would make the two runs
        // differ.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (a.getSample (channel, i), b.getSample (1 - channel, i)) << "channel " << channel << ", sample " << i;

        // The loud right channel is compressed, and the quiet left with it.
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_LT (rmsOf (b, channel), 0.3f * rmsOf (reference, channel)) << "channel " << channel;
    }
}

TEST (SignalPath, WhereTheLeftChannelIsLouderTheOversampledGainIsTheLeftChannelsOwn)
{
    // Left louder everywhere (the right is the left at half level): the left leaves as a mono
    // block of it does, keyed by the left alone, and the right gets the very same gains.
    const auto signal = sine (48000.0, 0.9f, 440.0);
    // The right channel is exactly half the left, so the left is the louder channel at every
    // sample. Linked detection should then key on the left alone.
    const auto leftAndHalf = [=] (int channel, int sample) { return channel == 0 ? signal (0, sample) : 0.5f * signal (0, sample); };

    ProcessorHarness mono (48000.0, 512, juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono());
    ProcessorHarness stereo;

    for (auto* h : { &mono, &stereo })
    {
        useFixedCurve (*h, 10.0f);
        h->set ("oversampling", 1.0f);
        h->set ("mix", 0.8f);
    }

    for (int block = 0; block < 6; ++block)
    {
        // The start offset of block * 512 keeps the sine's phase running on from one block to the
        // next, as in leftAndHalf.
        const auto a = mono.process (512, sine (48000.0, 0.9f, 440.0, block * 512));
        const auto b = stereo.process (512, [=] (int channel, int sample) { return leftAndHalf (channel, block * 512 + sample); });

        for (int i = 0; i < 512; ++i)
        {
            ASSERT_EQ (b.getSample (0, i), a.getSample (0, i)) << "block " << block << ", sample " << i;
            // Scaling by 0.5 is exact in float, so identical gains on both channels give exact
            // equality here. The dry 20% of the mix is halved exactly as well.
            ASSERT_EQ (b.getSample (1, i), 0.5f * a.getSample (0, i)) << "block " << block << ", sample " << i;
        }
    }

    // No factor was chosen, so the 4x that the oversampled path reports is the default choice.
    EXPECT_EQ (stereo.processor.compressor.reductionStage.oversamplingFactor, 4.0f);
}

//==============================================================================
namespace
{
struct SidechainCase
{
    const char* name;
    juce::AudioChannelSet sidechainLayout;
    bool sidechainEnabled;
    bool simpleInterface;
    std::function<float (int, int)> main, sidechain;
    bool expectReduced;
    // Zero or more is the channel count the compressor's side-chain buffer must have after the
    // last block. In that case it must also hold exactly the samples of the chosen source.
    int expectedSidechainChannels; // -1: the buffer must be untouched (2 x 512 zeros)
};
} // namespace

TEST (SignalPath, SidechainKeying)
{
    const auto loud = sine (48000.0, 1.0f, 700.0);
    const auto quiet = sine (48000.0, 0.01f, 900.0);
    const auto loudOnSecondChannel = [=] (int channel, int sample) { return channel == 1 ? loud (channel, sample) : quiet (channel, sample); };
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto mono = juce::AudioChannelSet::mono();
    const auto disabled = juce::AudioChannelSet::disabled();

    // With loudOnSecondChannel as the key, only channel 1 is loud. The cases that expect no
    // reduction there show that the first channel of the key alone drives detection. That key is
    // the side-chain bus, or main channel 0 when the bus is disabled. The cases with an empty
    // side-chain generator feed the main bus only.
    const SidechainCase cases[] = {
        { "stereo side-chain keys a quiet main input", stereo, true, false, quiet, loud, true, 2 },
        { "only the side-chain's first channel keys", stereo, true, false, quiet, loudOnSecondChannel, false, 2 },
        { "mono side-chain", mono, true, false, quiet, loud, true, 1 },
        { "side-chain off: quiet main input is not reduced", stereo, false, false, quiet, loud, false, -1 },
        { "side-chain off: linked main input", stereo, false, false, loudOnSecondChannel, {}, true, -1 },
        { "disabled side-chain bus keys from main channel 0", disabled, true, false, loudOnSecondChannel, {}, false, 2 },
        { "disabled side-chain bus, loud main channel 0", disabled, true, false, loud, {}, true, 2 },
        { "simple interface ignores the side-chain", stereo, true, true, quiet, loud, false, 2 },
    };

    // The side-chain buffer is then expected at 256 samples, which tells a copy of the host block
    // apart from the buffer's prepared size.
    constexpr int blockSize = 256; // shorter than the prepared 512

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness h (48000.0, 512, stereo, c.sidechainLayout);
        useFixedCurve (h, 10.0f);
        h.set ("sidechainEnabled", c.sidechainEnabled ? 1.0f : 0.0f);

        if (c.simpleInterface)
        {
            h.set ("simpleInterface", 1.0f);
            h.set ("makeupSmallUI", 0.0f);
            h.set ("thresholdSmallUI", -20.0f);
            h.set ("presetChoicesSmallUI", 2.0f); // "Kick Drum": ratio 5
        }

        juce::AudioBuffer<float> input, output;

        // Each pass copies the input and processes the copy in place, so the last block's input
        // stays available for comparison. The seven blocks before it let the detector settle.
        for (int block = 0; block < 8; ++block)
        {
            input = h.makeSignal (blockSize, c.main, c.sidechain);
            output = input;
            h.process (output);
        }

        // Reduction on either channel counts. Half the RMS is far deeper than anything below the
        // threshold could produce, and clearly shallower than what ratio 10 gives a full-scale
        // key.
        const auto reduced = rmsOf (output, 0) < 0.5f * rmsOf (input, 0) || rmsOf (output, 1) < 0.5f * rmsOf (input, 1);
        EXPECT_EQ (reduced, c.expectReduced);

        // An unreduced case must pass through unchanged, not merely at about the same level.
        if (! c.expectReduced)
            expectSameChannels (output, input, 2, c.name);

        const auto& sidechainBuffer = h.processor.compressor.sidechainBuffer;

        // The buffer keeps its prepared shape of 2 x 512 and holds only zeros, so no side-chain
        // copy ran in any block.
        if (c.expectedSidechainChannels < 0)
        {
            EXPECT_EQ (sidechainBuffer.getNumChannels(), 2);
            EXPECT_EQ (sidechainBuffer.getNumSamples(), 512);
            EXPECT_EQ (sidechainBuffer.getMagnitude (0, 512), 0.0f);
        }
        else
        {
            ASSERT_EQ (sidechainBuffer.getNumChannels(), c.expectedSidechainChannels);
            ASSERT_EQ (sidechainBuffer.getNumSamples(), blockSize);

            // The side-chain bus, or the main bus when the side-chain bus is disabled.
            const auto firstSource = c.sidechainLayout.isDisabled() ? 0 : 2;

            for (int channel = 0; channel < c.expectedSidechainChannels; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_EQ (sidechainBuffer.getSample (channel, i), input.getSample (firstSource + channel, i));
        }
    }
}

TEST (SignalPath, OversamplingWithTheSidechainInUseStaysAtTheBaseRate)
{
    ProcessorHarness h;
    // Ratio 1 means any difference in the output could only come from oversampling filters or a
    // dry delay. The bit-exact check below therefore shows that neither was applied.
    useFixedCurve (h, 1.0f);
    h.set ("oversampling", 1.0f);
    h.set ("sidechainEnabled", 1.0f);

    const auto input = h.makeSignal (512, sine (48000.0, 0.5f, 1000.0), sine (48000.0, 1.0f, 100.0));
    auto output = input;
    h.process (output);

    // No oversampling filters and no dry delay: with ratio 1 the block leaves as it came.
    expectSameChannels (output, input, 2, "ratio 1 with the side-chain in use");
    EXPECT_EQ (h.processor.compressor.reductionStage.oversamplingFactor, 1.0f);

    // Without the side-chain the same block goes through the oversampler (4x: the default choice).
    h.set ("sidechainEnabled", 0.0f);
    output = input;
    h.process (output);
    EXPECT_EQ (h.processor.compressor.getOversamplerFactor(), 4);
    EXPECT_EQ (h.processor.compressor.reductionStage.oversamplingFactor, 4.0f);
}

//==============================================================================
TEST (SignalPath, BypassLeavesTheBlockUntouchedAndFeedsTheMetersNoLevel)
{
    const struct
    {
        const char* name;
        bool simpleInterface, oversampling, sidechain;
    } cases[] = {
        { "advanced, base rate", false, false, false },
        { "advanced, oversampled", false, true, false },
        { "advanced, side-chain", false, false, true },
        { "simple", true, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness h;
        // Parameters of both faces are set, with different output gains (12 and 9 dB), so the
        // checks below can tell which face's stage received its target.
        h.set ("simpleInterface", c.simpleInterface ? 1.0f : 0.0f);
        h.set ("oversampling", c.oversampling ? 1.0f : 0.0f);
        h.set ("oversampleSmallUI", c.oversampling ? 1.0f : 0.0f);
        h.set ("sidechainEnabled", c.sidechain ? 1.0f : 0.0f);
        h.set ("threshold", -40.0f);
        h.set ("output", 12.0f);
        h.set ("outputSmallUI", 9.0f);
        h.set ("presetChoicesSmallUI", 2.0f); // "Kick Drum"
        h.set ("mixSmallUI", 0.25f);
        h.set ("makeup", 0.0f);
        h.set ("makeupSmallUI", 0.0f);
        h.set ("bypass", 1.0f);
        // The reader is attached before any block is processed, so it sees the meter entry of the
        // bypassed blocks.
        MeterFeed::Reader meterReader (h.processor.meterFeed);

        for (int block = 0; block < 3; ++block)
        {
            const auto input = h.makeSignal (512, sine (48000.0, 0.9f, 440.0, block * 512), sine (48000.0, 1.0f, 50.0));
            auto output = input;
            h.process (output);
            expectSameChannels (output, input, 2, c.name);
        }

        BlockLevels levels;
        ASSERT_TRUE (meterReader.read (levels));
        EXPECT_TRUE (levels.bypassed);
        // While bypassed, the levels are posted as zero rather than as the levels the untouched
        // audio would show.
        EXPECT_EQ (levels.input.all, 0.0f);
        EXPECT_EQ (levels.output.all, 0.0f);
        EXPECT_EQ (levels.deepestReductionDb, 0.0f);

        // The per-piece update still ran, and the active stage got its target.
        if (c.simpleInterface)
        {
            EXPECT_FLOAT_EQ (h.processor.compressor.reductionStage.ratio, 5.0f);
            EXPECT_FLOAT_EQ (h.processor.simpleOutputGain.getGainDecibels(), 9.0f);
            // Calling the timer writes the preset's values back to the simple face's parameters.
            // The ratio becomes 5, and the mix becomes 1 even though 0.25 was set before.
            h.processor.timerCallback();
            EXPECT_FLOAT_EQ (h.get ("ratioSmallUI"), 5.0f);
            EXPECT_FLOAT_EQ (h.get ("mixSmallUI"), 1.0f);
        }
        else
        {
            EXPECT_FLOAT_EQ (h.processor.compressor.reductionStage.thresholdDb, -40.0f);
            EXPECT_FLOAT_EQ (h.processor.outputGain.getGainDecibels(), 12.0f);
        }

        // The compressor's oversampling flag follows the switch even while bypassed. In the simple
        // case it follows the simple face's switch.
        EXPECT_EQ (h.processor.compressor.oversamplingOn, c.oversampling);
    }
}

TEST (SignalPath, EachBlocksLevelsReachTheMeterFeed)
{
    ProcessorHarness h;
    useFixedCurve (h);
    h.set ("output", 6.0f);
    MeterFeed::Reader meterReader (h.processor.meterFeed);

    // Channel 1 at half the level of channel 0.
    const auto input = h.makeSignal (256, [] (int channel, int i) { return (channel == 0 ? 1.0f : 0.5f) * std::sin (0.06f * (float) i); });
    auto output = input;
    h.process (output);

    BlockLevels levels;
    ASSERT_TRUE (meterReader.read (levels));
    EXPECT_FALSE (levels.bypassed);
    EXPECT_EQ (levels.input.left, input.getMagnitude (0, 0, 256));
    EXPECT_EQ (levels.input.right, input.getMagnitude (1, 0, 256));
    EXPECT_EQ (levels.input.all, levels.input.left);
    EXPECT_EQ (levels.output.left, output.getMagnitude (0, 0, 256));
    EXPECT_EQ (levels.output.right, output.getMagnitude (1, 0, 256));
    EXPECT_EQ (levels.deepestReductionDb, h.processor.compressor.reductionStage.deepestReductionDb.load());
    EXPECT_LT (levels.deepestReductionDb, -1.0f);

    // The output stage adds its 6 dB to the compressed block.
    EXPECT_NEAR (levels.output.all, levels.compressed.all * juce::Decibels::decibelsToGain (6.0f), 1.0e-5f);
    // One processed block posts one entry, so a second read finds the feed empty.
    EXPECT_FALSE (meterReader.read (levels));
}

//==============================================================================
TEST (SignalPath, SetMixLimitsTheWetProportion)
{
    const struct
    {
        float requested, equivalent;
    } cases[] = { { 1.5f, 1.0f }, { -0.2f, 0.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.requested);
        ProcessorHarness requested, equivalent;
        juce::AudioBuffer<float> input, a, b;

        // Both parameters hold the limit itself, so the per-block update sets the same
        // proportion; the direct call that follows it must change nothing.
        for (auto* h : { &requested, &equivalent })
        {
            useFixedCurve (*h);
            h->set ("mix", c.equivalent);
        }

        // Long enough for the mixer's 50 ms ramp to end.
        for (int block = 0; block < 12; ++block)
        {
            input = requested.makeSignal (512, sine (48000.0, 0.9f, 440.0, block * 512));
            a = input;
            b = input;

            for (auto [h, mix, buffer] : { std::tuple (&requested, c.requested, &a), std::tuple (&equivalent, c.equivalent, &b) })
            {
                // The compressor is driven directly with the harness's per-block steps in order:
                // apply the parameters, then set the mix, then process. The out-of-range mix
                // therefore overrides what the update has just set. The subset block keeps the
                // compressor to the two main channels of the buffer.
                auto& compressor = h->processor.compressor;
                juce::dsp::AudioBlock<float> audio (*buffer);
                auto main = audio.getSubsetChannelBlock (0, 2);
                compressor.applyParameters (0.9f, nullptr, 512);
                compressor.setMix (mix);
                compressor.process (juce::dsp::ProcessContextReplacing<float> (main));
            }
        }

        expectSameChannels (a, b, 2, "limited mix");

        // A mix of 0 must return the input bit for bit, with no trace of the wet path.
        if (c.equivalent == 0.0f)
            expectSameChannels (a, input, 2, "fully dry");
    }
}

TEST (SignalPath, MixBlendsDryAndWet)
{
    ProcessorHarness half, wet;
    useFixedCurve (half);
    useFixedCurve (wet);
    half.set ("mix", 0.5f);

    juce::AudioBuffer<float> input, a, b;

    // Twelve blocks of 512 are 6144 samples. That is past the 2400 samples that the 50 ms mix ramp
    // takes at 48 kHz, so the last block is mixed at its final proportion.
    for (int block = 0; block < 12; ++block)
    {
        input = half.makeSignal (512, sine (48000.0, 0.9f, 440.0, block * 512));
        a = input;
        b = input;
        half.process (a);
        wet.process (b);
    }

    // At mix 0.5, each sample must be the average of the dry input and the fully wet output of an
    // identically set harness.
    for (int i = 0; i < 512; ++i)
        ASSERT_NEAR (a.getSample (0, i), 0.5f * (input.getSample (0, i) + b.getSample (0, i)), 1.0e-6f) << i;
}

TEST (SignalPath, OversampledAtRatioOneEveryMixIsAsFlatAsTheOversampler)
{
    // Parallel compression without any gain change: dry and wet leave through the same
    // oversampling filters, so mixing them combs nowhere, up into the top octave.
    for (const int factor : { 2, 4, 8 })
    {
        for (const float mix : { 1.0f, 0.5f, 0.25f, 0.0f })
        {
            // The frequencies reach 18 kHz, where a delay mismatch between dry and wet would
            // cancel most strongly when they are mixed.
            for (const double frequency : { 1000.0, 10000.0, 16000.0, 18000.0 })
            {
                SCOPED_TRACE (juce::String (factor) + "x, mix " + juce::String (mix) + ", " + juce::String (frequency) + " Hz");
                ProcessorHarness h;
                useFixedCurve (h, 1.0f);
                h.set ("oversampling", 1.0f);
                chooseFactor (h, factor);
                h.set ("mix", mix);

                // After the mix's 50 ms ramp and the filters' start: the last 4096 samples.
                const auto input = h.makeSignal (12288, sine (48000.0, 0.5f, frequency));
                const auto output = h.processInBlocks (input, { 512 });
                const auto gainDb = juce::Decibels::gainToDecibels (rmsOf (output, 0, 8192, 4096) / rmsOf (input, 0, 8192, 4096));

                // Within 1 dB of unity at every factor and mix.
                EXPECT_NEAR (gainDb, 0.0f, 1.0f);
            }
        }
    }
}

TEST (SignalPath, OversampledTheMixRampsOverFiftyMilliseconds)
{
    // The mix moves from wet to dry along the same 50 ms at every factor: at a constant input
    // and ratio 1 the mix is invisible, so a strongly compressed wet path shows the ramp.
    for (const int factor : { 1, 2, 4, 8 })
    {
        SCOPED_TRACE (factor);
        ProcessorHarness h;
        useFixedCurve (h, 20.0f);
        // Factor 1 is oversampling off. Its chooseFactor(2) only puts the switches in a defined
        // state.
        h.set ("oversampling", factor > 1 ? 1.0f : 0.0f);
        chooseFactor (h, factor > 1 ? factor : 2);

        // Twenty blocks of 480 are 200 ms, enough for ratio 20 to settle. On the static curve
        // alone, 0.5 (-6 dB) is 14 dB over the threshold, and 13.3 dB of reduction leaves about
        // 0.11, under the 0.2 checked below.
        for (int block = 0; block < 20; ++block)
            h.process (480, constant (0.5f));

        const auto wet = h.process (480, constant (0.5f)).getSample (0, 479);
        ASSERT_LT (wet, 0.2f);

        // Fully dry from now on: after 25 ms half-way, after 50 ms there.
        h.set ("mix", 0.0f);
        const auto first = h.process (1200, constant (0.5f));
        const auto second = h.process (1200, constant (0.5f));
        const auto last = h.process (480, constant (0.5f));

        // 1200 samples are 25 ms, half the ramp. Sample 1199 lies half-way between wet and dry:
        // for a wet value of 0.1, that is 0.3.
        EXPECT_NEAR (first.getSample (0, 1199), 0.5f * (wet + 0.5f), 0.01f);
        // At 2400 samples, 50 ms, the ramp has ended and the output equals the constant dry input.
        EXPECT_NEAR (second.getSample (0, 1199), 0.5f, 0.002f);
        EXPECT_NEAR (last.getSample (0, 479), 0.5f, 0.002f);
    }
}

//==============================================================================
TEST (SignalPath, FirstBlockAppliesTheOutputGainFromTheFirstSample)
{
    ProcessorHarness h;
    useFixedCurve (h);
    h.set ("output", 6.0f);

    // An input of 0.001 is -60 dB, far below the threshold, so no reduction acts. The only gain is
    // the output stage's 6 dB, and it must apply in full from sample 0 with no ramp up from unity.
    const auto output = h.process (480, constant (0.001f));
    const auto gain = juce::Decibels::decibelsToGain (6.0f);

    for (int i = 0; i < 480; ++i)
        ASSERT_FLOAT_EQ (output.getSample (0, i), 0.001f * gain) << i;
}

TEST (SignalPath, MakeupRampsOnceToEachNewTarget)
{
    // The make-up gain is the output stage's only target: steady settings give a steady gain
    // from the first sample, and a change of the estimate ramps over 20 ms (960 samples) once,
    // whatever the blocks.
    ProcessorHarness h (48000.0, 480);
    useFixedCurve (h);
    h.set ("output", 12.0f);
    h.set ("makeup", 1.0f);

    const auto makeupGain = [&h] { return (double) juce::Decibels::decibelsToGain (h.processor.compressor.computeAutoMakeupDb()); };
    h.process (480, constant (0.001f));
    const auto before = makeupGain();
    // The make-up estimate must differ clearly from the 12 dB output setting. The steady-gain
    // check below can then tell which of the two the output stage follows.
    ASSERT_GT (std::abs (before - juce::Decibels::decibelsToGain (12.0)), 0.1);

    for (int block = 0; block < 4; ++block)
    {
        const auto output = h.process (480, constant (0.001f));

        // Only every 53rd sample is checked, over four blocks, which is enough to show that the
        // gain holds steady.
        for (int i = 0; i < 480; i += 53)
            ASSERT_NEAR (output.getSample (0, i) / 0.001, before, 1.0e-5 * before) << "block " << block << ", sample " << i;
    }

    // A new threshold moves the estimate: the ramp runs on across blocks of 100 and 333.
    h.set ("threshold", -30.0f);
    const auto signal = h.makeSignal (1500, constant (0.001f));
    const auto output = h.processInBlocks (signal, { 100, 333 });
    const auto after = makeupGain();
    ASSERT_GT (std::abs (after - before), 0.05);

    for (int i = 0; i < 1500; ++i)
    {
        // A linear ramp over 960 samples: sample i carries before plus (i + 1) / 960 of the step,
        // so sample 959 reaches after exactly. Blocks of 100 and 333 never line up with 960, so
        // the ramp must run on across block edges.
        const auto expected = i < 960 ? before + (after - before) * (i + 1) / 960.0 : after;
        ASSERT_NEAR (output.getSample (0, i) / 0.001, expected, 1.0e-4 * after) << i;
    }
}

TEST (SignalPath, AStageThatBecomesActiveTakesOverFromTheOther)
{
    // A switch of face does not jump from one output gain to the other: the stage that takes
    // over ramps over 20 ms from where the other one was.
    ProcessorHarness h (48000.0, 480);
    h.set ("simpleInterface", 1.0f);
    h.set ("makeupSmallUI", 0.0f);
    h.set ("outputSmallUI", 6.0f);
    h.set ("makeup", 0.0f);

    for (int block = 0; block < 2; ++block)
        h.process (480, constant (0.001f));

    h.set ("output", 12.0f);
    h.set ("simpleInterface", 0.0f);
    // Threshold 0 keeps the -60 dB input out of compression, so only the output stage's gain is
    // visible.
    h.set ("threshold", 0.0f);

    const auto output = h.process (480, constant (0.001f));
    const auto from = (double) juce::Decibels::decibelsToGain (6.0f);
    const auto target = (double) juce::Decibels::decibelsToGain (12.0f);

    // The advanced stage starts from the simple stage's 6 dB. Sample 0 moves 1/960 of the way to
    // 12 dB, and sample 479 is half-way (480 of 960).
    EXPECT_NEAR (output.getSample (0, 0) / 0.001, from + (target - from) / 960.0, 1.0e-3);
    EXPECT_NEAR (output.getSample (0, 479) / 0.001, from + (target - from) * 0.5, 1.0e-3);
}

//==============================================================================
TEST (SignalPath, MonoLayoutCompressesLikeAStereoPairOfEqualChannels)
{
    for (const bool oversampling : { false, true })
    {
        SCOPED_TRACE (oversampling ? "oversampled" : "base rate");
        ProcessorHarness mono (48000.0, 512, juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono());
        ProcessorHarness stereo;

        for (auto* h : { &mono, &stereo })
        {
            useFixedCurve (*h);
            h->set ("oversampling", oversampling ? 1.0f : 0.0f);
            h->set ("mix", 0.8f);
        }

        for (int block = 0; block < 6; ++block)
        {
            const auto signal = sine (48000.0, 0.9f, 440.0, block * 512);
            const auto a = mono.process (512, signal);
            const auto b = stereo.process (512, signal);

            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (a.getSample (0, i), b.getSample (0, i)) << "block " << block << ", sample " << i;
        }

        // The meters show a mono block's one channel on both sides.
        MeterFeed::Reader meterReader (mono.processor.meterFeed);
        mono.process (512, sine (48000.0, 0.9f, 440.0));
        BlockLevels levels;
        ASSERT_TRUE (meterReader.read (levels));
        EXPECT_EQ (levels.output.left, levels.output.right);
        EXPECT_GT (levels.output.left, 0.0f);
    }
}

TEST (SignalPath, OutputDoesNotDependOnHowTheHostCutsTheBlocks)
{
    for (const bool oversampling : { false, true })
    {
        SCOPED_TRACE (oversampling ? "oversampled" : "base rate");
        ProcessorHarness cut, whole;

        for (auto* h : { &cut, &whole })
        {
            useFixedCurve (*h);
            h->set ("oversampling", oversampling ? 1.0f : 0.0f);
            h->set ("mix", 0.7f);
        }

        const auto signal = whole.makeSignal (6000, sine (48000.0, 0.9f, 440.0));
        // The cut blocks include sizes 1 and 12 and sizes that cross the prepared 512 boundary at
        // odd places. Smoothing, ramps and oversampling filters must all carry their state across
        // each cut.
        const auto a = cut.processInBlocks (signal, { 512, 100, 300, 12, 1, 512, 87 });
        const auto b = whole.processInBlocks (signal, { 512 });

        expectSameChannels (a, b, 2, "cut blocks");
    }
}

TEST (SignalPath, ProcessingGoesOnAfterReleaseResources)
{
    ProcessorHarness released, running;

    for (auto* h : { &released, &running })
    {
        useFixedCurve (*h);
        h->set ("oversampling", 1.0f);
    }

    const auto signal = running.makeSignal (4096, sine (48000.0, 0.9f, 440.0));
    juce::AudioBuffer<float> first (signal), second (signal);
    // Resizing with keepExistingContent leaves the first 2048 samples in place.
    first.setSize (first.getNumChannels(), 2048, true);

    auto firstHalf = released.processInBlocks (first, { 512 });
    // Releasing resources mid-stream must not clear state. The second half continues exactly where
    // the first half ended, as if nothing had happened.
    released.processor.releaseResources();
    juce::AudioBuffer<float> rest (signal.getNumChannels(), 2048);

    for (int channel = 0; channel < signal.getNumChannels(); ++channel)
        rest.copyFrom (channel, 0, signal, channel, 2048, 2048);

    const auto secondHalf = released.processInBlocks (rest, { 512 });
    const auto reference = running.processInBlocks (signal, { 512 });

    for (int i = 0; i < 2048; ++i)
    {
        ASSERT_EQ (firstHalf.getSample (0, i), reference.getSample (0, i)) << i;
        ASSERT_EQ (secondHalf.getSample (0, i), reference.getSample (0, 2048 + i)) << i;
    }
}

//==============================================================================
// Faults a host can provoke.

TEST (SignalPathFaults, AHostBlockLongerThanPreparedIsProcessedInPreparedSizeChunks)
{
    const struct
    {
        const char* name;
        bool oversampling, sidechain, fourTimes;
    } cases[] = {
        { "base rate", false, false, false },
        { "oversampled 2x", true, false, false },
        { "oversampled 2x with the side-chain", true, true, false },
        { "oversampled 4x", true, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness longBlocks, preparedBlocks;

        for (auto* h : { &longBlocks, &preparedBlocks })
        {
            useFixedCurve (*h);
            h->set ("mix", 0.7f);

            // The factor is chosen before the oversampling switch is set. The 2x cases give
            // chooseFactor a value that clears both switches.
            chooseFactor (*h, c.fourTimes ? 4 : 2);

            h->set ("oversampling", c.oversampling ? 1.0f : 0.0f);
            h->set ("sidechainEnabled", c.sidechain ? 1.0f : 0.0f);
        }

        const auto signal = longBlocks.makeSignal (3 * 1300, sine (48000.0, 0.9f, 440.0), sine (48000.0, 1.0f, 60.0));
        const auto a = longBlocks.processInBlocks (signal, { 1300 });
        // 1300 = 512 + 512 + 276, so both harnesses see the same samples, cut once at the host
        // size and once at the prepared size.
        const auto b = preparedBlocks.processInBlocks (signal, { 512, 512, 276 });

        expectSameChannels (a, b, 2, c.name);
    }
}

TEST (SignalPathFaults, TheChunksOfALongHostBlockSeeTheSongPositionMoveOn)
{
    // The beat-grid hold decides from the song position of every sample. A host that sent
    // prepared-size blocks would report each block's own start position.
    ProcessorHarness longBlocks (48000.0, 512), preparedBlocks (48000.0, 512);

    for (auto* h : { &longBlocks, &preparedBlocks })
    {
        useFixedCurve (*h);
        h->set ("holdReleaseSync", 1.0f);
        h->set ("syncChoices", 0.0f); // "0.5": a period of 0.25 quarter note, 3000 samples
    }

    const auto signal = longBlocks.makeSignal (8 * 1300, sine (48000.0, 0.9f, 200.0));
    juce::AudioBuffer<float> a (signal), b (signal);
    // At 120 bpm and 48 kHz, one quarter note is 24000 samples, so each sample advances the
    // position by 1/24000 of a quarter note.
    constexpr double quarterNotesPerSample = 120.0 / 60.0 / 48000.0;

    for (int start = 0; start < signal.getNumSamples(); start += 1300)
    {
        // This JUCE constructor refers to a's channel data from start onward without copying it,
        // so processing writes the result straight into a.
        juce::AudioBuffer<float> longBlock (a.getArrayOfWritePointers(), a.getNumChannels(), start, 1300);
        // The long block reports only its own start position. The compressor has to advance the
        // position by itself for each prepared-size chunk inside the block.
        longBlocks.playHead.set (120.0, 1.0 + start * quarterNotesPerSample);
        longBlocks.process (longBlock);

        for (const auto& [offset, length] : { std::pair (0, 512), std::pair (512, 512), std::pair (1024, 276) })
        {
            juce::AudioBuffer<float> preparedBlock (b.getArrayOfWritePointers(), b.getNumChannels(), start + offset, length);
            preparedBlocks.playHead.set (120.0, 1.0 + (start + offset) * quarterNotesPerSample);
            preparedBlocks.process (preparedBlock);
        }

        // After each host block, both must have seen the same last song position, to within 1e-9
        // quarter notes, and must have chosen the same release time.
        ASSERT_NEAR (longBlocks.processor.compressor.tempoGrid.lastPpqPosition,
                     preparedBlocks.processor.compressor.tempoGrid.lastPpqPosition, 1.0e-9) << "block at " << start;

        EXPECT_EQ (longBlocks.processor.compressor.reductionStage.releaseSeconds,
                   preparedBlocks.processor.compressor.reductionStage.releaseSeconds) << "block at " << start;
    }

    expectSameChannels (a, b, 2, "beat-grid hold");
}

TEST (SignalPathFaults, ABlockWithNonFiniteSamplesDoesNotPoisonTheAudioThatFollows)
{
    const struct
    {
        const char* name;
        float bad;
        bool wholeBlock;
    } badBlocks[] = {
        { "NaN block", notANumber, true },
        { "one NaN sample", notANumber, false },
        { "+inf block", infinity, true },
        { "one -inf sample", -infinity, false },
    };

    for (const bool oversampling : { false, true })
    {
        for (const auto& bad : badBlocks)
        {
            SCOPED_TRACE (std::string (bad.name) + (oversampling ? ", oversampled" : ", base rate"));
            ProcessorHarness h, reference;

            for (auto* harness : { &h, &reference })
            {
                useFixedCurve (*harness);
                harness->set ("oversampling", oversampling ? 1.0f : 0.0f);
                harness->set ("mix", 0.5f);
            }

            auto signal = h.makeSignal (48000, sine (48000.0, 0.9f, 440.0));
            auto clean = signal;

            for (int channel = 0; channel < 2; ++channel)
            {
                // The bad stretch starts at sample 4096, the start of the ninth 512 block. It is
                // the whole block (4096 to 4607) or just sample 4096. The clean reference has
                // zeros in its place.
                for (int i = 4096; i < (bad.wholeBlock ? 4096 + 512 : 4097); ++i)
                {
                    signal.setSample (channel, i, bad.bad);
                    clean.setSample (channel, i, 0.0f);
                }
            }

            const auto a = h.processInBlocks (signal, { 512 });
            const auto b = reference.processInBlocks (clean, { 512 });

            // Normal audio again: finite everywhere after the bad block, and, once the
            // release has run its course, the same as if the bad samples had been silence.
            for (int channel = 0; channel < 2; ++channel)
            {
                // The check starts at sample 4608, the first sample after the bad block, whichever
                // length the bad stretch had.
                for (int i = 4096 + 512; i < 48000; ++i)
                    ASSERT_TRUE (std::isfinite (a.getSample (channel, i))) << "channel " << channel << ", sample " << i;

                // From 36000 (0.75 s) to the end, within 1e-4. By then the release following the
                // bad samples, and the fault's effect on it, must have faded.
                for (int i = 36000; i < 48000; ++i)
                    ASSERT_NEAR (a.getSample (channel, i), b.getSample (channel, i), 1.0e-4f) << "channel " << channel << ", sample " << i;
            }

            // The compressor's smoothed reduction must also be finite, or later blocks would
            // inherit the fault.
            EXPECT_TRUE (std::isfinite (h.processor.compressor.reductionStage.smoothedReductionDb));
        }
    }
}

TEST (SignalPathFaults, TheSidechainSwitchIsReadOncePerBlock)
{
    // The play head is asked for its position during the per-block update, between the
    // side-chain copy and the compressor's choice of detector. Flipping the switch there
    // must not change the detector of the block already under way.
    const struct
    {
        const char* name;
        bool onAtBlockStart;
        std::function<float (int, int)> main, sidechain;
    } cases[] = {
        { "switched on mid-block", false, constant (0.9f), constant (0.0f) },
        { "switched off mid-block", true, constant (0.01f), constant (0.9f) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness h;
        useFixedCurve (h);
        // Syncing the release to the tempo makes the per-block update ask the play head for its
        // position, which gives the callback below its chance to flip the switch.
        h.set ("syncReleaseToBpm", 1.0f);
        h.playHead.set (120.0, 0.0);

        for (int block = 0; block < 4; ++block)
        {
            // The switch is reset at the start of every block, because the previous block's
            // callback left it flipped.
            h.set ("sidechainEnabled", c.onAtBlockStart ? 1.0f : 0.0f);
            h.playHead.onGetPosition = [&] { h.set ("sidechainEnabled", c.onAtBlockStart ? 0.0f : 1.0f); };

            // In both cases only the switch as it stood at the start of the block gives a loud
            // key. When switched on mid-block, the side-chain is silent and the main input is
            // loud. When switched off mid-block, the main input is quiet and the side-chain is
            // loud.
            const auto output = h.process (block == 0 ? 512 : 128, c.main, c.sidechain);

            // Both cases key from a loud signal as the switch stood at the start of the block.
            EXPECT_LT (std::abs (output.getSample (0, 127)), 0.5f * std::abs (c.main (0, 127))) << "block " << block;
        }

        // The compressor's own flag keeps the value read at the start of the block, even though
        // the parameter now stands flipped.
        EXPECT_EQ (h.processor.compressor.useSidechain, c.onAtBlockStart);
    }
}

TEST (SignalPathFaults, AMaximumBlockSizeOfZeroProcessesNothingAndRecovers)
{
    ProcessorHarness h;
    useFixedCurve (h);
    h.set ("autoAttack", 1.0f);
    h.set ("autoRelease", 1.0f);
    // Preparing for a maximum of 0 samples, with the automatic times on, puts zero-length buffers
    // and any division by the block size to the test.
    h.processor.prepareToPlay (48000.0, 0);

    for (const int length : { 0, 64 })
    {
        const auto input = h.makeSignal (length, constant (0.9f));
        auto output = input;
        h.process (output);
        EXPECT_TRUE (allFinite (output, 2));
    }

    const auto& crest = h.processor.compressor.crestFactorDetector;
    EXPECT_TRUE (std::isfinite (crest.smoothedAttackSeconds));
    EXPECT_TRUE (std::isfinite (crest.smoothedReleaseSeconds));

    // A later prepare with a real block size brings the compressor back.
    h.processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> output;

    for (int block = 0; block < 8; ++block)
        output = h.process (512, constant (0.9f));

    EXPECT_TRUE (allFinite (output, 2));
    // An input of 0.9 is about 19 dB over -20 dB, so ratio 4 must bring the last sample well below
    // 0.5.
    EXPECT_LT (output.getSample (0, 511), 0.5f);
}

TEST (SignalPathFaults, AfterAPauseTheOversampledPathStartsFromSilence)
{
    // A loud sine through the oversampled path, then a second in which something else runs,
    // ending in silence (the transport stopped), then the oversampled path again on silence:
    // the output is silent, with nothing of what the filters held before the pause.
    const struct
    {
        const char* name;
        std::function<void (ProcessorHarness&, bool pausing, int factor)> pause;
        bool hostBypass;
    } pauses[] = {
        { "\"bypass\"", [] (ProcessorHarness& h, bool pausing, int) { h.set ("bypass", pausing ? 1.0f : 0.0f); }, false },
        { "the host's bypass", [] (ProcessorHarness&, bool, int) {}, true },
        { "oversampling off", [] (ProcessorHarness& h, bool pausing, int) { h.set ("oversampling", pausing ? 0.0f : 1.0f); }, false },
        { "the side-chain path", [] (ProcessorHarness& h, bool pausing, int) { h.set ("sidechainEnabled", pausing ? 1.0f : 0.0f); }, false },
        { "the simple face at the base rate", [] (ProcessorHarness& h, bool pausing, int) { h.set ("simpleInterface", pausing ? 1.0f : 0.0f); }, false },
        { "another factor", [] (ProcessorHarness& h, bool pausing, int factor) { chooseFactor (h, pausing ? 12 - factor : factor); }, false },
    };

    for (const int factor : { 4, 8 })
    {
        for (const float mix : { 1.0f, 0.5f })
        {
            for (const auto& p : pauses)
            {
                SCOPED_TRACE (juce::String (factor) + "x, mix " + juce::String (mix) + ", " + p.name);
                ProcessorHarness h;
                useFixedCurve (h);
                h.set ("oversampling", 1.0f);
                h.set ("mix", mix);
                chooseFactor (h, factor);

                for (int block = 0; block < 20; ++block)
                    h.process (512, sine (48000.0, 0.9f, 1000.0, block * 512), sine (48000.0, 0.9f, 50.0));

                ASSERT_EQ (h.processor.compressor.getOversamplerFactor(), factor);
                p.pause (h, true, factor);
                juce::MidiBuffer midi;

                // Ninety loud blocks are followed by four silent blocks while paused, like a
                // transport that has stopped.
                for (int block = 0; block < 94; ++block)
                {
                    const auto main = block < 90 ? sine (48000.0, 0.9f, 1000.0, block * 512) : constant (0.0f);
                    auto audio = h.makeSignal (512, main, sine (48000.0, 0.9f, 50.0));

                    // The host's bypass goes through processBlockBypassed and never reaches the
                    // normal processing call.
                    if (p.hostBypass)
                        h.processor.processBlockBypassed (audio, midi);
                    else
                        h.process (audio);
                }

                p.pause (h, false, factor);

                for (int block = 0; block < 3; ++block)
                {
                    const auto output = h.process (512, constant (0.0f));
                    ASSERT_EQ (h.processor.compressor.getOversamplerFactor(), factor);

                    // Exactly zero: any sample that the oversampling filters held from before the
                    // pause would show up in the output.
                    for (int channel = 0; channel < 2; ++channel)
                        EXPECT_EQ (peakOf (output, channel), 0.0f) << "block " << block << ", channel " << channel;
                }
            }
        }
    }
}

TEST (SignalPathFaults, AnEmptyBlockDoesNothingAtAll)
{
    // Hosts send blocks of 0 samples (JUCE's VST3 wrapper passes them on): one before every
    // block changes neither the sound, nor the automatic times, nor what the meters see.
    for (const bool oversampling : { false, true })
    {
        SCOPED_TRACE (oversampling ? "oversampled" : "base rate");
        ProcessorHarness plain, withEmptyBlocks;

        for (auto* h : { &plain, &withEmptyBlocks })
        {
            useFixedCurve (*h);
            h->set ("oversampling", oversampling ? 1.0f : 0.0f);
            h->set ("autoAttack", 1.0f);
            h->set ("autoRelease", 1.0f);
            h->set ("mix", 0.7f);
        }

        MeterFeed::Reader meters (withEmptyBlocks.processor.meterFeed);

        for (int block = 0; block < 40; ++block)
        {
            // The level cycles through 0.3, 0.6 and 0.9 of full scale from block to block, so the
            // automatic times and the meters keep changing.
            const auto signal = square (0.9f * (float) (1 + block % 3) / 3.0f, 300, block * 256);
            const auto a = plain.process (256, signal);

            BlockLevels levels;
            // This read drains the entry that withEmptyBlocks posted for its previous block. The
            // check after the empty block then sees only what the empty block posted.
            meters.read (levels);

            const auto deepest = withEmptyBlocks.processor.compressor.reductionStage.deepestReductionDb.load();
            withEmptyBlocks.process (0, signal);
            EXPECT_EQ (withEmptyBlocks.processor.compressor.reductionStage.deepestReductionDb.load(), deepest) << "block " << block;
            EXPECT_FALSE (meters.read (levels)) << "block " << block;

            const auto b = withEmptyBlocks.process (256, signal);
            expectSameChannels (b, a, 2, "with an empty block before");
        }

        // The automatic release time must end equal. Empty blocks must not feed the crest-factor
        // analysis.
        EXPECT_EQ (withEmptyBlocks.processor.compressor.crestFactorDetector.smoothedReleaseSeconds,
                   plain.processor.compressor.crestFactorDetector.smoothedReleaseSeconds);
    }
}

TEST (SignalPathFaults, TheSoundDoesNotDependOnThePreparedMaximum)
{
    // The same audio in the same host blocks, prepared for 512, 4096 or 8192 samples: the
    // automatic attack and release see the same signal, and the output is the same.
    for (const bool oversampling : { false, true })
    {
        SCOPED_TRACE (oversampling ? "oversampled" : "base rate");
        ProcessorHarness small (48000.0, 512), large (48000.0, 4096), larger (48000.0, 8192);

        for (auto* h : { &small, &large, &larger })
        {
            useFixedCurve (*h);
            h->set ("threshold", -30.0f);
            h->set ("oversampling", oversampling ? 1.0f : 0.0f);
            h->set ("autoAttack", 1.0f);
            h->set ("autoRelease", 1.0f);
        }

        const auto loudAndQuiet = [] (int channel, int i)
        {
            // The level switches every 4800 samples (100 ms) between 0.9 and 0.05. Within each
            // 1000 samples, the first 300 are at full level and the rest at 0.3, so the crest
            // factor changes too.
            const float level = (i / 4800) % 2 == 0 ? 0.9f : 0.05f;
            return level * (float) std::sin (0.05 * i + channel) * (i % 1000 < 300 ? 1.0f : 0.3f);
        };

        const auto signal = small.makeSignal (96000, loudAndQuiet);
        // The same host block sizes in all three, none above 512. Only the prepared maximum
        // differs.
        const auto a = small.processInBlocks (signal, { 256, 256, 100, 512, 37 });
        const auto b = large.processInBlocks (signal, { 256, 256, 100, 512, 37 });
        const auto c = larger.processInBlocks (signal, { 256, 256, 100, 512, 37 });

        expectSameChannels (b, a, 2, "prepared for 4096");
        expectSameChannels (c, a, 2, "prepared for 8192");
    }
}

//==============================================================================
TEST (SignalPath, ANewPrepareStartsAfreshLikeANewProcessor)
{
    // Whatever ran before, a processor prepared again sounds bit for bit like one just made:
    // smoothing, analyses, holds, filters, ramps and the clock all start again.
    const std::vector<std::pair<const char*, std::vector<std::pair<const char*, float>>>> settings = {
        { "automatic everything at 4x", { { "autoThreshold", 1.0f }, { "autoKnee", 1.0f }, { "autoAttack", 1.0f }, { "autoRelease", 1.0f },
                                          { "makeup", 1.0f }, { "oversampling", 1.0f }, { "mix", 0.7f } } },
        { "release hold", { { "threshold", -30.0f }, { "releaseHold", 150.0f } } },
        { "side-chain", { { "threshold", -30.0f }, { "sidechainEnabled", 1.0f } } },
        { "simple, Automatic preset at 8x", { { "simpleInterface", 1.0f }, { "presetChoicesSmallUI", 4.0f }, { "oversampleSmallUI", 1.0f },
                                              { "os4XSmallUI", 0.0f }, { "os8XSmallUI", 1.0f } } },
    };

    for (const auto& [name, parameters] : settings)
    {
        SCOPED_TRACE (name);
        // The fresh harness is made at 256, the size that used is prepared with again below. Both
        // then process from the same prepared state.
        ProcessorHarness used (48000.0, 512), fresh (48000.0, 256);

        for (auto* h : { &used, &fresh })
        {
            // The advanced face is selected first, and the simple case then turns the simple face
            // back on through its own parameters.
            h->useAdvancedInterface();

            for (const auto& [id, value] : parameters)
                h->set (id, value);
        }

        for (int block = 0; block < 30; ++block)
            used.process (512, sine (48000.0, 0.9f, 440.0, block * 512), constant (0.5f));

        // Preparing again after 30 blocks of use must clear the smoothed reduction, the
        // crest-factor state and seeding, the level smoother, and the detector, side-chain and
        // oversampled-gain buffers. The checks below test each one.
        used.processor.prepareToPlay (48000.0, 256);

        auto& compressor = used.processor.compressor;
        EXPECT_EQ (compressor.reductionStage.smoothedReductionDb, 0.0f);
        EXPECT_EQ (compressor.crestFactorDetector.peakSquaredState, 0.0);
        EXPECT_FALSE (compressor.crestFactorDetector.timesSeeded);
        EXPECT_EQ (compressor.levelSmoother.getCurrentValue(), 0.0f);

        for (const auto* buffer : { &compressor.detectorBuffer, &compressor.sidechainBuffer, &compressor.oversampledGainBuffer })
            for (int channel = 0; channel < 2; ++channel)
                EXPECT_EQ (buffer->getMagnitude (channel, 0, buffer->getNumSamples()), 0.0f);

        const auto signal = used.makeSignal (24000, square (0.8f, 300), sine (48000.0, 0.7f, 90.0));
        const auto a = used.processInBlocks (signal, { 256, 100 });
        const auto b = fresh.processInBlocks (signal, { 256, 100 });
        // After preparing again, used must match fresh bit for bit over 24000 samples cut into
        // blocks of 256 and 100.
        expectSameChannels (a, b, 2, "prepared again");
    }
}

TEST (SignalPath, TheSidechainBufferKeepsItsContentWhileTheSwitchIsOff)
{
    // Switched off, the side-chain keys the path that fades out for a few milliseconds; from
    // then on its buffer is left as it was.
    ProcessorHarness h;
    useFixedCurve (h);
    h.set ("sidechainEnabled", 1.0f);
    h.process (300, constant (0.1f), sine (48000.0, 0.7f, 300.0));

    h.set ("sidechainEnabled", 0.0f);
    const auto fading = h.makeSignal (512, constant (0.2f), sine (48000.0, 0.5f, 200.0));
    auto block = fading;
    h.process (block);
    // One block of 512 is enough for the fade between detection paths to end.
    ASSERT_FALSE (h.processor.compressor.isFadingBetweenPaths());

    // This block's loud side-chain must not be copied, because the switch is now off.
    h.process (512, constant (0.2f), constant (0.9f));

    // What the last piece of the fading block left (the block was cut where the compressor's
    // clock began a cell).
    const auto& sidechainBuffer = h.processor.compressor.sidechainBuffer;
    const auto kept = sidechainBuffer.getNumSamples();
    ASSERT_GT (kept, 0);
    ASSERT_LE (kept, 512);

    for (int i = 0; i < kept; ++i)
        ASSERT_EQ (sidechainBuffer.getSample (1, i), fading.getSample (3, 512 - kept + i)) << i;
}
