// What the audio thread hands the editors: the levels of every block through the meter feed, and
// each editor's meter smoothers.

#include "ProcessorHarness.h"

#include "gui/MeterSmoothers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Each channel's peak is written as a negative sample, so the helper checks magnitudes rather than
// maxima; it lands at a different index per channel (3, 10 and 17 for channels 0 to 2) so the
// channels cannot be mixed up by position.
juce::AudioBuffer<float> blockWithPeaks (std::initializer_list<float> channelPeaks, int numSamples = 100)
{
    juce::AudioBuffer<float> block ((int) channelPeaks.size(), numSamples);
    // A JUCE AudioBuffer's samples are undefined after construction, so the buffer is cleared
    // before the two samples per channel are placed.
    block.clear();
    int channel = 0;

    for (auto peak : channelPeaks)
    {
        block.setSample (channel, (7 * channel + 3) % numSamples, -peak);
        // A smaller positive sample in the middle, a third of the peak, so the measured peak has
        // to beat other non-zero samples and not just silence.
        block.setSample (channel, numSamples / 2, peak / 3.0f);
        ++channel;
    }

    return block;
}

// Every field is derived from one input peak with a different ratio, so a test can tell which
// published block each field of a read came from: 0.8 gives input right 0.4, compressed 0.2 and
// output 0.8 / 3 and 0.16.
BlockLevels levelsOf (float inputPeak, float reductionDb)
{
    BlockLevels levels;
    levels.input = { inputPeak, inputPeak / 2.0f, inputPeak };
    levels.compressed = { inputPeak / 4.0f, inputPeak / 4.0f, inputPeak / 4.0f };
    levels.output = { inputPeak / 3.0f, inputPeak / 5.0f, inputPeak / 3.0f };
    levels.deepestReductionDb = reductionDb;
    return levels;
}
} // namespace

TEST (BlockPeaks, AreEachChannelsLargestMagnitudeAsGetMagnitudeGivesIt)
{
    constexpr auto infinity = std::numeric_limits<float>::infinity();

    const struct
    {
        const char* name;
        juce::AudioBuffer<float> block;
        float left, right, all;
    } cases[] = {
        { "stereo", blockWithPeaks ({ 0.5f, 0.25f }), 0.5f, 0.25f, 0.5f },
        { "right louder", blockWithPeaks ({ 0.1f, 0.75f }), 0.1f, 0.75f, 0.75f },
        { "mono: its channel for both", blockWithPeaks ({ 0.3f }), 0.3f, 0.3f, 0.3f },
        { "a third channel counts only for all", blockWithPeaks ({ 0.1f, 0.2f, 0.9f }), 0.1f, 0.2f, 0.9f },
        { "silence", blockWithPeaks ({ 0.0f, 0.0f }), 0.0f, 0.0f, 0.0f },
        { "long block (lanes and tail)", blockWithPeaks ({ 0.6f, 0.4f }, 1037), 0.6f, 0.4f, 0.6f },
        { "infinity", blockWithPeaks ({ infinity, 0.5f }), infinity, 0.5f, infinity },
        { "no channels", juce::AudioBuffer<float> (0, 64), 0.0f, 0.0f, 0.0f },
    };

    // The cases cover a mono block, whose one channel stands for both sides, a third channel,
    // which only "all" sees, a 1037-sample block, an infinite sample and a buffer with no
    // channels, which gives zeros.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto peaks = measurePeaks (c.block);
        EXPECT_EQ (peaks.left, c.left);
        EXPECT_EQ (peaks.right, c.right);
        EXPECT_EQ (peaks.all, c.all);

        // getMagnitude is compared only when there is at least one channel; the zero-channel case
        // is checked only against the expected zeros.
        if (c.block.getNumChannels() > 0)
        {
            EXPECT_EQ (peaks.all, c.block.getMagnitude (0, c.block.getNumSamples()));
        }
    }
}

