// The per-piece parameter update: both interfaces, the simple interface's pinned values and
// presets, the release modes' order of precedence, and what the host is told about it. The audio
// uses a preset at once; its values reach the parameters (and so the host and the editor) from
// the message thread, never from the audio thread.

#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// The names are listed in the same order as the items of presetChoicesSmallUI, so a name's index
// here is the plain choice value that choosePreset sets.
const char* const presetNames[] = { "Vocal", "Drum Bus", "Kick Drum", "Snare Drum", "Automatic",
                                    "Mastering", "Sync", "Bass", "Guitar" };

// These switches are forced off in the simple interface unless the chosen preset turns them on.
// The tests switch them all on first so that the forcing shows.
const char* const pinnedSwitches[] = { "autoKneeSmallUI", "autoReleaseSmallUI", "autoAttackSmallUI",
                                       "syncReleaseToBpmSmallUI", "autoThresholdSmallUI", "holdReleaseSyncSmallUI",
                                       "shiftSyncHoldPositionSmallUI", "setManualBPMSmallUI" };

// Sets the preset by its plain index and checks that the processor's choice parameter names the
// same preset. An ASSERT in a void helper returns only from the helper, so the calling test
// carries on after a failure.
void choosePreset (ProcessorHarness& h, const juce::String& name)
{
    const auto index = juce::StringArray (presetNames, (int) std::size (presetNames)).indexOf (name);
    ASSERT_GE (index, 0) << name;
    h.set ("presetChoicesSmallUI", (float) index);
    ASSERT_EQ (h.processor.compressor.presetChoicesSmallUIParam->getCurrentChoiceName(), name);
}

// Silence keeps the blocks about parameter handling and not about the signal. The default length
// is 480 samples.
void simpleBlock (ProcessorHarness& h, int numSamples = 480)
{
    h.process (numSamples, constant (0.0f));
}

/** What the processor's timer does on the message thread. */
void messageThreadRound (ProcessorHarness& h)
{
    // Calling timerCallback directly lets each test choose exactly when the message-thread write
    // happens, relative to the blocks.
    h.processor.timerCallback();
}

// numbers holds the plain values a preset writes. switchesOn holds the pinned switches it leaves
// on. Any pinned switch not listed must end up off.
struct PresetCase
{
    const char* name;
    std::vector<std::pair<const char*, float>> numbers;
    std::vector<const char*> switchesOn;
};

// A preset with an empty numbers list, such as Automatic or Sync, writes none of the four numbers.
// Bass writes no releaseSmallUI.
const PresetCase presetCases[] = {
    { "Vocal", { { "attackSmallUI", 2.0f }, { "releaseSmallUI", 30.0f } }, { "autoKneeSmallUI" } },
    { "Drum Bus", { { "ratioSmallUI", 4.0f }, { "attackSmallUI", 25.0f }, { "releaseSmallUI", 60.0f }, { "kneeSmallUI", 1.0f } }, {} },
    { "Kick Drum", { { "ratioSmallUI", 5.0f }, { "attackSmallUI", 8.0f }, { "releaseSmallUI", 100.0f } }, {} },
    { "Snare Drum", { { "ratioSmallUI", 5.0f }, { "attackSmallUI", 20.0f }, { "releaseSmallUI", 60.0f } }, {} },
    { "Automatic", {}, { "autoKneeSmallUI", "autoReleaseSmallUI", "autoAttackSmallUI" } },
    { "Mastering", { { "ratioSmallUI", 4.0f }, { "attackSmallUI", 10.0f }, { "releaseSmallUI", 50.0f }, { "kneeSmallUI", 18.0f } }, {} },
    { "Sync", {}, { "autoKneeSmallUI", "syncReleaseToBpmSmallUI", "autoAttackSmallUI" } },
    { "Bass", { { "ratioSmallUI", 4.0f }, { "attackSmallUI", 20.0f }, { "kneeSmallUI", 1.0f } }, { "autoReleaseSmallUI" } },
    { "Guitar", { { "ratioSmallUI", 1.3f }, { "attackSmallUI", 30.0f }, { "releaseSmallUI", 50.0f } }, {} },
};
} // namespace

