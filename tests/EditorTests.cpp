// The editor off screen, as a host opens it: its two faces and their sizes, what its 5 ms tick
// takes from the processor and hands to the simple face, and that opening, ticking, painting and
// closing it write no parameter.

#include "EditorHelpers.h"
#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <typeinfo>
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
    // The host thread is joined before the messages are dispatched, so the set has finished and
    // whatever it posted is waiting in the queue when the message thread delivers it.
    std::thread host ([&] { parameter.setValueNotifyingHost (value); });
    host.join();
    dispatchPendingMessages();
}

// A state saved by a fresh harness whose only change is simpleInterface; restoring it into another
// processor turns that parameter to the given value.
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
    // This processor has no editor, so its count is the baseline that a case marked -1 expects the
    // editor to leave unchanged.
    ProcessorHarness plain;
    HostNotifications notifications (plain.processor);
    plain.processor.setStateInformation (state.getData(), (int) state.getSize());
    return notifications.count (plain.parameter ("simpleInterface"));
}
} // namespace

TEST (EditorFaces, FollowSimpleInterfaceWhateverChangesItAndTellTheHostNothingOfTheirOwn)
{
    const auto advancedState = stateWithSimpleInterface (false);

    // simpleAfter is both the face expected on screen and the value simpleInterface must hold at
    // the end; expectedNotifications counts every announcement for simpleInterface from before the
    // editor opened.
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

        // A fresh harness for each case, so no face, parameter value or notification count carries
        // over from the previous case.
        ProcessorHarness h;
        auto& simpleInterface = h.parameter ("simpleInterface");
        h.set ("simpleInterface", c.simpleAtOpening ? 1.0f : 0.0f);

        // Counting starts before the editor opens, so any write made by opening it would show up
        // in every case's count.
        HostNotifications notifications (h.processor);
        OpenEditor editor (h.processor);
        // Whatever opening posted is delivered before the change, so the change is seen by an
        // editor that has settled.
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
                // The editor must already have switched to the advanced width in between, so the
                // return to simple is a second real switch, which is why this case expects two
                // notifications.
                EXPECT_EQ (editor->getWidth(), OrvCompressorAudioProcessorEditor::advancedWidth);
                h.set ("simpleInterface", 1.0f);
                break;
            case Change::restoredState:
                // Restoring sets simpleInterface to off through the state rather than through a
                // host write; the dispatch lets the message thread deliver what that posted.
                h.processor.setStateInformation (advancedState.getData(), (int) advancedState.getSize());
                dispatchPendingMessages();
                break;
            case Change::advancedButton:
                // Clicking the simple face's Advanced button is the one change made from inside
                // the editor; its single write of simpleInterface is the one notification that
                // case expects.
                click (SimpleFaceControls (simpleFaceOf (*editor)).advanced);
                break;
        }

        // Ticks and a paint run after the change, as a host's timer and repaint would, before the
        // faces are checked.
        for (int i = 0; i < 3; ++i)
            editor.tick();

        editor.paint();

        const auto* simple = visiblePanel<Gui::SimpleGUI> (*editor);
        const auto* advanced = visiblePanel<Gui::AdvancedGUI> (*editor);
        // Exactly one face is visible, the one that matches simpleAfter.
        EXPECT_EQ (simple != nullptr, c.simpleAfter);
        EXPECT_EQ (advanced != nullptr, ! c.simpleAfter);

        // Simple is 300 by 300 and advanced 650 by 546, fixed, since the editor is not resizable.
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

        // The parameter ends at the case's value, so nothing in the editor wrote back its own idea
        // of the face.
        EXPECT_EQ (h.get ("simpleInterface"), c.simpleAfter ? 1.0f : 0.0f);

        // A case marked -1 resolves to whatever restoring the same state announces on a processor
        // with no editor, so the editor must add nothing to it.
        const auto expected = c.expectedNotifications >= 0 ? c.expectedNotifications : notificationsOfRestoring (advancedState);
        EXPECT_EQ (notifications.count (simpleInterface), expected);

        editor.close();
        // Closing the editor adds no further notification.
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

    // Each state starts from a fresh harness so that one state's values cannot leak into the next.
    for (const auto& state : states)
    {
        ProcessorHarness h;

        for (const auto& [id, value] : state)
            h.set (id, value);

        // The processor's own timer brings the simple interface's preset values into its
        // parameters; from then on nothing is written, by the processor nor by the editor.
        h.processor.timerCallback();
        // Counting starts after the processor's timer, so only writes made while the editor is
        // opened, ticked, painted or closed are counted.
        HostNotifications notifications (h.processor);

        // The editor is opened twice on the same processor, so reopening is covered as well as a
        // first opening.
        for (int opening = 0; opening < 2; ++opening)
        {
            OpenEditor editor (h.processor);
            dispatchPendingMessages();

            for (int i = 0; i < 5; ++i)
            {
                editor.tick();
                editor.paint();
            }

            // A repaint request is handled through the message loop too, so a paint the editor
            // triggers itself also runs under the count.
            editor->repaint();
            dispatchPendingMessages();
        }

        // No parameter was announced to the host at all; the message gives the number that were.
        EXPECT_TRUE (notifications.counts.empty()) << notifications.counts.size() << " parameters written";

        // Each parameter set for this state still holds its value, so no panel corrected it
        // either.
        for (const auto& [id, value] : state)
            EXPECT_EQ (h.get (id), value) << id;
    }
}

