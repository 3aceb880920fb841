// The editor off screen, as a host opens it: its two faces and their sizes, what its 5 ms tick
// takes from the processor and hands to the simple face, and that opening, ticking, painting and
// closing it write no parameter.

#include "EditorHelpers.h"
#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
enum class Change
{
    none,
    hostOnMessageThread,
    hostOnOtherThread,
    hostThereAndBack,
    restoredState,
    advancedButton
};

/** Sets "simpleInterface" as a host's automation thread would, and lets the message thread
    deliver what it posted. */
void setFromOtherThread (juce::RangedAudioParameter& parameter, float value)
{
    std::thread host ([&] { parameter.setValueNotifyingHost (value); });
    host.join();
    dispatchPendingMessages();
}

juce::MemoryBlock stateWithSimpleInterface (bool on)
{
    ProcessorHarness other;
    other.set ("simpleInterface", on ? 1.0f : 0.0f);
    juce::MemoryBlock state;
    other.processor.getStateInformation (state);
    return state;
}

/** What restoring the state alone announces to the host, without an editor. */
int notificationsOfRestoring (const juce::MemoryBlock& state)
{
    ProcessorHarness plain;
    HostNotifications notifications (plain.processor);
    plain.processor.setStateInformation (state.getData(), (int) state.getSize());
    return notifications.count (plain.parameter ("simpleInterface"));
}
} // namespace

TEST (EditorFaces, FollowSimpleInterfaceWhateverChangesItAndTellTheHostNothingOfTheirOwn)
{
    const auto advancedState = stateWithSimpleInterface (false);

    const struct
    {
        const char* name;
        bool simpleAtOpening;
        Change change;
        bool simpleAfter;
        int expectedNotifications; // -1: as many as restoring the state announces by itself
    } cases[] = {
        { "opened simple", true, Change::none, true, 0 },
        { "opened advanced", false, Change::none, false, 0 },
        { "host switches to advanced", true, Change::hostOnMessageThread, false, 1 },
        { "host switches to simple", false, Change::hostOnMessageThread, true, 1 },
        { "host thread switches to advanced", true, Change::hostOnOtherThread, false, 1 },
        { "host switches there and back", true, Change::hostThereAndBack, true, 2 },
        { "restored state", true, Change::restoredState, false, -1 },
        { "Advanced button", true, Change::advancedButton, false, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        ProcessorHarness h;
        auto& simpleInterface = h.parameter ("simpleInterface");
        h.set ("simpleInterface", c.simpleAtOpening ? 1.0f : 0.0f);

        HostNotifications notifications (h.processor);
        OpenEditor editor (h.processor);
        dispatchPendingMessages();

        switch (c.change)
        {
            case Change::none:
                break;
            case Change::hostOnMessageThread:
                h.set ("simpleInterface", c.simpleAfter ? 1.0f : 0.0f);
                break;
            case Change::hostOnOtherThread:
                setFromOtherThread (simpleInterface, c.simpleAfter ? 1.0f : 0.0f);
                break;
            case Change::hostThereAndBack:
                h.set ("simpleInterface", 0.0f);
                EXPECT_EQ (editor->getWidth(), OrvCompressorAudioProcessorEditor::advancedWidth);
                h.set ("simpleInterface", 1.0f);
                break;
            case Change::restoredState:
                h.processor.setStateInformation (advancedState.getData(), (int) advancedState.getSize());
                dispatchPendingMessages();
                break;
            case Change::advancedButton:
                click (SimpleFaceControls (simpleFaceOf (*editor)).advanced);
                break;
        }

        for (int i = 0; i < 3; ++i)
            editor.tick();

        editor.paint();

        const auto* simple = visiblePanel<Gui::SimpleGUI> (*editor);
        const auto* advanced = visiblePanel<Gui::AdvancedGUI> (*editor);
        EXPECT_EQ (simple != nullptr, c.simpleAfter);
        EXPECT_EQ (advanced != nullptr, ! c.simpleAfter);

        EXPECT_EQ (editor->getWidth(), c.simpleAfter ? 300 : 650);
        EXPECT_EQ (editor->getHeight(), c.simpleAfter ? 300 : 546);
        EXPECT_FALSE (editor->isResizable());

        // The shown face covers the editor.
        if (simple != nullptr)
        {
            EXPECT_EQ (simple->getBounds(), editor->getLocalBounds());
        }

        if (advanced != nullptr)
        {
            EXPECT_EQ (advanced->getBounds(), editor->getLocalBounds());
        }

        EXPECT_EQ (h.get ("simpleInterface"), c.simpleAfter ? 1.0f : 0.0f);

        const auto expected = c.expectedNotifications >= 0 ? c.expectedNotifications : notificationsOfRestoring (advancedState);
        EXPECT_EQ (notifications.count (simpleInterface), expected);

        editor.close();
        EXPECT_EQ (notifications.count (simpleInterface), expected);
    }
}

TEST (EditorFaces, OpeningTickingPaintingAndClosingWriteNoParameter)
{
    // Parameter states that a panel could be tempted to "correct": both oversampling choices on,
    // bypass on, the advanced face.
    const std::vector<std::pair<const char*, float>> states[] = {
        {},
        { { "os4XSmallUI", 1.0f }, { "os8XSmallUI", 1.0f }, { "oversampleSmallUI", 1.0f } },
        { { "bypass", 1.0f }, { "makeupSmallUI", 0.0f }, { "presetChoicesSmallUI", 6.0f } },
        { { "simpleInterface", 0.0f }, { "os8XSmallUI", 1.0f } },
    };

    for (const auto& state : states)
    {
        ProcessorHarness h;

        for (const auto& [id, value] : state)
            h.set (id, value);

        HostNotifications notifications (h.processor);

        for (int opening = 0; opening < 2; ++opening)
        {
            OpenEditor editor (h.processor);
            dispatchPendingMessages();

            for (int i = 0; i < 5; ++i)
            {
                editor.tick();
                editor.paint();
            }

            editor->repaint();
            dispatchPendingMessages();
        }

        EXPECT_TRUE (notifications.counts.empty()) << notifications.counts.size() << " parameters written";

        for (const auto& [id, value] : state)
            EXPECT_EQ (h.get (id), value) << id;
    }
}

//==============================================================================
namespace
{
/** A block whose channel 0 peaks at the given value and channel 1 at half of it. */
juce::AudioBuffer<float> blockPeakingAt (int numChannels, float peak)
{
    juce::AudioBuffer<float> block (numChannels, 512);
    block.clear();

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto channelPeak = channel == 0 ? peak : peak / 2.0f;
        block.setSample (channel, 100, -channelPeak);
        block.setSample (channel, 300, channelPeak / 4.0f);
    }

    return block;
}
} // namespace