TEST (Presets, EachPresetReachesTheParametersFromTheMessageThread)
{
    for (const auto& preset : presetCases)
    {
        SCOPED_TRACE (preset.name);
        ProcessorHarness h;

        // Values no preset uses, so that what a preset leaves alone shows.
        const std::pair<const char*, float> before[] = {
            { "ratioSmallUI", 7.0f }, { "attackSmallUI", 3.0f }, { "releaseSmallUI", 400.0f }, { "kneeSmallUI", 20.0f }
        };

        for (const auto& [id, value] : before)
            h.set (id, value);

        for (auto* id : pinnedSwitches)
            h.set (id, 1.0f);

        choosePreset (h, preset.name);

        // The audio thread writes nothing.
        simpleBlock (h);

        // Just after the block and before the round, all four numbers still read what the test
        // set. This shows the block wrote nothing to the parameters.
        for (const auto& [id, value] : before)
            EXPECT_NEAR (h.get (id), value, 1.0e-3f) << id;

        messageThreadRound (h);

        for (const auto& [id, value] : before)
        {
            // The expected value is the preset's number for this id when it writes one, and
            // otherwise the value set before. For example, Drum Bus moves ratioSmallUI from 7 to
            // 4, while Automatic leaves all four at 7, 3, 400 and 20.
            auto expected = value;

            for (const auto& [writtenId, writtenValue] : preset.numbers)
                if (juce::String (writtenId) == id)
                    expected = writtenValue;

            EXPECT_NEAR (h.get (id), expected, 1.0e-3f) << id;
        }

        for (auto* id : pinnedSwitches)
        {
            const bool on = std::find_if (preset.switchesOn.begin(), preset.switchesOn.end(), [&] (auto* s) { return juce::String (s) == id; })
                         != preset.switchesOn.end();
            // A switch is expected on only if this preset lists it. All eight were set on
            // beforehand, so every unlisted one must have been turned off by the round.
            EXPECT_EQ (h.get (id), on ? 1.0f : 0.0f) << id;
        }

        // Whatever the preset, the round leaves mix fully wet at 1 and the reduction limit at -60.
        EXPECT_EQ (h.get ("mixSmallUI"), 1.0f);
        EXPECT_EQ (h.get ("limitGrSmallUI"), -60.0f);
    }
}

TEST (Presets, APresetReachesTheGainComputerInTheNextBlock)
{
    ProcessorHarness h;
    choosePreset (h, "Guitar");
    simpleBlock (h);
    messageThreadRound (h);

    // stage is a reference, so later reads see the state left by later blocks.
    const auto& stage = h.processor.compressor.reductionStage;
    EXPECT_NEAR (stage.ratio, 1.3f, 1.0e-4f);
    EXPECT_NEAR (stage.attackSeconds, 0.03f, 1.0e-6f);

    // Before the message thread has written the preset's values, the block runs with them.
    choosePreset (h, "Kick Drum");
    simpleBlock (h);

    // Kick Drum's ratio of 5 goes with a slope of -0.8, which equals 1/5 - 1.
    EXPECT_FLOAT_EQ (stage.ratio, 5.0f);
    EXPECT_FLOAT_EQ (stage.slope, -0.8f);
    EXPECT_NEAR (stage.attackSeconds, 0.008f, 1.0e-6f);
    EXPECT_NEAR (stage.releaseSeconds, 0.1f, 1.0e-6f);
    // The coefficient is compared exactly with one recomputed from 48000 Hz and the stage's own 8
    // ms attack.
    EXPECT_EQ (stage.attackCoefficient, timeConstantCoefficient (48000.0f, stage.attackSeconds, 1.0f));
    // The host still sees Guitar's 1.3 until the next round writes the Kick Drum values.
    EXPECT_NEAR (h.get ("ratioSmallUI"), 1.3f, 1.0e-4f);

    messageThreadRound (h);
    EXPECT_FLOAT_EQ (h.get ("ratioSmallUI"), 5.0f);
    EXPECT_NEAR (h.get ("attackSmallUI"), 8.0f, 1.0e-3f);
    EXPECT_NEAR (h.get ("releaseSmallUI"), 100.0f, 1.0e-3f);
}

TEST (Presets, PinnedValuesOverrideTheHostAtOnce)
{
    ProcessorHarness h;
    // The host turns the automatic threshold on and asks for a -20 dB limit. In the same block the
    // stage still uses the pinned -60 limit and the typed -33 threshold. Only the round afterwards
    // writes the pinned values back to the parameters.
    h.set ("autoThresholdSmallUI", 1.0f);
    h.set ("limitGrSmallUI", -20.0f);
    h.set ("thresholdSmallUI", -33.0f);

    simpleBlock (h);
    const auto& stage = h.processor.compressor.reductionStage;
    EXPECT_FLOAT_EQ (stage.reductionLimitDb, -60.0f);
    EXPECT_FLOAT_EQ (stage.thresholdDb, -33.0f); // never an automatic threshold here

    messageThreadRound (h);
    EXPECT_EQ (h.get ("autoThresholdSmallUI"), 0.0f);
    EXPECT_EQ (h.get ("limitGrSmallUI"), -60.0f);
}

