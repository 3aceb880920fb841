// The signal path against the scalar reference kept in tests/reference: two processors with the
// same layout, settings and parameter changes, one processing through processBlock and one
// through ReferenceSignalPath::BlockProcessing, must give the same bits in every output sample
// and keep the same gain-computer and crest-factor state, at every factor, in both interfaces,
// for long signals in blocks of changing sizes, with the plug-in's and the host's bypass, and
// with the instruction set of the vector kernels changing from block to block through every set
// this CPU offers.

#include "ExactBits.h"
#include "ProcessorHarness.h"

#include "engine/dsp/InstructionSets.h"
#include "reference/ReferenceSignalPath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace
{
/** Noise bursts over a slow swell, different on each channel, with silent stretches: every
    part of the curve, attack and release, and digital silence. The side-chain is louder. */
float testSignal (int channel, int sample, bool sidechain)
{
    // The noise key sample * 2 + channel gives channel 0 the even keys and channel 1 the odd ones,
    // so those two channels never share a noise key at the same position, and the key depends only
    // on sample and channel, never on how the signal is cut into blocks.
    const auto hash = hashedNoise;
    // Samples fall into sections of 3000 that cycle through eight: sample 16500 is in section 5
    // (16500 / 3000 = 5), a silent one, and sample 40500 gives 13 % 8 = 5 again.
    const int section = (sample / 3000) % 8;

    // Exact zeros for 3000 of every 24000 samples, so both paths meet digital silence right after
    // loud material.
    if (section == 5)
        return 0.0f;

    // The swell runs between 0.05 and 0.95, more slowly on channel 0 than on the others, so the
    // channels drift apart over the signal.
    const float swell = 0.5f + 0.45f * std::sin ((float) sample * (channel == 0 ? 0.0003f : 0.00041f));
    // The burst restarts at 1 every 1100 samples and decays with a time constant of 300 samples on
    // channel 0 and 120 on the others: at sample % 1100 == 300, channel 0 is at exp(-1), about
    // 0.37, and channel 1 at exp(-2.5), about 0.08.
    const float burst = std::exp (-(float) (sample % 1100) / (channel == 0 ? 300.0f : 120.0f));
    // The side-chain stays at a constant 1.5, while the main input drops to 0.02 (about -34 dB)
    // throughout section 2, giving a quiet stretch between loud ones.
    const float level = sidechain ? 1.5f : (section == 2 ? 0.02f : 1.0f);
    // A steady sine of 0.07 radians per sample (about 535 Hz at 48 kHz) makes up 30 % of the sum,
    // and the noise, shaped by the burst, makes up the rest.
    return level * swell * (0.3f * std::sin ((float) sample * 0.07f) + 0.7f * burst * hash ((std::uint32_t) (sample * 2 + channel)));
}

// One row of the table. Rows fill the fields by position, so a row that needs automation or
// seconds must also spell out every field before it, as the longer rows below do.
struct Settings
{
    const char* name;
    // Set on both sides once, in this order, before the first block.
    std::vector<std::pair<const char*, float>> parameters;
    // Compared with the processor's chosen factor before any block, and only when it is above 1.
    int factor = 1; // the factor the settings choose, when they oversample
    // Taken in turn, one per block, starting again after the last. The final block is cut to the
    // samples left, and a size of 0 gives an empty block that is still processed on both sides.
    std::vector<int> blockSizes { 512 };
    // Builds both processors with a mono layout instead of stereo.
    bool mono = false;
    // Puts a NaN and an infinity into blocks 7, 47, 87 and so on.
    bool nonFiniteBurst = false;
    // The plug-in's bypass flips at blocks 3, 15, 27 and so on, and blocks 9, 26, 43 and so on go
    // through processBlockBypassed on both sides.
    bool toggleBypass = false; // the plug-in's "bypass" on and off, and the host's bypass

    /** Parameters moved between blocks, as a host automates them: every fifth block, each
        takes the next value of its cycle. */
    std::vector<std::pair<const char*, std::vector<float>>> automation {};
    // Length of the signal at 48 kHz: 3.0 gives 144000 samples and 0.5 gives 24000.
    double seconds = 3.0;
};

// Fields a row leaves out keep their defaults: the first row runs stereo, at factor 1, in blocks
// of 512, for three seconds, with no automation.
const Settings settingsTable[] = {
    { "advanced, base rate", { { "simpleInterface", 0.0f }, { "threshold", -30.0f }, { "knee", 6.0f }, { "ratio", 4.0f } } },
    { "advanced, automatic everything, changing blocks",
      { { "simpleInterface", 0.0f }, { "autoThreshold", 1.0f }, { "autoKnee", 1.0f }, { "autoAttack", 1.0f }, { "autoRelease", 1.0f }, { "makeup", 1.0f } },
      1,
      { 100, 512, 37, 1, 256 } },
    { "advanced, floor -6 dB, mix 0.6, output +4 dB",
      { { "simpleInterface", 0.0f }, { "threshold", -40.0f }, { "limitGr", -6.0f }, { "mix", 0.6f }, { "output", 4.0f } } },
    { "advanced, release hold on the beat grid",
      { { "simpleInterface", 0.0f }, { "threshold", -30.0f }, { "holdReleaseSync", 1.0f }, { "releaseHold", 200.0f } } },
    { "advanced, side-chain keyed", { { "simpleInterface", 0.0f }, { "threshold", -20.0f }, { "sidechainEnabled", 1.0f } } },
    { "advanced, host blocks longer than prepared", { { "simpleInterface", 0.0f }, { "threshold", -25.0f } }, 1, { 1500, 512, 2000 } },
    { "simple, defaults", {} },
    { "simple, Automatic preset, changing blocks", { { "presetChoicesSmallUI", 4.0f } }, 1, { 256, 64, 300 } },
    { "simple, Mastering preset, output +6 dB", { { "presetChoicesSmallUI", 5.0f }, { "outputSmallUI", 6.0f }, { "makeupSmallUI", 0.0f } } },
    { "advanced, 2x", { { "simpleInterface", 0.0f }, { "threshold", -30.0f }, { "oversampling", 1.0f }, { "os4X", 0.0f } }, 2 },
    { "advanced, 4x, changing blocks", { { "simpleInterface", 0.0f }, { "threshold", -30.0f }, { "oversampling", 1.0f }, { "os4X", 1.0f } }, 4, { 480, 512, 33 } },
    { "advanced, 8x, mix 0.5",
      { { "simpleInterface", 0.0f }, { "threshold", -30.0f }, { "oversampling", 1.0f }, { "os4X", 0.0f }, { "os8X", 1.0f }, { "mix", 0.5f } },
      8 },
    { "advanced, 8x with the side-chain (runs at the base rate)",
      { { "simpleInterface", 0.0f }, { "threshold", -30.0f }, { "oversampling", 1.0f }, { "os4X", 0.0f }, { "os8X", 1.0f }, { "sidechainEnabled", 1.0f } },
      8 },
    { "simple, 8x", { { "oversampleSmallUI", 1.0f }, { "os4XSmallUI", 0.0f }, { "os8XSmallUI", 1.0f } }, 8 },
    { "simple, 2x", { { "oversampleSmallUI", 1.0f }, { "os4XSmallUI", 0.0f } }, 2 },
    { "mono, base rate", { { "simpleInterface", 0.0f }, { "threshold", -30.0f } }, 1, { 512 }, true },
    { "mono, 2x", { { "simpleInterface", 0.0f }, { "threshold", -30.0f }, { "oversampling", 1.0f }, { "os4X", 0.0f } }, 2, { 512 }, true },
    { "advanced, NaN and infinity in the input", { { "simpleInterface", 0.0f }, { "threshold", -30.0f } }, 1, { 512 }, false, true },
    { "advanced, 2x, NaN and infinity in the input", { { "simpleInterface", 0.0f }, { "oversampling", 1.0f }, { "os4X", 0.0f } }, 2, { 512 }, false, true },
    { "advanced, 8x, bypassed now and then", { { "simpleInterface", 0.0f }, { "oversampling", 1.0f }, { "os4X", 0.0f }, { "os8X", 1.0f } }, 8, { 512, 100 }, false, false, true },
    { "simple, base rate, bypassed now and then", {}, 1, { 300 }, false, false, true },
    { "advanced, blocks of 1, 3, 64, 511 and 512", { { "simpleInterface", 0.0f }, { "threshold", -35.0f }, { "mix", 0.7f } }, 1, { 1, 3, 64, 511, 512, 1 } },
    { "advanced, 2x, blocks of 1 and odd blocks", { { "simpleInterface", 0.0f }, { "threshold", -35.0f }, { "oversampling", 1.0f }, { "os4X", 0.0f } }, 2, { 1, 7, 1, 129 },
      false, false, false, {}, 0.5 },
    { "advanced, settings automated between blocks",
      { { "simpleInterface", 0.0f } },
      1,
      { 512, 100, 64 },
      false, false, false,
      { { "threshold", { -30.0f, -12.0f, -45.0f } },
        { "ratio", { 4.0f, 1.0f, 20.0f, 2.5f } },
        { "knee", { 6.0f, 1.0f, 40.0f } },
        { "attack", { 1.0f, 0.1f, 30.0f } },
        { "release", { 100.0f, 10.0f, 900.0f, 300.0f } },
        { "mix", { 1.0f, 0.5f, 1.0f, 0.0f, 0.8f } },
        { "output", { 0.0f, 6.0f, 0.0f, 18.0f } },
        { "makeup", { 1.0f, 0.0f } },
        { "limitGr", { -60.0f, -6.0f, -20.0f } },
        { "autoAttack", { 0.0f, 1.0f, 0.0f } },
        { "autoRelease", { 1.0f, 0.0f } },
        { "autoKnee", { 0.0f, 0.0f, 1.0f } },
        { "autoThreshold", { 0.0f, 1.0f, 0.0f, 0.0f, 0.0f } } } },
    { "advanced, oversampling, side-chain and interface switched between blocks",
      { { "simpleInterface", 0.0f }, { "threshold", -30.0f }, { "os4X", 0.0f }, { "os8X", 1.0f } },
      8,
      { 512, 256 },
      false, false, false,
      { { "oversampling", { 1.0f, 0.0f, 1.0f, 1.0f } },
        { "sidechainEnabled", { 0.0f, 0.0f, 1.0f } },
        { "mix", { 1.0f, 0.6f, 1.0f } },
        { "simpleInterface", { 0.0f, 0.0f, 0.0f, 1.0f, 0.0f } },
        { "oversampleSmallUI", { 1.0f, 0.0f } } } },
    { "advanced, tempo-synced and typed-tempo release",
      { { "simpleInterface", 0.0f }, { "threshold", -30.0f }, { "bpm", 95.0f } },
      4,
      { 480 },
      false, false, false,
      { { "syncReleaseToBpm", { 1.0f, 1.0f, 0.0f, 0.0f } },
        { "setManualBPM", { 0.0f, 1.0f, 1.0f, 0.0f } },
        { "syncChoices", { 0.0f, 3.0f, 5.0f } },
        { "oversampling", { 1.0f, 1.0f, 0.0f } },
        { "shiftSyncHoldPosition", { 0.0f, 1.0f } },
        { "holdReleaseSync", { 0.0f, 0.0f, 0.0f, 1.0f } } } },
    { "simple, presets and make-up switched between blocks",
      {},
      1,
      { 512, 333 },
      false, false, false,
      { { "presetChoicesSmallUI", { 0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f } },
        { "makeupSmallUI", { 1.0f, 0.0f } },
        { "outputSmallUI", { 0.0f, 3.0f } },
        { "thresholdSmallUI", { -15.0f, -30.0f, -8.0f } },
        { "oversampleSmallUI", { 0.0f, 0.0f, 1.0f } } } },
    // With the automatic make-up on, each setting it depends on moved on its own, the others
    // staying, so that an estimate kept from an earlier block cannot pass unnoticed (an attack
    // above its minimum, where the release no longer counts).
    { "advanced, make-up on, release alone automated", { { "simpleInterface", 0.0f }, { "makeup", 1.0f }, { "attack", 10.0f }, { "threshold", -30.0f } }, 1, { 512 },
      false, false, false, { { "release", { 100.0f, 10.0f, 900.0f } } }, 1.0 },
    { "advanced, make-up on, attack alone automated", { { "simpleInterface", 0.0f }, { "makeup", 1.0f }, { "threshold", -30.0f } }, 1, { 512 },
      false, false, false, { { "attack", { 1.0f, 0.1f, 30.0f } } }, 1.0 },
    { "advanced, make-up on, ratio alone automated", { { "simpleInterface", 0.0f }, { "makeup", 1.0f }, { "attack", 10.0f }, { "threshold", -30.0f } }, 1, { 512 },
      false, false, false, { { "ratio", { 4.0f, 1.0f, 20.0f } } }, 1.0 },
    { "advanced, make-up on, threshold alone automated", { { "simpleInterface", 0.0f }, { "makeup", 1.0f }, { "attack", 10.0f } }, 1, { 512 },
      false, false, false, { { "threshold", { -30.0f, -12.0f, -45.0f } } }, 1.0 },
    { "advanced, make-up on, knee alone automated", { { "simpleInterface", 0.0f }, { "makeup", 1.0f }, { "attack", 10.0f }, { "threshold", -30.0f } }, 1, { 512 },
      false, false, false, { { "knee", { 6.0f, 1.0f, 40.0f } } }, 1.0 },
    { "advanced, make-up on, mix alone automated", { { "simpleInterface", 0.0f }, { "makeup", 1.0f }, { "attack", 10.0f }, { "threshold", -30.0f } }, 1, { 512 },
      false, false, false, { { "mix", { 1.0f, 0.4f, 0.9f } } }, 1.0 },
    { "advanced, make-up on, floor alone automated", { { "simpleInterface", 0.0f }, { "makeup", 1.0f }, { "attack", 10.0f }, { "threshold", -40.0f } }, 1, { 512 },
      false, false, false, { { "limitGr", { -60.0f, -3.0f, -10.0f } } }, 1.0 },
    { "mono, 4x, mix 0.5", { { "simpleInterface", 0.0f }, { "threshold", -30.0f }, { "oversampling", 1.0f }, { "mix", 0.5f } }, 4, { 512, 17 }, true },
    // Every way the oversampled path pauses and resumes, with the mix ramping at its rate, and
    // empty blocks in between.
    { "advanced, factor, mix and bypass switched between blocks, empty blocks",
      { { "simpleInterface", 0.0f }, { "threshold", -30.0f }, { "oversampling", 1.0f }, { "mix", 0.5f } },
      4,
      { 512, 0, 300, 0, 64 },
      false, false, true,
      { { "os4X", { 1.0f, 0.0f, 0.0f, 1.0f } },
        { "os8X", { 0.0f, 1.0f, 0.0f, 0.0f, 1.0f } },
        { "mix", { 0.5f, 1.0f, 0.3f } },
        { "autoRelease", { 0.0f, 1.0f } } } },
    { "simple, 4x, Automatic preset, short blocks and empty ones", { { "oversampleSmallUI", 1.0f }, { "presetChoicesSmallUI", 4.0f } }, 4, { 128, 0, 200, 512 } },
};

/** A processor as a host sets it up, for the given settings, at the factor they ask for. */
struct Side
{
    // Each side gets its own harness at 48 kHz with 512-sample blocks, mono or stereo as the row
    // asks, and the same play head and parameter values, so the two processors differ only in the
    // path that runs them.
    explicit Side (const Settings& s)
        : harness (48000.0, 512, s.mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo())
    {
        harness.playHead.set (120.0, 0.0);

        // Applied in table order, so if a row named an id twice, the later value would stand.
        for (const auto& [id, value] : s.parameters)
            harness.set (id, value);

        // The host learns the latency of the path the settings choose.
        harness.processor.timerCallback();
    }

    // On the reference side, the harness still carries the processor, its parameters, block size
    // and rate, which are handed to the block processing below.
    ProcessorHarness harness;
    // Drives the reference side's processor one block at a time; the side named ours never calls
    // it.
    ReferenceSignalPath::BlockProcessing reference;
};

// Compares the gain computer's smoothed and deepest reduction by bit pattern, so a differing sign
// of zero or NaN payload counts as a mismatch. It compares the crest-factor detector's smoothed
// attack and release with ==, where +0 and -0 agree.
void expectSameState (OrvCompressorAudioProcessor& actual, OrvCompressorAudioProcessor& expected, int block)
{
    const auto& a = actual.compressor;
    const auto& e = expected.compressor;

    EXPECT_EQ (bitsOf (a.reductionStage.smoothedReductionDb), bitsOf (e.reductionStage.smoothedReductionDb)) << "block " << block;
    // deepestReductionDb is atomic, so both sides are read through load().
    EXPECT_EQ (bitsOf (a.reductionStage.deepestReductionDb.load()), bitsOf (e.reductionStage.deepestReductionDb.load())) << "block " << block;
    EXPECT_EQ (a.crestFactorDetector.smoothedAttackSeconds, e.crestFactorDetector.smoothedAttackSeconds) << "block " << block;
    EXPECT_EQ (a.crestFactorDetector.smoothedReleaseSeconds, e.crestFactorDetector.smoothedReleaseSeconds) << "block " << block;
}
} // namespace