//==============================================================================
namespace
{
/** An editor opened on the advanced face after the simple one was shown, so that both faces are
    its children, with what each tick writes into them. */
struct MeteredEditor
{
    // simpleInterface is switched on and then off, so the simple face is created first and the
    // advanced one then shown; the simple face stays a hidden child, found without being visible.
    explicit MeteredEditor (ProcessorHarness& h) : editor (h.processor)
    {
        h.set ("simpleInterface", 1.0f);
        h.set ("simpleInterface", 0.0f);
        advanced = visiblePanel<Gui::AdvancedGUI> (*editor);
        simple = findComponent<Gui::SimpleGUI> (*editor);
        jassert (advanced != nullptr && simple != nullptr);
    }

    void tick() { editor.tick(); }

    // The overall level is the meter on the simple face's threshold slider; the histogram values
    // are the newest entries of the advanced face's histories.
    float overall() const { return simple->thresholdSlider.meter.value; }
    float inputLeft() const { return advanced->inputMeter.leftLevelMeter.value; }
    float inputRight() const { return advanced->inputMeter.rightLevelMeter.value; }
    float outputLeft() const { return advanced->outputMeter.leftLevelMeter.value; }
    float outputRight() const { return advanced->outputMeter.rightLevelMeter.value; }
    float blockInput() const { return newest (advanced->histogram.inputHistory); }
    float blockReduction() const { return newest (advanced->histogram.gainReductionHistory); }
    float blockCompressed() const { return newest (advanced->histogram.compressedHistory); }

    OpenEditor editor;
    Gui::AdvancedGUI* advanced = nullptr;
    Gui::SimpleGUI* simple = nullptr;
};

/** A signal whose channel 0 peaks at the given value at one sample and channel 1 at half of it. */
std::function<float (int, int)> peakingAt (float peak)
{
    // Only sample 100 is nonzero and it is negative, so the meters must measure magnitude; for
    // peak 0.5, channel 0 reads -6.02 dB and channel 1, at 0.25, reads -12.04 dB.
    return [peak] (int channel, int sample) { return sample == 100 ? -(channel == 0 ? peak : peak / 2.0f) : 0.0f; };
}

/** The advanced interface compressing fast: a loud block reduces at once, and the reduction
    recovers within a few blocks of silence. */
void compressFast (ProcessorHarness& h)
{
    // Fast attack and a high ratio above a -30 dB threshold, so a block at 0.5, about -6 dB, is
    // reduced by more than the 1 dB and 10 dB the tests assert.
    h.useAdvancedInterface();
    h.set ("threshold", -30.0f);
    h.set ("ratio", 20.0f);
    h.set ("knee", 1.0f);
    h.set ("attack", 0.1f);
    h.set ("release", 10.0f);
}

// 14400 steps at 256 per tick give 56.25 ticks; a fall from -12 dB to -60 dB therefore drops 48 /
// 56.25, about 0.853 dB, per tick.
constexpr float ticksOfRamp = 14400.0f / 256.0f; // a full fall at 48 kHz, in ticks
} // namespace