TEST (Presets, SimpleInterfaceAlwaysMixesFullyWetInTheSameBlock)
{
    // Both instances get the same sine, and only one has its mix automated to 0.4. Identical
    // output, sample for sample, shows that the pinned mix of 1 is applied inside the block
    // itself, not only after the round.
    ProcessorHarness automated, untouched;

    for (auto* h : { &automated, &untouched })
    {
        h->set ("makeupSmallUI", 0.0f);
        h->set ("thresholdSmallUI", -30.0f);
    }

    automated.set ("mixSmallUI", 0.4f);

    const auto a = automated.process (512, sine (48000.0, 0.9f, 440.0));
    const auto b = untouched.process (512, sine (48000.0, 0.9f, 440.0));

    messageThreadRound (automated);
    EXPECT_EQ (automated.get ("mixSmallUI"), 1.0f);

    // The ASSERT stops at the first differing sample and reports its index.
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i)) << i;
}

TEST (Presets, AutomaticTakesEffectInTheNextBlock)
{
    ProcessorHarness h;
    h.set ("attackSmallUI", 3.0f);
    choosePreset (h, "Automatic");

    const auto& stage = h.processor.compressor.reductionStage;
    const auto& crest = h.processor.compressor.crestFactorDetector;

    for (int block = 0; block < 4; ++block)
    {
        // The times in force come from the analysis of earlier cells (before any, a sine's);
        // blocks of one cell each.
        const auto attack = (float) (crest.smoothedAttackSeconds * 1000.0) / 1000.0f;
        const auto release = (float) (crest.smoothedReleaseSeconds * 1000.0) / 1000.0f;

        // Each block starts the sine at block * 512 so the signal runs on without a jump between
        // blocks.
        h.process (512, sine (48000.0, 0.5f, 440.0, block * 512));
        EXPECT_FLOAT_EQ (stage.attackSeconds, attack);
        EXPECT_FLOAT_EQ (stage.releaseSeconds, release);
        // The expected ratio is 20 - (45 * 19) / 60 = 20 - 14.25 = 5.75.
        EXPECT_FLOAT_EQ (stage.ratio, 20.0f - ((-15.0f + 60.0f) * 19.0f) / 60.0f); // automatic knee and ratio
    }
}

TEST (Presets, WritesAreAnnouncedOnlyWhenTheValueChanges)
{
    // From the defaults (every pinned switch off), ten blocks and message-thread rounds with a
    // preset: each value the preset changes is announced once, with its final value; a switch
    // that the pinning turns off and the preset on again is never announced off.
    for (const auto& preset : presetCases)
    {
        SCOPED_TRACE (preset.name);
        ProcessorHarness h;

        // Back to the defaults, which the harness's first round moved to the default preset's.
        for (auto* id : { "ratioSmallUI", "attackSmallUI", "releaseSmallUI", "kneeSmallUI" })
            h.parameter (id).setValueNotifyingHost (h.parameter (id).getDefaultValue());

        // With every pinned switch off, a switch the preset turns on is a change, while one it
        // leaves off never needs announcing.
        for (auto* id : pinnedSwitches)
            h.set (id, 0.0f);

        choosePreset (h, preset.name);

        // Counting starts after the preset is chosen, so the choice itself is not counted.
        HostNotifications notifications (h.processor);

        for (int block = 0; block < 10; ++block)
        {
            simpleBlock (h);
            messageThreadRound (h);
        }

        for (auto* id : { "ratioSmallUI", "attackSmallUI", "releaseSmallUI", "kneeSmallUI" })
        {
            auto& parameter = h.parameter (id);
            const auto written = std::find_if (preset.numbers.begin(), preset.numbers.end(), [&] (auto& n) { return juce::String (n.first) == id; });
            // A number counts as changed only if the preset writes it and it differs from the
            // default by more than 1e-3. A preset value equal to the default must therefore be
            // announced zero times, not once.
            const auto changes = written != preset.numbers.end()
                              && std::abs (written->second - parameter.convertFrom0to1 (parameter.getDefaultValue())) > 1.0e-3f;
            EXPECT_EQ (notifications.count (h.parameter (id)), changes ? 1 : 0) << id;
        }

        for (auto* id : pinnedSwitches)
        {
            const bool on = std::find_if (preset.switchesOn.begin(), preset.switchesOn.end(), [&] (auto* s) { return juce::String (s) == id; })
                         != preset.switchesOn.end();
            // Each switch the preset keeps on must be announced exactly once, with 1. The others
            // start at 0 and must never be announced, not even as a passing 0.
            EXPECT_EQ (notifications.valuesOf (h.parameter (id)), on ? std::vector<float> { 1.0f } : std::vector<float>()) << id;
        }

        // Already at their pinned values: never announced.
        EXPECT_EQ (notifications.count (h.parameter ("mixSmallUI")), 0);
        EXPECT_EQ (notifications.count (h.parameter ("limitGrSmallUI")), 0);
    }
}

