// The release-sync group off screen: the note values, and the tempo box, which shows the tempo in
// use and takes a typed tempo when the user commits an edit.

#include "EditorHelpers.h"

#include "gui/SyncGroup.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
std::unique_ptr<Gui::SyncGroup> openGroup (ProcessorHarness& h)
{
    auto group = std::make_unique<Gui::SyncGroup> (h.processor);
    group->setSize (150, 100);
    return group;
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