TEST (EditorTick, MeasuresTheBlockInDbAndEachChannelInWholeDb)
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

    // Every case runs mono and stereo; in mono the right input meter must show the left channel's
    // value.
    for (const auto& layout : { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() })
    {
        for (const auto& c : cases)
        {
            const bool mono = layout == juce::AudioChannelSet::mono();
            SCOPED_TRACE (juce::String (mono ? "mono " : "stereo ") + juce::String (c.peak));

            ProcessorHarness h (48000.0, 512, layout);
            MeteredEditor editor (h);

            // One 512-sample block holds the single peak, and one tick takes it.
            h.process (512, peakingAt (c.peak));
            editor.tick();

            // The meters start at the floor: a level above it is taken at once.
            const auto right = mono ? c.leftWholeDb : c.rightWholeDb;
            // The block's level is exact dB, -6.0206 for 0.5, while the channel meters show it
            // truncated to whole dB.
            EXPECT_NEAR (editor.blockInput(), c.blockDb, 1.0e-4f);
            EXPECT_NEAR (editor.overall(), c.blockDb, 1.0e-4f);
            EXPECT_EQ (editor.inputLeft(), c.leftWholeDb);
            EXPECT_EQ (editor.inputRight(), right);
            // Whatever the output level is, it is a whole number of dB.
            EXPECT_EQ (editor.outputLeft(), std::trunc (editor.outputLeft()));

            if (mono)
            {
                // A mono output shows the same level on both output meters.
                EXPECT_EQ (editor.outputLeft(), editor.outputRight());
            }

            // Nothing new: the next tick shows the same levels again.
            editor.tick();
            EXPECT_EQ (editor.inputLeft(), c.leftWholeDb);
            EXPECT_EQ (editor.inputRight(), right);
            EXPECT_NEAR (editor.blockInput(), c.blockDb, 1.0e-4f);
        }
    }
}

TEST (EditorTick, ShowsSilenceBeforeTheFirstBlockAndThenFallsAlongTheRamp)
{
    ProcessorHarness h;
    MeteredEditor editor (h);

    // Before any block has been processed, every meter shows the -60 dB floor.
    editor.tick();
    EXPECT_EQ (editor.overall(), -60.0f);
    EXPECT_EQ (editor.inputRight(), -60.0f);
    EXPECT_EQ (editor.blockInput(), -60.0f);

    h.process (512, constant (0.25f));
    editor.tick();
    EXPECT_NEAR (editor.overall(), juce::Decibels::gainToDecibels (0.25f), 1.0e-4f);
    // 0.25 is -12.04 dB, which the channel meters show as -12.
    EXPECT_EQ (editor.inputLeft(), -12.0f);
    EXPECT_EQ (editor.inputRight(), -12.0f);

    // Silence from here on: each tick takes 256 of the ramp's 14400 steps down to -60 dB.
    h.process (512, constant (0.0f));

    for (int tick = 1; tick <= 3; ++tick)
    {
        editor.tick();
        // The first silent tick still shows -12; each later tick adds -48 / 56.25, so tick 3
        // expects -12 - 2 × 0.853, about -13.71.
        EXPECT_NEAR (editor.inputLeft(), -12.0f + (float) (tick - 1) * -48.0f / ticksOfRamp, 1.0e-3f) << tick;
    }
}

