// The release-sync group off screen: the note values, and the tempo box, which shows the tempo in
// use and takes a typed tempo when the user commits an edit.

#include "EditorHelpers.h"

#include "gui/SyncGroup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{
std::unique_ptr<Gui::SyncGroup> openGroup (ProcessorHarness& h)
{
    auto group = std::make_unique<Gui::SyncGroup> (h.processor);
    group->setSize (150, 100);
    return group;
}

void useTypedTempo (ProcessorHarness& h)
{
    h.useAdvancedInterface();
    h.set ("setManualBPM", 1.0f);
}

void press (juce::TextEditor& box, int keyCode)
{
    box.keyPressed (juce::KeyPress (keyCode));
    dispatchPendingMessages(); // the box reports return and escape through the message loop
}

/** Long enough for the group's check of the tempo shown to run. */
void letTheTempoCheckRun()
{
    runMessageLoopFor (300);
}
} // namespace

TEST (SyncGroup, NoteValuesStandForTheChoicesOfSyncChoices)
{
    ProcessorHarness h;
    auto group = openGroup (h);
    const char* const items[] = { "1/32 Notes", "1/16 Notes", "1/8 Notes", "1/4 Notes", "1/2 Notes", "1/1 Notes" };

    EXPECT_EQ (group->noteValueBox.getText(), "1/2 Notes");
    ASSERT_EQ (group->noteValueBox.getNumItems(), 6);

    for (int index = 0; index < 6; ++index)
    {
        EXPECT_EQ (group->noteValueBox.getItemText (index), items[index]);
        EXPECT_EQ (group->noteValueBox.getItemId (index), index + 1);
        h.set ("syncChoices", (float) index);
        EXPECT_EQ (group->noteValueBox.getText(), items[index]);
    }
}

