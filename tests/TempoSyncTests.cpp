// The release following a tempo: host tempo, typed tempo, the beat-grid hold and the release hold.

#include "ProcessorHarness.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
constexpr float held = std::numeric_limits<float>::infinity();

// Items of "syncChoices": "0.5", "1", "2", "4", "8", "16".
constexpr float noteHalf = 0.0f, noteOne = 1.0f, noteFour = 3.0f, noteEight = 4.0f, noteSixteen = 5.0f;

void expectReleaseMs (const ProcessorHarness& h, float milliseconds)
{
    const auto& stage = h.processor.compressor.reductionStage;
    EXPECT_FLOAT_EQ (stage.releaseSeconds, milliseconds / 1000.0f);
    EXPECT_EQ (stage.releaseCoefficient, timeConstantCoefficient (48000.0f, stage.releaseSeconds, 1.0f));
}
} // namespace

TEST (TempoSync, ReleaseIsANoteValueOfTheHostTempo)
{
    const struct
    {
        const char* name;
        bool simpleInterface;
        double bpm;
        float syncChoice, expectedMs;
    } cases[] = {
        { "120 bpm, 8", false, 120.0, noteEight, 250.0f },
        { "120 bpm, 16", false, 120.0, noteSixteen, 500.0f },
        { "120 bpm, 0.5", false, 120.0, noteHalf, 15.625f },
        { "90 bpm, 1", false, 90.0, noteOne, 60000.0f / 90.0f / 16.0f },
        { "simple interface at 100 bpm: always 4", true, 100.0, noteSixteen, 150.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness h;
        h.playHead.set (c.bpm, 0.0);
        h.set ("syncChoices", c.syncChoice);

        if (c.simpleInterface)
        {
            h.set ("presetChoicesSmallUI", 6.0f); // "Sync" turns the synced release on
            h.process (480, constant (0.0f));
        }
        else
        {
            h.useAdvancedInterface();
            h.set ("syncReleaseToBpm", 1.0f);
        }

        h.process (480, constant (0.0f));

        EXPECT_FLOAT_EQ (h.processor.compressor.currentBpm, (float) c.bpm);
        EXPECT_FLOAT_EQ (h.processor.compressor.tempoReleaseMs, c.expectedMs);
        expectReleaseMs (h, c.expectedMs);
    }
}

TEST (TempoSync, AHostTempoThatIsNotUsableIsIgnored)
{
    const double badTempos[] = { 0.0, -90.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity() };

    for (const auto bad : badTempos)
    {
        for (const bool beatGrid : { false, true })
        {
            SCOPED_TRACE (testing::Message() << bad << (beatGrid ? ", beat grid" : ", synced release"));
            ProcessorHarness h (48000.0, 480);
            h.useAdvancedInterface();
            h.set (beatGrid ? "holdReleaseSync" : "syncReleaseToBpm", 1.0f);
            h.set ("shiftSyncHoldPosition", 1.0f);

            h.playHead.set (120.0, 8.0);
            h.process (480, constant (0.0f));

            h.playHead.set (bad, 9.0);
            h.process (480, constant (0.0f));

            const auto& compressor = h.processor.compressor;
            EXPECT_EQ (compressor.currentBpm, 120.0f);
            EXPECT_TRUE (std::isfinite (compressor.reductionStage.releaseCoefficient));

            if (beatGrid)
            {
                // The grid runs on at the last usable tempo, 1 / 24000 quarter note per sample,
                // over the block's last step (64 samples from 416), from the host's position (a
                // host tempo that is not usable cannot move it on to the step's start).
                EXPECT_TRUE (compressor.tempoGrid.hasLastPosition);
                EXPECT_NEAR (compressor.tempoGrid.lastPpqPosition, 9.0 + 63.0 / 24000.0, 1.0e-12);
            }
            else
            {
                expectReleaseMs (h, 250.0f);
            }
        }
    }
}

TEST (TempoSync, WithoutAPlayHeadOrATempoNothingChanges)
{
    const struct
    {
        const char* name;
        std::function<void (ProcessorHarness&)> removeTempo;
    } cases[] = {
        { "no play head", [] (ProcessorHarness& h) { h.processor.setPlayHead (nullptr); } },
        { "no position", [] (ProcessorHarness& h) { h.playHead.position.reset(); } },
        { "no tempo", [] (ProcessorHarness& h)
          {
              juce::AudioPlayHead::PositionInfo info;
              info.setPpqPosition (3.0);
              h.playHead.position = info;
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness h;
        h.useAdvancedInterface();
        h.set ("syncReleaseToBpm", 1.0f);
        h.playHead.set (100.0, 0.0);
        h.process (480, constant (0.0f));

        c.removeTempo (h);
        h.set ("syncChoices", noteSixteen);
        h.process (480, constant (0.0f));

        EXPECT_EQ (h.processor.compressor.currentBpm, 100.0f);
        expectReleaseMs (h, 300.0f); // still the note value 8 at 100 bpm
    }
}

//==============================================================================
TEST (TypedTempo, TheTempoBoxOutsideTypedTempoModeShowsTheTempoInUse)
{
    ProcessorHarness h;
    juce::TextEditor box;
    h.processor.compressor.configureBpmEditor (box);

    EXPECT_EQ (box.getTextToShowWhenEmpty(), "Bpm");
    EXPECT_TRUE (box.isReadOnly());
    EXPECT_EQ (box.getJustificationType().getFlags(), juce::Justification::centred);
    EXPECT_EQ (box.getText(), juce::String (120.0f));
}

TEST (TypedTempo, InTypedTempoModeTheBoxShowsBpmAndSettingItUpWritesNothing)
{
    ProcessorHarness h;
    h.useAdvancedInterface();
    h.set ("setManualBPM", 1.0f);
    h.set ("bpm", 95.0f);
    HostNotifications notifications (h.processor);
    const auto releaseBefore = h.processor.compressor.reductionStage.releaseCoefficient;

    juce::TextEditor box;
    h.processor.compressor.configureBpmEditor (box);

    EXPECT_FALSE (box.isReadOnly());
    EXPECT_EQ (box.getText(), "95");
    EXPECT_EQ (box.getTextToShowWhenEmpty(), "Bpm");
    EXPECT_TRUE (notifications.counts.empty());
    EXPECT_EQ (h.get ("bpm"), 95.0f);
    EXPECT_EQ (h.processor.compressor.reductionStage.releaseCoefficient, releaseBefore);

    // Setting the box up again (a new editor) changes nothing either.
    h.processor.compressor.configureBpmEditor (box);
    EXPECT_EQ (box.getText(), "95");
    EXPECT_TRUE (notifications.counts.empty());
}

TEST (TypedTempo, TheTempoInUseFollowsBpm)
{
    const struct
    {
        const char* name;
        std::function<void (ProcessorHarness&)> setTempo;
        float expectedBpm;
    } cases[] = {
        { "typed", [] (ProcessorHarness& h) { h.processor.compressor.setManualBpm (95.0f); }, 95.0f },
        { "host automation", [] (ProcessorHarness& h) { h.set ("bpm", 60.0f); }, 60.0f },
        { "typed, then automated", [] (ProcessorHarness& h)
          {
              h.processor.compressor.setManualBpm (95.0f);
              h.process (480, constant (0.0f));
              h.set ("bpm", 140.0f);
          },
          140.0f },
        { "restored state", [] (ProcessorHarness& h)
          {
              OrvCompressorAudioProcessor source;
              source.mainParameters.getParameter ("simpleInterface")->setValueNotifyingHost (0.0f);
              source.mainParameters.getParameter ("setManualBPM")->setValueNotifyingHost (1.0f);
              source.compressor.setManualBpm (87.0f);
              juce::MemoryBlock state;
              source.getStateInformation (state);
              h.processor.setStateInformation (state.getData(), (int) state.getSize());
          },
          87.0f },
        { "typed 300: the top of \"bpm\"", [] (ProcessorHarness& h) { h.processor.compressor.setManualBpm (300.0f); }, 250.0f },
        { "typed 0 or 1: 120", [] (ProcessorHarness& h) { h.processor.compressor.setManualBpm (0.0f); }, 120.0f },
        { "\"bpm\" at 1: 120", [] (ProcessorHarness& h) { h.set ("bpm", 1.0f); }, 120.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness h;
        h.useAdvancedInterface();
        h.set ("setManualBPM", 1.0f);
        h.set ("syncChoices", noteEight);
        h.process (480, constant (0.0f));
        expectReleaseMs (h, 250.0f); // "bpm" starts at 120

        c.setTempo (h);
        h.process (480, constant (0.0f));

        EXPECT_EQ (h.processor.compressor.currentBpm.load(), c.expectedBpm);
        const float expectedMs = (float) (60000.0 / (double) c.expectedBpm) * 0.5f;
        EXPECT_FLOAT_EQ (h.processor.compressor.tempoReleaseMs, expectedMs);
        expectReleaseMs (h, expectedMs);

        juce::TextEditor box;
        h.processor.compressor.configureBpmEditor (box);
        EXPECT_EQ (box.getText(), juce::String (juce::roundToInt (c.expectedBpm)));
    }
}

TEST (TypedTempo, ATempoOfOneOrLessFallsBackTo120Bpm)
{
    ProcessorHarness h;
    h.useAdvancedInterface();
    h.set ("setManualBPM", 1.0f);
    h.set ("syncChoices", noteHalf);
    h.processor.compressor.setManualBpm (0.0f);
    EXPECT_EQ (h.parameter ("bpm").getValue(), 0.0f);

    h.process (480, constant (0.0f));
    EXPECT_EQ (h.processor.compressor.currentBpm.load(), 120.0f);
    expectReleaseMs (h, 15.625f);
}

TEST (TypedTempo, TheHostHearsOfATypedTempoOnlyWhenItChangesBpm)
{
    // "bpm" starts at 120; the host never sees a normalised value outside 0 .. 1.
    const struct
    {
        float typed;
        std::vector<float> expectedNormalised;
    } cases[] = {
        { 0.0f, { 0.0f } },
        { 1.0f, { 0.0f } },
        { 95.0f, { 94.0f / 249.0f } },
        { 120.0f, {} },
        { 250.0f, { 1.0f } },
        { 999.0f, { 1.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        ProcessorHarness h;
        h.set ("setManualBPM", 1.0f);
        HostNotifications notifications (h.processor);

        h.processor.compressor.setManualBpm (c.typed);
        h.processor.compressor.setManualBpm (c.typed); // the same tempo again: nothing new

        EXPECT_EQ (notifications.valuesOf (h.parameter ("bpm")), c.expectedNormalised);
        EXPECT_EQ (notifications.counts.size(), c.expectedNormalised.empty() ? 0u : 1u);
    }
}

//==============================================================================
namespace
{
/** The beat-grid hold decides at the start of each step of the compressor's clock (64 samples
    at 48 kHz) from the position of the last sample of the step before: a step whose last sample
    lies at the given position, then one sample that begins the next step. */
bool isHeldAfterPosition (double ppq, bool shifted, float syncChoice)
{
    ProcessorHarness h (48000.0, 480);
    h.useAdvancedInterface();
    h.set ("holdReleaseSync", 1.0f);
    h.set ("shiftSyncHoldPosition", shifted ? 1.0f : 0.0f);
    h.set ("syncChoices", syncChoice);
    h.set ("release", 100.0f);

    const int step = h.processor.compressor.grid.stepLength();
    h.playHead.set (120.0, ppq - 1.0);
    h.process (step - 1, constant (0.0f));
    h.playHead.set (120.0, ppq);
    h.process (1, constant (0.0f));
    h.playHead.set (120.0, ppq + 1.0 / 24000.0);
    h.process (1, constant (0.0f));

    const auto seconds = h.processor.compressor.reductionStage.releaseSeconds;
    EXPECT_TRUE (seconds == held || std::abs (seconds - 0.1f) < 1.0e-6f) << seconds;
    return seconds == held;
}
} // namespace

TEST (BeatGridHold, HoldsDuringOneHalfOfEveryPeriod)
{
    // Note value 4: a period of 2 quarter notes, held in the first half (or, shifted, the second).
    const struct
    {
        double ppq;
        bool heldUnshifted, heldShifted;
    } cases[] = {
        { 4.5, true, false },
        { 5.5, false, true },
        { 5.0, false, false }, // exactly half way: never held
        { 6.0, true, false },
        // Before the song start (pre-roll) the grid runs on: -0.5 lies half way through the
        // second half of the period that ends at 0.
        { -0.5, false, true },
        { -1.5, true, false },
        { -2.0, true, false },
        { -1.0, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ppq);
        EXPECT_EQ (isHeldAfterPosition (c.ppq, false, noteFour), c.heldUnshifted);
        EXPECT_EQ (isHeldAfterPosition (c.ppq, true, noteFour), c.heldShifted);
    }
}

TEST (BeatGridHold, AlternatesAsTheSongPlays)
{
    // Note value 0.5: a period of 0.25 quarter note (125 ms at 120 bpm), 480-sample blocks of
    // 0.02 quarter note each. After each block the release in force is the one decided at the
    // last step that began in it, from the position of the sample before that step.
    ProcessorHarness h (48000.0, 480);
    h.useAdvancedInterface();
    h.set ("holdReleaseSync", 1.0f);
    h.set ("syncChoices", noteHalf);
    h.set ("release", 100.0f);

    const int step = h.processor.compressor.grid.stepLength();
    ASSERT_EQ (step, 64);
    int heldBlocks = 0, changes = 0;
    bool wasHeld = true;

    for (int block = 0; block < 200; ++block)
    {
        const auto ppq = 0.02 * block - 1.0; // one quarter note of pre-roll first
        h.playHead.set (120.0, ppq);
        h.process (480, constant (0.0f));

        if (block == 0)
            continue;

        const int lastStepStart = (480 * block + 479) / step * step;
        const auto positionBefore = -1.0 + (lastStepStart - 1) / 24000.0;
        const auto phase = positionBefore - 0.25 * std::floor (positionBefore / 0.25);
        const bool isHeld = h.processor.compressor.reductionStage.releaseSeconds == held;

        ASSERT_EQ (isHeld, phase < 0.125) << "block " << block << ", position " << positionBefore;
        heldBlocks += isHeld ? 1 : 0;
        changes += isHeld != wasHeld ? 1 : 0;
        wasHeld = isHeld;
    }

    EXPECT_GT (changes, 25);
    EXPECT_NEAR (heldBlocks, 100, 10);
}

TEST (BeatGridHold, KeepsThePositionOfTheLastSampleSeen)
{
    ProcessorHarness h (48000.0, 480);
    h.useAdvancedInterface();
    h.set ("holdReleaseSync", 1.0f);
    h.playHead.set (120.0, 10.0);
    h.process (480, constant (0.0f));

    EXPECT_TRUE (h.processor.compressor.tempoGrid.hasLastPosition);
    EXPECT_NEAR (h.processor.compressor.tempoGrid.lastPpqPosition, 10.0 + 479.0 / 24000.0, 1.0e-12);
    EXPECT_EQ (h.processor.compressor.tempoGrid.currentPosition.bpm, 120.0);
}

//==============================================================================
TEST (ReleaseHold, HoldsForTheHoldTimeAfterTheReductionLastDeepened)
{
    // "releaseHold" 201 ms, "release" 100 ms, decided at the start of each step of the
    // compressor's clock: 64 samples, 4/3 ms at 48 kHz; one step per block here.
    ProcessorHarness h (48000.0, 480);
    h.useAdvancedInterface();
    h.set ("releaseHold", 201.0f);
    h.set ("release", 100.0f);

    const auto& compressor = h.processor.compressor;
    const auto& stage = compressor.reductionStage;
    constexpr double stepMs = 64.0 / 48.0;

    h.process (64, constant (0.9f)); // the reduction deepens
    const auto deepest = stage.smoothedReductionDb;
    ASSERT_LT (deepest, -6.0f);

    for (int step = 1; step <= 226; ++step)
    {
        h.process (64, constant (0.0f));

        if (step <= 151)
        {
            // Re-armed by the step before's deeper reduction, then counting 4/3 ms per step.
            ASSERT_EQ (stage.releaseSeconds, held) << step;
            ASSERT_EQ (stage.smoothedReductionDb, deepest) << step;
            ASSERT_NEAR (compressor.releaseHoldElapsedMs, stepMs * (step - 1), 1.0e-9) << step;
        }
        else
        {
            // From 201 ms on the release runs.
            ASSERT_FLOAT_EQ (stage.releaseSeconds, 0.1f) << step;
            ASSERT_GT (stage.smoothedReductionDb, deepest) << step;
        }
    }

    // A whole release after the hold (301 ms) the hold re-arms itself; the reduction, still
    // below 0 dB, starts a new hold at the next step.
    h.process (64, constant (0.0f));
    EXPECT_EQ (compressor.releaseHoldElapsedMs, 0.0);
    EXPECT_EQ (compressor.releaseHoldLowestDb, 0.0f);
    EXPECT_FLOAT_EQ (stage.releaseSeconds, 0.1f);

    h.process (64, constant (0.0f));
    EXPECT_EQ (stage.releaseSeconds, held);
    EXPECT_EQ (compressor.releaseHoldElapsedMs, 0.0);
    EXPECT_LT (compressor.releaseHoldLowestDb, 0.0f);
}