TEST (MeterFeed, AReaderTakesTheLoudestAndDeepestOfEveryBlockSinceItsLastRead)
{
    MeterFeed feed;
    MeterFeed::Reader reader (feed);

    // The levels are filled in first so the test can show that a failed read leaves them as they
    // were.
    BlockLevels levels = levelsOf (0.123f, -1.0f);
    EXPECT_FALSE (reader.read (levels)); // nothing published: untouched
    EXPECT_EQ (levels.input.left, 0.123f);

    feed.publish (levelsOf (0.2f, -3.0f));
    feed.publish (levelsOf (0.8f, -1.0f)); // loudest, in the middle
    feed.publish (levelsOf (0.1f, -6.0f)); // deepest
    feed.publish (levelsOf (0.3f, -2.0f));

    // Each field is combined separately over the four blocks: the inputs and outputs come from the
    // 0.8 block, while the deepest reduction of -6 dB comes from the 0.1 block.
    ASSERT_TRUE (reader.read (levels));
    EXPECT_EQ (levels.input.left, 0.8f);
    EXPECT_EQ (levels.input.right, 0.4f);
    EXPECT_EQ (levels.input.all, 0.8f);
    EXPECT_EQ (levels.compressed.all, 0.2f);
    EXPECT_EQ (levels.output.left, 0.8f / 3.0f);
    EXPECT_EQ (levels.output.right, 0.8f / 5.0f);
    EXPECT_EQ (levels.deepestReductionDb, -6.0f);
    // None of the four blocks was published as bypassed, so the combined flag stays false.
    EXPECT_FALSE (levels.bypassed);

    // The next read starts after them.
    EXPECT_FALSE (reader.read (levels));
    // After a read the reader's place moves past everything it combined, so only this newer block
    // is taken.
    feed.publish (levelsOf (0.05f, -0.5f));
    ASSERT_TRUE (reader.read (levels));
    EXPECT_EQ (levels.input.left, 0.05f);
    EXPECT_EQ (levels.deepestReductionDb, -0.5f);
}

TEST (MeterFeed, BypassedBlocksAddNoLevelAndTheNewestBlockSaysWhetherBypassed)
{
    const struct
    {
        const char* name;
        std::vector<bool> bypassedBlocks; // in the order published
        bool bypassed;
        float inputPeak, reductionDb;
    } cases[] = {
        { "all bypassed: silence, no reduction", { true, true }, true, 0.0f, 0.0f },
        { "bypass ended", { true, false }, false, 0.5f, -4.0f },
        { "bypass began", { false, true }, true, 0.5f, -4.0f },
    };

    // In each case the reader combines all published blocks: bypassed ones add a zero level and no
    // reduction, and the bypassed flag comes from the last block published.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MeterFeed feed;
        MeterFeed::Reader reader (feed);

        for (const bool bypassed : c.bypassedBlocks)
        {
            if (bypassed)
                feed.publishBypassed();
            else
                feed.publish (levelsOf (0.5f, -4.0f));
        }

        BlockLevels levels;
        ASSERT_TRUE (reader.read (levels));
        EXPECT_EQ (levels.bypassed, c.bypassed);
        EXPECT_EQ (levels.input.all, c.inputPeak);
        EXPECT_EQ (levels.deepestReductionDb, c.reductionDb);
    }
}

TEST (MeterFeed, ReadersKeepTheirOwnPlaceAndNeverTakeFromEachOther)
{
    MeterFeed feed;
    // A reader starts at the feed's current position when it is opened, so this block is never
    // seen by either reader.
    feed.publish (levelsOf (0.9f, -9.0f)); // before either reader: neither sees it

    MeterFeed::Reader first (feed), second (feed);
    feed.publish (levelsOf (0.5f, -2.0f));

    BlockLevels a, b;
    ASSERT_TRUE (first.read (a));
    EXPECT_EQ (a.input.all, 0.5f);

    // The first reader's read took the 0.5 block, so this read returns only the 0.25 block; the
    // second reader, which has not read yet, still gets the 0.5 block and its -2 dB.
    feed.publish (levelsOf (0.25f, -1.0f));
    ASSERT_TRUE (first.read (a));
    EXPECT_EQ (a.input.all, 0.25f);

    // The second reader still gets both blocks.
    ASSERT_TRUE (second.read (b));
    EXPECT_EQ (b.input.all, 0.5f);
    EXPECT_EQ (b.deepestReductionDb, -2.0f);

    // A reader opened later starts after what was published.
    MeterFeed::Reader third (feed);
    EXPECT_FALSE (third.read (b));
}