TEST (EditorTick, MeasuresTheNewestBlocksAndFeedsTheSmoothersAndTheSimpleFace)
{
    const struct
    {
        float peak;
        float blockDb;                   // every channel, floor -60
        float leftWholeDb, rightWholeDb; // stereo: channel 1 peaks at half of channel 0
    } cases[] = {
        { 0.0f, -60.0f, -60.0f, -60.0f },
        { 0.0009f, -60.0f, -60.0f, -60.0f }, // -60.92 dB lies below the floor
        { 0.5f, -6.0206f, -6.0f, -12.0f },   // -6.02 and -12.04 truncate toward zero
        { 1.0f, 0.0f, 0.0f, -6.0f },
    };

    for (const auto& layout : { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() })
    {
        for (const auto& c : cases)
        {
            const bool mono = layout == juce::AudioChannelSet::mono();
            SCOPED_TRACE (juce::String (mono ? "mono " : "stereo ") + juce::String (c.peak));

            ProcessorHarness h (48000.0, 512, layout);
            auto& p = h.processor;
            OpenEditor editor (p);

            // The smoothers start at 0 dB: every lower level becomes their target.
            const auto channels = mono ? 1 : 2;
            p.inputFifo.push (blockPeakingAt (channels, c.peak));
            p.compressedFifo.push (blockPeakingAt (channels, c.peak / 2.0f));
            p.outputFifo.push (blockPeakingAt (channels, c.peak));
            p.compressor.reductionStage.deepestReductionDb.store (-7.5f);

            editor.tick();

            const auto right = mono ? c.leftWholeDb : c.rightWholeDb;
            EXPECT_NEAR (p.overallInputLevel.getTargetValue(), c.blockDb, 1.0e-4f);
            EXPECT_EQ (p.inputLevelLeft.getTargetValue(), c.leftWholeDb);
            EXPECT_EQ (p.inputLevelRight.getTargetValue(), right);
            EXPECT_EQ (p.outputLevelLeft.getTargetValue(), c.leftWholeDb);
            EXPECT_EQ (p.outputLevelRight.getTargetValue(), right);

            // A fall starts a ramp of floor (0.3 x 48000) steps from 0 dB; a level at 0 dB is taken at once.
            EXPECT_EQ (p.overallInputLevel.isSmoothing(), c.blockDb < 0.0f);

            auto& face = simpleFaceOf (*editor);
            EXPECT_EQ (face.thresholdSlider.meter.value, p.overallInputLevel.getCurrentValue());
            EXPECT_EQ (face.gainReductionMeter.value, -7.5f);

            // Nothing new pending: the next tick measures the same blocks again and the ramp goes on.
            const auto before = p.inputLevelLeft.getCurrentValue();
            editor.tick();
            EXPECT_EQ (p.inputLevelLeft.getTargetValue(), c.leftWholeDb);
            EXPECT_LE (p.inputLevelLeft.getCurrentValue(), before);

            if (c.leftWholeDb < 0.0f)
            {
                EXPECT_NEAR (p.inputLevelLeft.getCurrentValue(), 256.0f * c.leftWholeDb / 14400.0f, 1.0e-3f);
            }
        }
    }
}