TEST (Presets, TheAudioThreadNeverWritesAndSteadySettingsWriteNothing)
{
    // Whatever the host or a preset change moved, one message-thread round brings the pinned and
    // preset values back, each announced once; from then on nothing is announced. Blocks alone
    // never announce anything.
    ProcessorHarness h;
    // One round applies Automatic, so its three automatic switches are on before the host writes
    // below.
    choosePreset (h, "Automatic");
    simpleBlock (h);
    messageThreadRound (h);

    h.set ("autoThresholdSmallUI", 1.0f); // host automation of a pinned switch
    h.set ("mixSmallUI", 0.3f);
    h.set ("limitGrSmallUI", -12.0f);
    choosePreset (h, "Kick Drum");

    // Counting starts only after the host writes and the change of preset, so only the processor's
    // own announcements are seen.
    HostNotifications notifications (h.processor);

    for (int block = 0; block < 10; ++block)
        simpleBlock (h);

    // Ten blocks without a round announce nothing, even though the pinned values and the new
    // preset are already used in the audio.
    EXPECT_TRUE (notifications.counts.empty());

    messageThreadRound (h);

    // Values are normalised. Each listed id is announced once with its pinned or preset value.
    // syncReleaseToBpmSmallUI expects no announcement because Automatic never turned it on, so it
    // is already off.
    const std::pair<const char*, std::vector<float>> expected[] = {
        { "autoThresholdSmallUI", { 0.0f } },
        { "mixSmallUI", { 1.0f } },
        { "limitGrSmallUI", { 0.0f } },    // normalised: -60 dB is the start of the range
        { "autoKneeSmallUI", { 0.0f } },   // "Automatic" switched these on, "Kick Drum" does not
        { "autoReleaseSmallUI", { 0.0f } },
        { "autoAttackSmallUI", { 0.0f } },
        { "syncReleaseToBpmSmallUI", {} },
    };

    for (const auto& [id, values] : expected)
        EXPECT_EQ (notifications.valuesOf (h.parameter (id)), values) << id;

    // After clearing, ten more block-and-round pairs with steady settings must announce nothing.
    notifications.clear();

    for (int block = 0; block < 10; ++block)
    {
        simpleBlock (h);
        messageThreadRound (h);
    }

    EXPECT_TRUE (notifications.counts.empty());
}

TEST (Presets, AdvancedInterfaceWritesNoParameter)
{
    ProcessorHarness h;
    // In the advanced interface, simple-interface values that would otherwise be pinned stay as
    // the host set them. Five blocks announce nothing and leave mixSmallUI at 0.4 and
    // autoKneeSmallUI at 1.
    h.useAdvancedInterface();
    h.set ("mix", 0.5f);
    h.set ("mixSmallUI", 0.4f);
    h.set ("autoKneeSmallUI", 1.0f);
    h.set ("autoAttack", 1.0f);
    h.set ("autoThreshold", 1.0f);

    HostNotifications notifications (h.processor);

    for (int block = 0; block < 5; ++block)
        h.process (512, sine (48000.0, 0.5f, 440.0, block * 512));

    EXPECT_TRUE (notifications.counts.empty());
    EXPECT_FLOAT_EQ (h.get ("mixSmallUI"), 0.4f);
    EXPECT_EQ (h.get ("autoKneeSmallUI"), 1.0f);
}