TEST (EditorTick, BypassShowsNoReductionWhileTheMetersFall)
{
    ProcessorHarness h;
    compressFast (h);
    MeteredEditor editor (h);

    h.process (512, constant (0.5f));
    // The deepest reduction of the block just processed is what the next tick must show on both
    // reduction bars.
    const auto reduction = h.processor.compressor.reductionStage.deepestReductionDb.load();
    ASSERT_LT (reduction, -1.0f);
    editor.tick();
    EXPECT_EQ (editor.simple->gainReductionMeter.value, reduction);
    EXPECT_EQ (editor.advanced->outputMeter.gainReductionMeter.value, reduction);

    h.set ("bypass", 1.0f);

    // Every tick moves each meter 512 steps towards -60 dB.
    h.process (512, constant (0.5f));
    editor.tick();
    // Under the plugin's bypass, both reduction bars show 0 dB even though the signal is still
    // loud.
    EXPECT_EQ (editor.simple->gainReductionMeter.value, 0.0f);
    EXPECT_EQ (editor.advanced->outputMeter.gainReductionMeter.value, 0.0f);

    const auto start = editor.overall();
    editor.tick();
    // One tick moves the overall meter 512/14400 of its distance to -60 dB; from -6.02 that is
    // about 1.92 dB, to about -7.94.
    EXPECT_NEAR (editor.overall(), start + 512.0f * (-60.0f - start) / 14400.0f, 1.0e-3f);
    EXPECT_EQ (editor.simple->gainReductionMeter.value, 0.0f);
}

TEST (EditorTick, TheReadoutShowsThePeakTheBarsLatestPaintHeld)
{
    ProcessorHarness h;
    auto& p = h.processor;
    OpenEditor editor (p);
    auto& face = simpleFaceOf (*editor);

    BlockLevels levels;
    levels.deepestReductionDb = -12.5f;
    // The levels are published straight into the processor's meter feed, so the tick sees exactly
    // -12.5 dB without any processing.
    p.meterFeed.publish (levels);
    editor.tick();
    // The readout only takes a peak that a paint has held, so before the first paint it is still
    // 0.
    EXPECT_EQ (face.gainReductionReadout, 0.0f); // not painted yet

    editor.paint();
    EXPECT_EQ (face.gainReductionMeter.peak, -12.5f);

    levels.deepestReductionDb = -2.0f;
    p.meterFeed.publish (levels);
    editor.tick();
    // The next tick shows the peak held by the latest paint, -12.5, not the newer -2 just
    // published.
    EXPECT_EQ (face.gainReductionReadout, -12.5f);
}