TEST (SyncGroup, ATypedTempoTakesEffectWhenTheUserCommitsAChange)
{
    const struct
    {
        const char* name;
        const char* typed;
        int key;
        float expectedBpm;
        int expectedNotifications;
        const char* expectedText;
    } cases[] = {
        { "95, return", "95", juce::KeyPress::returnKey, 95.0f, 1, "95" },
        { "the tempo shown again", "120", juce::KeyPress::returnKey, 120.0f, 0, "120" },
        { "leading zero", "0120", juce::KeyPress::returnKey, 12.0f, 1, "12" }, // three digits at most: "012"
        { "letters cannot be typed", "9x5", juce::KeyPress::returnKey, 95.0f, 1, "95" },
        { "cleared box: nothing", "", juce::KeyPress::returnKey, 120.0f, 0, "120" },
        { "300: the top of the range", "300", juce::KeyPress::returnKey, 250.0f, 1, "250" },
        { "0: the engine's fallback tempo", "0", juce::KeyPress::returnKey, 1.0f, 1, "120" },
        { "escape: the edit is dropped", "95", juce::KeyPress::escapeKey, 120.0f, 0, "120" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness h;
        h.useAdvancedInterface();
        h.set ("setManualBPM", 1.0f);
        auto group = openGroup (h);
        HostNotifications notifications (h.processor);
        auto& box = group->bpmEditor;
        ASSERT_FALSE (box.isReadOnly());
        ASSERT_EQ (box.getText(), "120");

        typeOver (box, c.typed);
        EXPECT_TRUE (notifications.counts.empty()); // typing alone sets nothing
        press (box, c.key);

        EXPECT_EQ (h.get ("bpm"), c.expectedBpm);
        EXPECT_EQ (notifications.count (h.parameter ("bpm")), c.expectedNotifications);

        // The host hears the change inside a change gesture.
        EXPECT_EQ (notifications.sequenceOf (h.parameter ("bpm")), c.expectedNotifications > 0 ? "(v)" : "");
        EXPECT_EQ (notifications.counts.size(), c.expectedNotifications > 0 ? 1u : 0u);
        EXPECT_EQ (box.getText(), c.expectedText);

        // The next block uses the tempo the box shows.
        h.process (480, constant (0.0f));
        EXPECT_EQ (juce::String (juce::roundToInt (h.processor.compressor.currentBpm.load())), c.expectedText);

        // Committing again without an edit sets nothing.
        notifications.clear();
        press (box, juce::KeyPress::returnKey);
        EXPECT_TRUE (notifications.counts.empty());
    }
}

TEST (SyncGroup, TheTempoBoxFollowsTheTempoInUse)
{
    ProcessorHarness h;
    h.useAdvancedInterface();
    h.set ("syncReleaseToBpm", 1.0f);
    h.playHead.set (100.0, 0.0);
    auto group = openGroup (h);
    auto& box = group->bpmEditor;

    // Outside typed-tempo mode: read-only, the tempo of the last block.
    EXPECT_TRUE (box.isReadOnly());
    EXPECT_EQ (box.getText(), juce::String (120.0f));
    typeOver (box, "77");
    EXPECT_EQ (box.getText(), juce::String (120.0f));

    h.process (480, constant (0.0f));
    letTheTempoCheckRun();
    EXPECT_EQ (box.getText(), juce::String (100.0f));

    // Typed-tempo mode from the host: editable, showing "bpm", and following its automation.
    h.set ("syncReleaseToBpm", 0.0f);
    h.set ("setManualBPM", 1.0f);
    EXPECT_FALSE (box.isReadOnly());
    EXPECT_EQ (box.getText(), "120");

    h.set ("bpm", 140.0f);
    letTheTempoCheckRun();
    EXPECT_EQ (box.getText(), "140");

    // An edit in progress is the user's: automation does not overwrite it ...
    typeOver (box, "9");
    h.set ("bpm", 150.0f);
    letTheTempoCheckRun();
    EXPECT_EQ (box.getText(), "9");

    // ... until it is dropped.
    press (box, juce::KeyPress::escapeKey);
    EXPECT_EQ (box.getText(), "150");
    EXPECT_EQ (h.get ("bpm"), 150.0f);

    // Leaving typed-tempo mode by a click: read-only again, the tempo in use.
    click (group->bpmButton);
    EXPECT_EQ (h.get ("setManualBPM"), 0.0f);
    EXPECT_TRUE (box.isReadOnly());
    EXPECT_EQ (box.getText(), juce::String (100.0f));
}

TEST (SyncGroup, ClosingAndReopeningKeepsTheTypedTempo)
{
    ProcessorHarness h;
    h.useAdvancedInterface();
    h.set ("setManualBPM", 1.0f);

    {
        auto group = openGroup (h);
        typeOver (group->bpmEditor, "88");
        press (group->bpmEditor, juce::KeyPress::returnKey);
    }

    HostNotifications notifications (h.processor);
    auto group = openGroup (h);
    EXPECT_EQ (group->bpmEditor.getText(), "88");
    letTheTempoCheckRun();
    EXPECT_EQ (group->bpmEditor.getText(), "88");
    EXPECT_TRUE (notifications.counts.empty());

    h.process (480, constant (0.0f));
    EXPECT_EQ (h.processor.compressor.currentBpm.load(), 88.0f);
}

TEST (SyncGroup, ATypedTempoLeftUncommittedIsCommittedWhenTheEditorCloses)
{
    const struct
    {
        const char* name;
        const char* typed;
        float expectedBpm;
        const char* expectedSequence;
    } cases[] = {
        { "typed 88", "88", 88.0f, "(v)" },
        { "the tempo shown", "120", 120.0f, "" },
        { "cleared box", "", 120.0f, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness h;
        useTypedTempo (h);
        HostNotifications notifications (h.processor);

        {
            OpenEditor editor (h.processor);
            auto* group = findComponent<Gui::SyncGroup> (*editor);
            ASSERT_NE (group, nullptr);
            typeOver (group->bpmEditor, c.typed);
            EXPECT_EQ (h.get ("bpm"), 120.0f); // typing alone sets nothing
        }

        EXPECT_EQ (h.get ("bpm"), c.expectedBpm);
        EXPECT_EQ (notifications.sequenceOf (h.parameter ("bpm")), c.expectedSequence);
        EXPECT_EQ (notifications.counts.size(), std::string (c.expectedSequence).empty() ? 0u : 1u);

        h.process (480, constant (0.0f));
        EXPECT_EQ (h.processor.compressor.currentBpm.load(), c.expectedBpm);
    }
}

//==============================================================================
namespace
{
/** A mouse event on the box as the framework makes it: the left button held (or released) at
    `now`, having gone down at `down`. */
juce::MouseEvent mouseOn (juce::Component& box, juce::Point<float> down, juce::Point<float> now, bool held)
{
    const auto time = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                             now,
                             held ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                             juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY,
                             &box,
                             &box,
                             time,
                             down,
                             time,
                             1,
                             now != down);
}

/** The button goes down in the middle of the box, moves up (positive) or down (negative) a pixel
    at a time, and is released. */
void dragVertically (juce::Component& box, int rise)
{
    const juce::Point<float> down (25.0f, 25.0f);
    box.mouseDown (mouseOn (box, down, down, true));

    for (int moved = 1; moved <= std::abs (rise); ++moved)
        box.mouseDrag (mouseOn (box, down, down.translated (0.0f, (float) (rise > 0 ? -moved : moved)), true));

    const auto end = down.translated (0.0f, (float) -rise);
    box.mouseUp (mouseOn (box, down, end, false));
}

void turnWheel (juce::Component& box, float deltaY, bool smooth = false)
{
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = deltaY;
    wheel.isSmooth = smooth;
    box.mouseWheelMove (mouseOn (box, { 25.0f, 25.0f }, { 25.0f, 25.0f }, false), wheel);
}
} // namespace

TEST (TempoBox, AVerticalDragSetsWholeBpmFromOneTo250AsOneGesture)
{
    const struct
    {
        const char* name;
        bool typedTempoMode;
        int rise; // pixels, up positive
        float expectedBpm;
        bool aGesture;
        float tempoInUse;
    } cases[] = {
        { "up 20 pixels: 10 bpm more", true, 20, 130.0f, true, 130.0f },
        { "down 41 pixels: 20 bpm less", true, -41, 100.0f, true, 100.0f },
        { "far up: the top of the range", true, 1000, 250.0f, true, 250.0f },
        // As a typed 1: the engine's fallback tempo, which the box then shows.
        { "far down: the bottom of the range", true, -1000, 1.0f, true, 120.0f },
        { "2 pixels: a click", true, 2, 120.0f, false, 120.0f },
        { "not in typed-tempo mode: nothing", false, 40, 120.0f, false, 120.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness h;
        h.useAdvancedInterface();
        h.set ("setManualBPM", c.typedTempoMode ? 1.0f : 0.0f);
        auto group = openGroup (h);
        auto& box = group->bpmEditor;
        HostNotifications notifications (h.processor);

        dragVertically (box, c.rise);

        EXPECT_EQ (h.get ("bpm"), c.expectedBpm);
        const auto sequence = notifications.sequenceOf (h.parameter ("bpm"));

        if (c.aGesture)
        {
            // One gesture around every value the drag went through.
            ASSERT_GE (sequence.size(), 3u);
            EXPECT_EQ (sequence.front(), '(');
            EXPECT_EQ (sequence.back(), ')');
            EXPECT_EQ (sequence.find_first_not_of ('v', 1), sequence.size() - 1) << sequence;
            EXPECT_EQ (box.getText(), juce::String ((int) c.tempoInUse));
        }
        else
        {
            EXPECT_EQ (sequence, "");
        }

        EXPECT_EQ (notifications.counts.size(), c.aGesture ? 1u : 0u);

        // The next block uses the tempo, as it would a typed one.
        h.process (480, constant (0.0f));

        if (c.typedTempoMode)
        {
            EXPECT_EQ (h.processor.compressor.currentBpm.load(), c.tempoInUse);
        }
    }
}

TEST (TempoBox, EachWheelStepMovesTheTempoOneBpmAsAGestureOfItsOwn)
{
    ProcessorHarness h;
    useTypedTempo (h);
    auto group = openGroup (h);
    auto& box = group->bpmEditor;
    HostNotifications notifications (h.processor);
    const auto& bpm = h.parameter ("bpm");

    turnWheel (box, 50.0f / 256.0f); // one notch up
    EXPECT_EQ (h.get ("bpm"), 121.0f);
    EXPECT_EQ (notifications.sequenceOf (bpm), "(v)");

    for (int notch = 0; notch < 3; ++notch)
        turnWheel (box, -50.0f / 256.0f);

    EXPECT_EQ (h.get ("bpm"), 118.0f);
    EXPECT_EQ (box.getText(), "118");
    EXPECT_EQ (notifications.sequenceOf (bpm), "(v)(v)(v)(v)");

    // A trackpad's small smooth movements add up to whole steps.
    notifications.clear();

    for (int i = 0; i < 4; ++i)
        turnWheel (box, 0.05f, true);

    EXPECT_EQ (h.get ("bpm"), 119.0f);
    EXPECT_EQ (notifications.sequenceOf (bpm), "(v)");

    // At the top of the range a step changes nothing and tells the host nothing.
    h.set ("bpm", 250.0f);
    runMessageLoopFor (300); // the box shows the new tempo
    notifications.clear();
    turnWheel (box, 50.0f / 256.0f);
    EXPECT_EQ (h.get ("bpm"), 250.0f);
    EXPECT_EQ (notifications.sequenceOf (bpm), "");
}

TEST (TempoBox, ADragStartsFromTheDigitsTheBoxShows)
{
    ProcessorHarness h;
    useTypedTempo (h);
    auto group = openGroup (h);
    auto& box = group->bpmEditor;

    // Typed but not committed: the drag goes on from what the user sees.
    typeOver (box, "90");
    dragVertically (box, 10);
    EXPECT_EQ (h.get ("bpm"), 95.0f);
    EXPECT_EQ (box.getText(), "95");
}