TEST (Presets, EachInterfaceTakesItsOwnOversamplingChoices)
{
    const struct
    {
        // Each interface reads its own three oversampling switches, selected by the
        // simpleInterface parameter.
        bool simpleInterface;
        const char *on, *fourTimes, *eightTimes;
    } interfaces[] = { { false, "oversampling", "os4X", "os8X" }, { true, "oversampleSmallUI", "os4XSmallUI", "os8XSmallUI" } };

    for (const auto& i : interfaces)
    {
        SCOPED_TRACE (i.on);
        ProcessorHarness h;
        h.set ("simpleInterface", i.simpleInterface ? 1.0f : 0.0f);

        // The first setting has oversampling on with 8x, and the second has it off with 4x. The
        // factor is 4 if four-times is on, otherwise 8 if eight-times is on, otherwise 2. The
        // chosen and current factor must agree even while oversampling is off.
        for (const auto& [on, fourTimes, eightTimes] : { std::tuple (true, false, true), std::tuple (false, true, false) })
        {
            h.set (i.on, on ? 1.0f : 0.0f);
            h.set (i.fourTimes, fourTimes ? 1.0f : 0.0f);
            h.set (i.eightTimes, eightTimes ? 1.0f : 0.0f);
            simpleBlock (h);

            EXPECT_EQ (h.processor.compressor.oversamplingOn, on);
            EXPECT_EQ (h.processor.compressor.chosenOversamplerFactor(), fourTimes ? 4 : (eightTimes ? 8 : 2));
            EXPECT_EQ (h.processor.compressor.getOversamplerFactor(), fourTimes ? 4 : (eightTimes ? 8 : 2));
        }
    }
}

TEST (Presets, AdvancedReleaseModesInOrderOfPrecedence)
{
    // Infinity stands for a release that is held and never ends.
    constexpr float held = std::numeric_limits<float>::infinity();

    const struct
    {
        const char* name;
        bool holdReleaseSync, syncReleaseToBpm, setManualBPM;
        float releaseHold;
        bool autoRelease;
        float expectedSeconds;
    } cases[] = {
        { "beat grid before everything", true, true, true, 200.0f, true, held },
        { "host tempo before typed tempo", false, true, true, 200.0f, true, 0.3f },
        { "typed tempo before release hold", false, false, true, 200.0f, true, 0.25f },
        { "release hold before automatic", false, false, false, 200.0f, true, held },
        { "a hold of exactly 1 ms is off", false, false, false, 1.0f, true, 0.95f }, // a sine's times until a signal is heard
        { "automatic", false, false, false, 0.0f, true, 0.95f },
        { "manual", false, false, false, 1.0f, false, 0.1f },
    };

    // Each case turns off the modes above it, so the result shows which mode wins. The manual case
    // gives the set release of 100 ms as 0.1 s.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case uses a new harness at 48 kHz with 480-sample blocks, and one block of silence,
        // so earlier cases cannot leak into it.
        ProcessorHarness h (48000.0, 480);
        h.useAdvancedInterface();
        h.playHead.set (100.0, 0.0);
        h.set ("release", 100.0f);
        h.set ("syncChoices", 4.0f); // "8"
        h.set ("holdReleaseSync", c.holdReleaseSync ? 1.0f : 0.0f);
        h.set ("syncReleaseToBpm", c.syncReleaseToBpm ? 1.0f : 0.0f);
        h.set ("setManualBPM", c.setManualBPM ? 1.0f : 0.0f);
        h.set ("releaseHold", c.releaseHold);
        h.set ("autoRelease", c.autoRelease ? 1.0f : 0.0f);

        h.process (480, constant (0.0f));

        EXPECT_FLOAT_EQ (h.processor.compressor.reductionStage.releaseSeconds, c.expectedSeconds);
    }
}

TEST (Presets, TheLevelSmootherStandsStillInTheSimpleInterface)
{
    ProcessorHarness h;

    // Twenty blocks of a constant 0.5 in the simple interface leave the level smoother exactly at
    // 0.
    for (int block = 0; block < 20; ++block)
        h.process (512, constant (0.5f));

    EXPECT_EQ (h.processor.compressor.levelSmoother.getCurrentValue(), 0.0f);

    h.useAdvancedInterface();
    // Once in the advanced interface with the automatic threshold on, a single block of the same
    // signal sets the stage's threshold to -8 dB.
    h.set ("autoThreshold", 1.0f);
    h.process (512, constant (0.5f));
    EXPECT_EQ (h.processor.compressor.reductionStage.thresholdDb, -8.0f);
}