TEST (ReferenceSignalPath, ProcessBlockGivesTheReferencesBitsAtEveryFactorAndSetting)
{
    // Block n runs under sets[n % count], so every set this CPU offers takes its turn, and
    // whenever there is more than one, the set changes from each block to the next.
    const auto sets = setsOfThisCpu();
    // Lives until the test returns, across every putInForce call below.
    const ScopedSetInForce restore;

    for (const auto& settings : settingsTable)
    {
        SCOPED_TRACE (settings.name);
        // Truncated toward zero to whole samples.
        const int totalSamples = (int) (48000.0 * settings.seconds);

        // Two processors built the same way: ours goes through the harness's processBlock path and
        // reference through ReferenceSignalPath, each on its own copy of the same input.
        Side ours (settings), reference (settings);

        if (settings.factor > 1)
        {
            // Without this check, a row meant to oversample could run at the base rate and only
            // compare base rate with base rate.
            ASSERT_EQ (ours.harness.processor.compressor.chosenOversamplerFactor(), settings.factor);
        }

        // Both sides ran the timer callback in their constructor, so the latency each reports must
        // already agree before any audio.
        ASSERT_EQ (ours.harness.processor.getLatencySamples(), reference.harness.processor.getLatencySamples());

        auto& h = ours.harness;
        const int mainChannels = h.numMainChannels();
        // Index into blockSizes of the next block's size.
        size_t nextSize = 0;
        int block = 0;

        // start moves only by each block's length, so an empty block leaves it in place; the loop
        // still ends because every row also lists non-zero sizes.
        for (int start = 0; start < totalSamples; ++block)
        {
            // The last block is cut to what is left: 144000 samples in blocks of 512 make 281 full
            // blocks (143872 samples), then one block of 128.
            const int length = juce::jmin (settings.blockSizes[nextSize], totalSamples - start);
            nextSize = (nextSize + 1) % settings.blockSizes.size();

            // Each lambda adds start to the index, so the signal continues across blocks whatever
            // their sizes, and the side-chain is filled with the louder variant.
            auto input = h.makeSignal (
                length,
                [start] (int channel, int i) { return testSignal (channel, start + i, false); },
                [start] (int channel, int i) { return testSignal (channel, start + i, true); });

            // Block 7 and every 40th block after it. For a 512-sample block, this puts a NaN at
            // sample 256 of the first channel and infinity at sample 170 of the last main channel.
            if (settings.nonFiniteBurst && block % 40 == 7)
            {
                input.setSample (0, length / 2, std::numeric_limits<float>::quiet_NaN());
                input.setSample (mainChannels - 1, length / 3, std::numeric_limits<float>::infinity());
            }

            // Automation lands before blocks 4, 9, 14 and so on, on both sides alike, at index
            // (block / 5) % cycle length: a three-value cycle gives indices 0, 1 and 2 at blocks
            // 4, 9 and 14, and starts again at block 19.
            if (block % 5 == 4)
                for (const auto& [id, cycle] : settings.automation)
                    for (auto* side : { &ours, &reference })
                        side->harness.set (id, cycle[(size_t) (block / 5) % cycle.size()]);

            // Now and then the plug-in's "bypass" for a few blocks, and the host's bypass.
            if (settings.toggleBypass && block % 12 == 3)
                for (auto* side : { &ours, &reference })
                    side->harness.set ("bypass", side->harness.get ("bypass") > 0.5f ? 0.0f : 1.0f);

            // Blocks 9, 26, 43 and so on go through processBlockBypassed on both sides instead of
            // the normal path.
            const bool hostBypass = settings.toggleBypass && block % 17 == 9;
            // Kept so a mismatch message can name the set the block ran under.
            const auto set = sets[(size_t) block % sets.size()];
            // Put in force before either side runs, so both process this block under the same set.
            InstructionSets::putInForce (set);
            // The reference side works on its own copy, taken before ours processes input in
            // place.
            auto expected = input;

            if (hostBypass)
            {
                juce::MidiBuffer midi;
                h.processor.processBlockBypassed (input, midi);
                // The reference is handed the processor, and the block size and rate that side's
                // harness prepared.
                reference.reference.processBlockBypassed (reference.harness.processor, expected, reference.harness.blockSize, reference.harness.sampleRate);
            }
            else
            {
                // Ours processes input in place; the comparison below reads its output back from
                // input.
                h.process (input);
                reference.reference.processBlock (reference.harness.processor, expected, reference.harness.blockSize, reference.harness.sampleRate);
            }

            // Every sample of every main channel must match by bit pattern. ASSERT ends the row at
            // the first mismatch, with the block, set, channel and sample in the message.
            for (int channel = 0; channel < mainChannels; ++channel)
                for (int i = 0; i < length; ++i)
                    ASSERT_EQ (bitsOf (input.getSample (channel, i)), bitsOf (expected.getSample (channel, i)))
                        << "block " << block << " (" << InstructionSets::nameOf (set) << "), channel " << channel << ", sample " << i;

            // State is compared after every block, bypassed and empty ones included, so drift
            // inside the gain computer shows up even while the outputs still agree.
            expectSameState (h.processor, reference.harness.processor, block);

            start += length;
        }
    }
}