TEST (EditorTick, MeasuresSilenceBeforeTheFirstBlockAndThenWhatProcessBlockHandedOver)
{
    ProcessorHarness h;
    auto& p = h.processor;
    OpenEditor editor (p);

    // Before any block the copies hold silence.
    editor.tick();
    EXPECT_EQ (p.overallInputLevel.getTargetValue(), -60.0f);
    EXPECT_EQ (p.inputLevelRight.getTargetValue(), -60.0f);

    // A real block through processBlock: the input copy measures the block's own peak.
    h.process (512, constant (0.25f));
    editor.tick();
    EXPECT_NEAR (p.overallInputLevel.getTargetValue(), juce::Decibels::gainToDecibels (0.25f), 1.0e-4f);
    EXPECT_EQ (p.inputLevelLeft.getTargetValue(), -12.0f);
    EXPECT_EQ (p.inputLevelRight.getTargetValue(), -12.0f);
}

TEST (EditorTick, BypassShowsNoReductionWhileTheMetersFall)
{
    ProcessorHarness h;
    auto& p = h.processor;
    OpenEditor editor (p);
    auto& face = simpleFaceOf (*editor);

    h.process (512, constant (0.5f));
    p.compressor.reductionStage.deepestReductionDb.store (-9.0f);
    editor.tick();
    EXPECT_EQ (face.gainReductionMeter.value, -9.0f);

    h.set ("bypass", 1.0f);

    // No block arrives while bypassed; every tick moves each smoother 512 steps towards -60 dB.
    h.process (512, constant (0.5f));
    editor.tick();
    EXPECT_EQ (face.gainReductionMeter.value, 0.0f);
    EXPECT_EQ (p.overallInputLevel.getTargetValue(), -60.0f);
    EXPECT_EQ (p.inputLevelLeft.getTargetValue(), -60.0f);
    EXPECT_EQ (p.outputLevelRight.getTargetValue(), -60.0f);

    const auto start = p.overallInputLevel.getCurrentValue();
    const auto startLeft = p.inputLevelLeft.getCurrentValue();
    editor.tick();
    EXPECT_NEAR (p.overallInputLevel.getCurrentValue(), start + 512.0f * (-60.0f - start) / 14400.0f, 1.0e-3f);
    // The channel smoothers took their -60 dB target at the tick's first call and moved 256
    // steps along that ramp at its second.
    EXPECT_NEAR (p.inputLevelLeft.getCurrentValue(), startLeft + 512.0f * (-60.0f - startLeft) / (14400.0f - 256.0f), 1.0e-3f);
    EXPECT_EQ (face.thresholdSlider.meter.value, p.overallInputLevel.getCurrentValue());
    EXPECT_EQ (face.gainReductionMeter.value, 0.0f);
}

TEST (EditorTick, TheReadoutShowsThePeakTheBarsLatestPaintHeld)
{
    ProcessorHarness h;
    auto& p = h.processor;
    OpenEditor editor (p);
    auto& face = simpleFaceOf (*editor);

    p.compressor.reductionStage.deepestReductionDb.store (-12.5f);
    editor.tick();
    EXPECT_EQ (face.gainReductionReadout, 0.0f); // not painted yet

    editor.paint();
    EXPECT_EQ (face.gainReductionMeter.peak, -12.5f);

    p.compressor.reductionStage.deepestReductionDb.store (-2.0f);
    editor.tick();
    EXPECT_EQ (face.gainReductionReadout, -12.5f);
}
