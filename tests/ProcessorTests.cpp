// The processor as a host sees it: bus layouts, host answers, parameter wiring.

#include "ProcessorHarness.h"

#include <gtest/gtest.h>

using juce::AudioChannelSet;

// Every main layout pair is tried with every side-chain layout, 7 times 4 giving 28 checks. This
// shows the verdict depends on the main buses alone.
TEST (Processor, AcceptsMatchingMonoOrStereoMainBusesWithAnySidechain)
{
    struct Case
    {
        AudioChannelSet input, output;
        bool accepted;
    };

    // Only equal mono or equal stereo input and output are expected to pass. Mismatched counts,
    // 5.1 and a disabled main bus are expected to be refused.
    const Case mainLayouts[] = {
        { AudioChannelSet::mono(), AudioChannelSet::mono(), true },
        { AudioChannelSet::stereo(), AudioChannelSet::stereo(), true },
        { AudioChannelSet::mono(), AudioChannelSet::stereo(), false },
        { AudioChannelSet::stereo(), AudioChannelSet::mono(), false },
        { AudioChannelSet::create5point1(), AudioChannelSet::create5point1(), false },
        { AudioChannelSet::stereo(), AudioChannelSet::create5point1(), false },
        { AudioChannelSet::disabled(), AudioChannelSet::disabled(), false },
    };

    // Disabled, mono, stereo and 5.1 side-chains are each expected to leave the verdict unchanged.
    const AudioChannelSet sidechains[] = { AudioChannelSet::disabled(), AudioChannelSet::mono(),
                                           AudioChannelSet::stereo(), AudioChannelSet::create5point1() };

    // One processor answers every case, because checkBusesLayoutSupported is a query on the layout
    // it is given.
    OrvCompressorAudioProcessor processor;

    for (const auto& main : mainLayouts)
    {
        for (const auto& sidechain : sidechains)
        {
            // The layout is built in the processor's bus order: input 0 is the main bus, input 1
            // the side-chain, and output 0 the main bus.
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (main.input);
            layout.inputBuses.add (sidechain);
            layout.outputBuses.add (main.output);

            // The streamed descriptions name the failing combination in the test output.
            EXPECT_EQ (processor.checkBusesLayoutSupported (layout), main.accepted)
                << main.input.getDescription() << " -> " << main.output.getDescription() << " with side-chain "
                << sidechain.getDescription();
        }
    }
}

TEST (Processor, DeclaresItsThreeBuses)
{
    OrvCompressorAudioProcessor processor;

    // These counts are asserted first, so the loop below never asks for a bus index past them.
    ASSERT_EQ (processor.getBusCount (true), 2);
    ASSERT_EQ (processor.getBusCount (false), 1);

    const struct
    {
        bool isInput;
        int index;
        const char* name;
    } buses[] = { { true, 0, "Input" }, { false, 0, "Output" }, { true, 1, "Sidechain" } };

    // Each bus is looked up by direction and index. The side-chain included, each must carry its
    // name, default to stereo and start enabled.
    for (const auto& expected : buses)
    {
        auto* bus = processor.getBus (expected.isInput, expected.index);
        ASSERT_NE (bus, nullptr);
        EXPECT_EQ (bus->getName(), expected.name);
        EXPECT_EQ (bus->getDefaultLayout(), AudioChannelSet::stereo());
        EXPECT_TRUE (bus->isEnabled());
    }
}

TEST (Processor, AnswersTheHost)
{
    OrvCompressorAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Quellmark");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    // Zero tail and zero latency tell the host that no extra samples are needed after input stops
    // and no delay compensation applies.
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_TRUE (processor.hasEditor());
    // getBypassParameter is null even though a parameter with id bypass exists, as the wiring test
    // below shows.
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
    EXPECT_EQ (processor.getLatencySamples(), 0);

    // With a single program, selecting program 0 and renaming it change nothing: the name stays
    // Default.
    processor.setCurrentProgram (0);
    processor.changeProgramName (0, "renamed");
    EXPECT_EQ (processor.getProgramName (0), "Default");
}