//==============================================================================
TEST (EditorMeters, EveryBlockSinceTheLastTickReachesTheMetersAtSmallBlockSizes)
{
    // 0.9 is about -0.915 dB.
    const auto loudDb = juce::Decibels::gainToDecibels (0.9f);

    for (const int blockSize : { 32, 64 })
    {
        // The blocks of one 5 ms tick at 48 kHz, the loud one in each place in turn.
        const int blocksPerTick = (240 + blockSize - 1) / blockSize;

        // With blocksPerTick the ceiling of 240 samples over the block size, 32-sample blocks give
        // 8 and 64-sample blocks give 4, and the loud block takes each position in turn.
        for (int loudBlock = 0; loudBlock < blocksPerTick; ++loudBlock)
        {
            SCOPED_TRACE (juce::String (blockSize) + "-sample blocks, loud block " + juce::String (loudBlock));

            ProcessorHarness h (48000.0, blockSize);
            compressFast (h);
            MeteredEditor editor (h);

            // Quiet blocks let the compressor settle, and the tick that follows leaves only the
            // next blocks pending.
            for (int i = 0; i < 20; ++i)
                h.process (blockSize, constant (0.01f));

            editor.tick();

            float deepest = 0.0f;

            for (int block = 0; block < blocksPerTick; ++block)
            {
                h.process (blockSize, constant (block == loudBlock ? 0.9f : 0.01f));
                // The minimum over all blocks is kept, because the tick must show the deepest
                // reduction since the previous tick, not only the last block's.
                deepest = std::min (deepest, h.processor.compressor.reductionStage.deepestReductionDb.load());
            }

            // The loud block must really have compressed by more than 10 dB for the checks that
            // follow to tell anything.
            ASSERT_LT (deepest, -10.0f);
            editor.tick();

            EXPECT_NEAR (editor.blockInput(), loudDb, 1.0e-4f);
            EXPECT_EQ (editor.inputLeft(), std::trunc (loudDb));
            EXPECT_EQ (editor.inputRight(), std::trunc (loudDb));
            EXPECT_NEAR (editor.overall(), loudDb, 1.0e-4f);
            EXPECT_EQ (editor.blockReduction(), deepest);
            EXPECT_EQ (editor.advanced->outputMeter.gainReductionMeter.value, deepest);
            EXPECT_EQ (editor.simple->gainReductionMeter.value, deepest);
            // The loud block shows in the compressed history too, above the quiet level by more
            // than 1 dB.
            EXPECT_GT (editor.blockCompressed(), juce::Decibels::gainToDecibels (0.01f) + 1.0f);
        }
    }
}

TEST (EditorMeters, TwoEditorsOpenAtOnceEachShowEveryBlockAndFallAtTheirOwnPace)
{
    ProcessorHarness h;
    compressFast (h);
    // Both editors read the same processor, so each block must reach both of them.
    MeteredEditor first (h), second (h);

    h.process (512, constant (0.5f));
    const auto reduction = h.processor.compressor.reductionStage.deepestReductionDb.load();
    first.tick();
    second.tick();

    for (auto* editor : { &first, &second })
    {
        EXPECT_NEAR (editor->blockInput(), -6.0206f, 1.0e-4f);
        EXPECT_EQ (editor->inputLeft(), -6.0f);
        EXPECT_EQ (editor->blockReduction(), reduction);
    }

    // Silence: each editor's meters fall 256 steps per tick of its own, however often the other
    // ticks.
    h.process (512, constant (0.0f));

    // The second editor ticks twice for each tick of the first, so each one's fall must follow its
    // own count of ticks.
    for (int tick = 1; tick <= 4; ++tick)
    {
        first.tick();
        second.tick();
        second.tick();

        // The fall runs from -6 to -60 dB over 56.25 ticks, 0.96 dB per tick; after loop 4 the
        // first editor expects -6 - 3 × 0.96 = -8.88 and the second, after 8 ticks, -6 - 7 × 0.96
        // = -12.72.
        const auto expected = [] (int ticks) { return -6.0f + (float) (ticks - 1) * -54.0f / ticksOfRamp; };
        EXPECT_NEAR (first.inputLeft(), expected (tick), 1.0e-3f) << tick;
        EXPECT_NEAR (second.inputLeft(), expected (2 * tick), 1.0e-3f) << tick;
        // The silent block reads at the floor in both editors.
        EXPECT_EQ (first.blockInput(), -60.0f);
        EXPECT_EQ (second.blockInput(), -60.0f);
    }
}