TEST (MeterFeed, AReaderThatFellBehindTakesTheWholeRing)
{
    MeterFeed feed;
    MeterFeed::Reader reader (feed);

    // Three and a half rings' worth: the loudest block among the newest capacity is found, one
    // overwritten long ago is not.
    const int count = MeterFeed::capacity * 7 / 2;

    // Index 10 is overwritten by the later rounds of the ring, while the recent loud block lies
    // five blocks into the newest capacity, so only the 0.7 block and its -12 dB can win.
    for (int i = 0; i < count; ++i)
    {
        const bool oldLoud = i == 10, recentLoud = i == count - MeterFeed::capacity + 5;
        feed.publish (levelsOf (oldLoud ? 1.0f : (recentLoud ? 0.7f : 0.01f), recentLoud ? -12.0f : -0.1f));
    }

    BlockLevels levels;
    ASSERT_TRUE (reader.read (levels));
    EXPECT_EQ (levels.input.all, 0.7f);
    EXPECT_EQ (levels.deepestReductionDb, -12.0f);
    // The behind reader's single read consumed the whole ring, so nothing is left for a second
    // read.
    EXPECT_FALSE (reader.read (levels));
}

TEST (MeterFeed, EachReaderSeesEachPrepareOnce)
{
    MeterFeed feed;
    MeterFeed::Reader early (feed);
    EXPECT_FALSE (early.takePreparedSampleRate().has_value()); // never prepared

    feed.prepare (44100.0);
    MeterFeed::Reader late (feed);

    // A reader opened after the prepare still takes that rate once, and a second take returns
    // nothing.
    for (auto* reader : { &early, &late })
    {
        EXPECT_EQ (reader->takePreparedSampleRate(), std::optional<double> (44100.0));
        EXPECT_FALSE (reader->takePreparedSampleRate().has_value());
    }

    // Two prepares between takes leave only the newer rate, 48 kHz, for each reader.
    feed.prepare (96000.0);
    feed.prepare (48000.0);
    EXPECT_EQ (early.takePreparedSampleRate(), std::optional<double> (48000.0));
    EXPECT_EQ (late.takePreparedSampleRate(), std::optional<double> (48000.0));
}

//==============================================================================
namespace
{
/** Smoothers prepared at 48 kHz: meter ramps of floor (0.3 * 48000) = 14400 steps. */
struct MeterSmoothers : testing::Test
{
    // The left input smoother starts settled at -20 dB with no ramp running, so each test begins
    // from a known level.
    MeterSmoothers()
    {
        m.prepare (48000.0);
        m.inputLevelLeft.setCurrentAndTargetValue (-20.0f);
    }

    Gui::MeterSmoothers m;
    juce::LinearSmoothedValue<float>& left = m.inputLevelLeft;
};
} // namespace

TEST_F (MeterSmoothers, RiseAtOnce)
{
    // A level above the current one is taken at once, with no ramp left running.
    m.updateInputLevel (-10.0f, 0, false);
    EXPECT_EQ (left.getCurrentValue(), -10.0f);
    EXPECT_FALSE (left.isSmoothing());
}

TEST_F (MeterSmoothers, FallAlongTheRampAdvancedByTheTicks)
{
    // The first falling update only sets the target; the level starts to move at the next tick.
    m.updateInputLevel (-40.0f, 0, false);
    EXPECT_EQ (left.getCurrentValue(), -20.0f);
    EXPECT_EQ (left.getTargetValue(), -40.0f);

    // The first 256 steps of -20 / 14400 dB each are taken at the next tick.
    m.updateInputLevel (-40.0f, 0, false);
    EXPECT_NEAR (left.getCurrentValue(), -20.0f - 256.0f * 20.0f / 14400.0f, 1.0e-4f);
    EXPECT_NEAR (left.getCurrentValue(), -20.356f, 1.0e-3f);

    // The same level at that tick continues the same ramp.
    m.updateInputLevel (-40.0f, 0, false);
    EXPECT_NEAR (left.getCurrentValue(), -20.0f - 512.0f * 20.0f / 14400.0f, 1.0e-4f);

    // A full fall takes 14400 / 256 = 56.25 ticks from its start.
    for (int tick = 3; tick < 57; ++tick)
        m.updateInputLevel (-40.0f, 0, false);

    EXPECT_GT (left.getCurrentValue(), -40.0f);
    m.updateInputLevel (-40.0f, 0, false);
    EXPECT_EQ (left.getCurrentValue(), -40.0f);
}