TEST (Processor, EditorCanBeOpenedAndClosedRepeatedly)
{
    OrvCompressorAudioProcessor processor;

    // Two rounds check that a second editor can be made after the first one has gone.
    for (int i = 0; i < 2; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        ASSERT_NE (editor, nullptr);
        EXPECT_GT (editor->getWidth(), 0);
        // The processor is told the editor is going away before the unique_ptr deletes it at the
        // end of the round.
        processor.editorBeingDeleted (editor.get());
    }
}

TEST (Processor, ParameterPointersReachTheirParameters)
{
    OrvCompressorAudioProcessor processor;
    // Most pointers sit on the compressor, the two limitGr pointers on its reductionStage, and
    // outputParam on the processor itself.
    const auto& c = processor.compressor;

    // Each pair holds a cached pointer and the id its parameter must have, covering the advanced
    // parameters followed by their SmallUI counterparts.
    const std::pair<const juce::AudioProcessorParameter*, const char*> wiring[] = {
        { c.bypassParam, "bypass" },
        { c.makeupParam, "makeup" },
        { c.ratioParam, "ratio" },
        { c.thresholdParam, "threshold" },
        { c.attackParam, "attack" },
        { c.releaseParam, "release" },
        { processor.outputParam, "output" },
        { c.kneeParam, "knee" },
        { c.mixParam, "mix" },
        { c.reductionStage.limitGrParam, "limitGr" },
        { c.releaseHoldParam, "releaseHold" },
        { c.bpmParam, "bpm" },
        { c.syncChoicesParam, "syncChoices" },
        { c.holdReleaseSyncParam, "holdReleaseSync" },
        { c.shiftSyncHoldPositionParam, "shiftSyncHoldPosition" },
        { c.syncReleaseToBpmParam, "syncReleaseToBpm" },
        { c.setManualBPMParam, "setManualBPM" },
        { c.autoReleaseParam, "autoRelease" },
        { c.autoAttackParam, "autoAttack" },
        { c.autoKneeParam, "autoKnee" },
        { c.autoThresholdParam, "autoThreshold" },
        { c.sidechainEnabledParam, "sidechainEnabled" },
        { c.simpleInterfaceParam, "simpleInterface" },
        { c.oversamplingParam, "oversampling" },
        { c.os4XParam, "os4X" },
        { c.os8XParam, "os8X" },
        { c.makeupSmallUIParam, "makeupSmallUI" },
        { c.thresholdSmallUIParam, "thresholdSmallUI" },
        { c.ratioSmallUIParam, "ratioSmallUI" },
        { c.attackSmallUIParam, "attackSmallUI" },
        { c.releaseSmallUIParam, "releaseSmallUI" },
        { c.kneeSmallUIParam, "kneeSmallUI" },
        { c.outputSmallUIParam, "outputSmallUI" },
        { c.holdReleaseSyncSmallUIParam, "holdReleaseSyncSmallUI" },
        { c.shiftSyncHoldPositionSmallUIParam, "shiftSyncHoldPositionSmallUI" },
        { c.syncReleaseToBpmSmallUIParam, "syncReleaseToBpmSmallUI" },
        { c.setManualBPMSmallUIParam, "setManualBPMSmallUI" },
        { c.autoReleaseSmallUIParam, "autoReleaseSmallUI" },
        { c.autoAttackSmallUIParam, "autoAttackSmallUI" },
        { c.autoKneeSmallUIParam, "autoKneeSmallUI" },
        { c.autoThresholdSmallUIParam, "autoThresholdSmallUI" },
        { c.presetChoicesSmallUIParam, "presetChoicesSmallUI" },
        { c.mixSmallUIParam, "mixSmallUI" },
        { c.oversampleSmallUIParam, "oversampleSmallUI" },
        { c.os4XSmallUIParam, "os4XSmallUI" },
        { c.os8XSmallUIParam, "os8XSmallUI" },
        { c.reductionStage.limitGrSmallUIParam, "limitGrSmallUI" },
    };

    // The count fixes the table at 47 entries, so an entry dropped from the table fails here.
    EXPECT_EQ (std::size (wiring), 47u);

    for (const auto& [pointer, id] : wiring)
    {
        // The assertion stops at the first null pointer, naming its id, before the cast and the
        // call use it.
        ASSERT_NE (pointer, nullptr) << id;
        // The cast is needed to reach getParameterID, which the base parameter class does not
        // declare.
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (pointer);
        EXPECT_EQ (ranged->getParameterID(), id);
    }
}