TEST (EditorMeters, TheHostsBypassIsShownAsThePluginsOwn)
{
    struct Shown
    {
        float overall, inputLeft, outputRight, blockInput, blockReduction, blockCompressed, barReduction;
    };

    // The same run is made once with the plugin's own bypass parameter and once with the host's
    // bypassed processing, and every tick's readings are recorded for comparison.
    const auto run = [] (bool hostBypass)
    {
        ProcessorHarness h;
        compressFast (h);
        MeteredEditor editor (h);
        juce::MidiBuffer midi;

        h.process (512, constant (0.5f));
        editor.tick();
        EXPECT_LT (editor.blockReduction(), -1.0f);

        if (! hostBypass)
            h.set ("bypass", 1.0f);

        std::vector<Shown> shown;

        for (int tick = 0; tick < 40; ++tick)
        {
            // One 256-sample block per tick.
            auto block = h.makeSignal (256, constant (0.5f));

            if (hostBypass)
                h.processor.processBlockBypassed (block, midi);
            else
                h.processor.processBlock (block, midi);

            editor.tick();
            shown.push_back ({ editor.overall(), editor.inputLeft(), editor.outputRight(), editor.blockInput(),
                               editor.blockReduction(), editor.blockCompressed(), editor.simple->gainReductionMeter.value });
        }

        return shown;
    };

    const auto plugin = run (false);
    const auto host = run (true);

    for (size_t tick = 0; tick < host.size(); ++tick)
    {
        SCOPED_TRACE (tick);
        // Under the host's bypass, the block figures show silence and no reduction, while the
        // falling meters match the plugin's own bypass tick for tick.
        EXPECT_EQ (host[tick].blockInput, -60.0f);
        EXPECT_EQ (host[tick].blockReduction, 0.0f);
        EXPECT_EQ (host[tick].blockCompressed, -60.0f);
        EXPECT_EQ (host[tick].barReduction, 0.0f);
        EXPECT_EQ (host[tick].overall, plugin[tick].overall);
        EXPECT_EQ (host[tick].inputLeft, plugin[tick].inputLeft);
        EXPECT_EQ (host[tick].outputRight, plugin[tick].outputRight);
    }

    // Falling twice as fast as a level does: at the floor well within a ramp's length.
    EXPECT_LT (host[1].inputLeft, host[0].inputLeft);
    // 40 ticks is fewer than the 56.25 a full fall along the ramp takes, yet the meters have
    // already reached the floor.
    EXPECT_EQ (host.back().inputLeft, -60.0f);
    EXPECT_EQ (host.back().overall, -60.0f);
}

//==============================================================================
namespace
{
// The walk is depth first, visiting each child before that child's own children; the root itself
// is not visited.
void forEachDescendant (juce::Component& root, const std::function<void (juce::Component&)>& visit)
{
    for (auto* child : root.getChildren())
    {
        visit (*child);
        forEachDescendant (*child, visit);
    }
}
} // namespace

TEST (EditorKeyboard, NoSwitchKnobOrMenuWantsTheFocusOnlyTheTempoBox)
{
    ProcessorHarness h;
    // With setManualBPM on, the advanced face's bpmEditor is expected to be the one text box that
    // wants focus.
    h.set ("setManualBPM", 1.0f);
    MeteredEditor editor (h);

    int controls = 0;
    std::vector<juce::Component*> wantingFocus;

    forEachDescendant (*editor.editor, [&] (juce::Component& c)
    {
        // Buttons, sliders and combo boxes count as controls, and none of them may want keyboard
        // focus.
        const bool control = dynamic_cast<juce::Button*> (&c) != nullptr || dynamic_cast<juce::Slider*> (&c) != nullptr
                             || dynamic_cast<juce::ComboBox*> (&c) != nullptr;
        controls += control ? 1 : 0;

        if (control)
        {
            EXPECT_FALSE (c.getWantsKeyboardFocus()) << typeid (c).name() << " \"" << c.getName() << "\"";
        }

        if (dynamic_cast<juce::TextEditor*> (&c) != nullptr && c.getWantsKeyboardFocus())
            wantingFocus.push_back (&c);
    });

    // At least 40 controls were found, so the walk reached into both faces.
    EXPECT_GE (controls, 40);
    // Exactly one text editor wants focus, and it is the tempo box.
    ASSERT_EQ (wantingFocus.size(), 1u);
    EXPECT_EQ (wantingFocus.front(), &editor.advanced->syncGroup.bpmEditor);
}