TEST_F (MeterSmoothers, EachUpdateMovesOnlyItsOwnSmoother)
{
    using Smoother = juce::LinearSmoothedValue<float> Gui::MeterSmoothers::*;

    const struct
    {
        const char* name;
        std::function<void (Gui::MeterSmoothers&)> update;
        Smoother smoother;
    } cases[] = {
        { "input left", [] (auto& s) { s.updateInputLevel (-5.0f, 0, false); }, &Gui::MeterSmoothers::inputLevelLeft },
        { "input right", [] (auto& s) { s.updateInputLevel (-5.0f, 1, false); }, &Gui::MeterSmoothers::inputLevelRight },
        { "output left", [] (auto& s) { s.updateOutputLevel (-5.0f, 0, false); }, &Gui::MeterSmoothers::outputLevelLeft },
        { "output right", [] (auto& s) { s.updateOutputLevel (-5.0f, 1, false); }, &Gui::MeterSmoothers::outputLevelRight },
        { "overall", [] (auto& s) { s.updateOverallInputLevel (-5.0f, false); }, &Gui::MeterSmoothers::overallInputLevel },
        { "input channel 2", [] (auto& s) { s.updateInputLevel (-5.0f, 2, false); }, nullptr },
        { "output channel 2", [] (auto& s) { s.updateOutputLevel (-5.0f, 2, false); }, nullptr },
    };

    const Smoother all[] = { &Gui::MeterSmoothers::inputLevelLeft, &Gui::MeterSmoothers::inputLevelRight,
                             &Gui::MeterSmoothers::outputLevelLeft, &Gui::MeterSmoothers::outputLevelRight,
                             &Gui::MeterSmoothers::overallInputLevel };

    // A fresh set of smoothers is prepared for each case, and every listed smoother is settled at
    // -30 dB; a rise to -5 dB is immediate, so only the updated smoother can read -5 and channel 2
    // moves none.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Gui::MeterSmoothers fresh;
        fresh.prepare (48000.0);

        for (auto member : all)
            (fresh.*member).setCurrentAndTargetValue (-30.0f);

        c.update (fresh);

        for (auto member : all)
            EXPECT_EQ ((fresh.*member).getCurrentValue(), member == c.smoother ? -5.0f : -30.0f);
    }
}

TEST_F (MeterSmoothers, BypassSendsEveryMeterTowardsTheFloorTwiceAsFast)
{
    for (auto* smoother : { &m.inputLevelLeft, &m.inputLevelRight, &m.overallInputLevel })
        smoother->setCurrentAndTargetValue (-20.0f);

    // A rising level included: the targets become -60 dB.
    m.updateInputLevel (0.0f, 0, true);
    m.updateOverallInputLevel (0.0f, true);
    EXPECT_EQ (m.inputLevelLeft.getTargetValue(), -60.0f);
    EXPECT_EQ (m.inputLevelRight.getTargetValue(), -60.0f);
    EXPECT_EQ (m.overallInputLevel.getTargetValue(), -60.0f);
    EXPECT_EQ (m.inputLevelLeft.getCurrentValue(), -20.0f);

    // One tick: each kind is called once per channel, so each channel smoother moves 512 steps;
    // the overall smoother moves 512 steps from its double advance.
    m.updateInputLevel (0.0f, 0, true);
    m.updateInputLevel (0.0f, 1, true);
    m.updateOverallInputLevel (0.0f, true);

    // The ramp now covers 40 dB over 14400 steps, so 512 steps give -20 - 512 * 40 / 14400, about
    // -21.422 dB, for the two channel smoothers and the overall one alike.
    const auto afterOneTick = -20.0f - 512.0f * 40.0f / 14400.0f;
    EXPECT_NEAR (m.inputLevelLeft.getCurrentValue(), afterOneTick, 1.0e-4f);
    EXPECT_NEAR (m.inputLevelRight.getCurrentValue(), afterOneTick, 1.0e-4f);
    EXPECT_NEAR (m.overallInputLevel.getCurrentValue(), afterOneTick, 1.0e-4f);
}

TEST (MeterSmoothersBeforePrepare, StartAtTheFloorAndTakeEveryLevelAtOnce)
{
    Gui::MeterSmoothers smoothers;
    EXPECT_EQ (smoothers.overallInputLevel.getCurrentValue(), -60.0f);
    EXPECT_EQ (smoothers.inputLevelLeft.getCurrentValue(), -60.0f);

    // Before prepare there is no ramp, so falls such as -10 to -40 dB are taken at once as well as
    // rises.
    for (const float level : { -10.0f, -40.0f, -15.0f, -59.0f })
    {
        smoothers.updateOutputLevel (level, 1, false);
        smoothers.updateOverallInputLevel (level, false);
        EXPECT_EQ (smoothers.outputLevelRight.getCurrentValue(), level);
        EXPECT_EQ (smoothers.overallInputLevel.getCurrentValue(), level);
    }
}
