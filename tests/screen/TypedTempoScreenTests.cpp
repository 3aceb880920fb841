// The advanced panel in a window, in typed-tempo mode: the release-sync group stays still while
// nothing changes, a tempo typed into the box and committed by leaving it reaches the engine, and
// the tempo survives closing and reopening and a saved state.

#include "EditorHelpers.h"
#include "Focus.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
/** Transparent, in front of the release-sync group's controls: painted whenever any part of
    the group where they lie is painted. (The group's edges lie under its neighbours' edges, the
    output meter column's and the lower knobs', whose own repaints reach them.) */
struct PaintCounter : juce::Component
{
    void watch (Gui::SyncGroup& group)
    {
        juce::Rectangle<int> controls;

        for (auto* child : group.getChildren())
            controls = controls.isEmpty() ? child->getBounds() : controls.getUnion (child->getBounds());

        setBounds (controls);
        group.addAndMakeVisible (*this);
    }

    PaintCounter()
    {
        setInterceptsMouseClicks (false, false);
        setOpaque (false);
    }

    void paint (juce::Graphics&) override { ++paints; }

    int paints = 0;
};

/** The panel in a window of its own on the screen. */
struct PanelWindow
{
    explicit PanelWindow (OrvCompressorAudioProcessor& processor) : panel (processor)
    {
        panel.setSize (650, 546);
        panel.setTopLeftPosition (40, 40);
        panel.addToDesktop (0);
        panel.setVisible (true);
        panel.toFront (true);

        counter.watch (panel.syncGroup);

        runMessageLoopFor (400); // mapped and painted once
    }

    ~PanelWindow() { panel.syncGroup.removeChildComponent (&counter); }

    Gui::AdvancedGUI panel;
    PaintCounter counter;
};

void useTypedTempo (ProcessorHarness& h)
{
    h.useAdvancedInterface();
    h.set ("setManualBPM", 1.0f);
}
} // namespace

TEST (TypedTempoOnScreen, TheGroupStaysStillAndWritesNothingWhileNothingChanges)
{
    ProcessorHarness h;
    useTypedTempo (h);
    h.set ("bpm", 95.0f);
    HostNotifications notifications (h.processor);

    PanelWindow window (h.processor);
    ASSERT_TRUE (window.panel.isShowing());
    EXPECT_EQ (window.panel.syncGroup.bpmEditor.getText(), "95");
    EXPECT_FALSE (window.panel.syncGroup.bpmEditor.isReadOnly());

    window.counter.paints = 0;
    runMessageLoopFor (1000);

    EXPECT_LE (window.counter.paints, 5);
    EXPECT_EQ (notifications.count (h.parameter ("bpm")), 0);
    EXPECT_TRUE (notifications.counts.empty());
    EXPECT_EQ (h.get ("bpm"), 95.0f);
}

TEST (TypedTempoOnScreen, ATypedTempoCommittedByLeavingTheBoxReachesTheEngineAndStays)
{
    ProcessorHarness h;
    useTypedTempo (h);
    h.set ("syncChoices", 4.0f); // "8": half a beat
    h.process (480, constant (0.0f));

    {
        PanelWindow window (h.processor);
        auto& box = window.panel.syncGroup.bpmEditor;
        EXPECT_EQ (box.getText(), "120");

        ASSERT_TRUE (focus (box));

        typeOver (box, "95");

        // Typing alone hands nothing over.
        runMessageLoopFor (200);
        EXPECT_EQ (h.get ("bpm"), 120.0f);

        // The user moves on to another control (the note values, whose click leaves the focus
        // with the group): the edit is committed.
        HostNotifications notifications (h.processor);
        window.panel.syncGroup.noteValueBox.grabKeyboardFocus();
        runMessageLoopFor (200);
        EXPECT_FALSE (box.hasKeyboardFocus (true));
        EXPECT_EQ (h.get ("bpm"), 95.0f);
        EXPECT_EQ (notifications.count (h.parameter ("bpm")), 1);

        h.process (480, constant (0.0f));
        EXPECT_EQ (h.processor.compressor.currentBpm.load(), 95.0f);
        EXPECT_FLOAT_EQ (h.processor.compressor.tempoReleaseMs, (float) (60000.0 / 95.0) * 0.5f);

        // Still again once committed.
        window.counter.paints = 0;
        runMessageLoopFor (1000);
        EXPECT_LE (window.counter.paints, 5);
        EXPECT_EQ (notifications.count (h.parameter ("bpm")), 1);
    }

    // Closed and opened again.
    {
        HostNotifications notifications (h.processor);
        PanelWindow window (h.processor);
        EXPECT_EQ (window.panel.syncGroup.bpmEditor.getText(), "95");
        EXPECT_TRUE (notifications.counts.empty());
    }

    // Saved and restored into another instance.
    juce::MemoryBlock state;
    h.processor.getStateInformation (state);

    ProcessorHarness restored;
    restored.processor.setStateInformation (state.getData(), (int) state.getSize());
    restored.process (480, constant (0.0f));
    EXPECT_EQ (restored.processor.compressor.currentBpm.load(), 95.0f);

    PanelWindow window (restored.processor);
    EXPECT_EQ (window.panel.syncGroup.bpmEditor.getText(), "95");
    EXPECT_FALSE (window.panel.syncGroup.bpmEditor.isReadOnly());
}

//==============================================================================
namespace
{
/** The plug-in's editor in a window of its own, as a host opens it. */
struct EditorWindow
{
    explicit EditorWindow (OrvCompressorAudioProcessor& processor) : editor (processor)
    {
        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (0);
        editor->setVisible (true);
        editor->toFront (true);

        panel = visiblePanel<Gui::AdvancedGUI> (*editor);

        if (panel != nullptr)
            counter.watch (panel->syncGroup);

        runMessageLoopFor (400);
    }

    ~EditorWindow()
    {
        if (panel != nullptr)
            panel->syncGroup.removeChildComponent (&counter);
    }

    OpenEditor editor;
    Gui::AdvancedGUI* panel = nullptr;
    PaintCounter counter;
};
} // namespace

TEST (TypedTempoOnScreen, TheEditorInTypedTempoModeStaysStillAndKeepsTheTempo)
{
    ProcessorHarness h;
    useTypedTempo (h);
    h.process (480, constant (0.0f));
    HostNotifications notifications (h.processor);

    {
        EditorWindow window (h.processor);
        ASSERT_NE (window.panel, nullptr);
        ASSERT_TRUE (window.panel->isShowing());
        EXPECT_EQ (window.editor->getWidth(), 650);
        auto& box = window.panel->syncGroup.bpmEditor;
        EXPECT_EQ (box.getText(), "120");

        window.counter.paints = 0;
        runMessageLoopFor (1000);
        EXPECT_LE (window.counter.paints, 5);
        EXPECT_TRUE (notifications.counts.empty());

        ASSERT_TRUE (focus (box));
        typeOver (box, "132");

        box.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        runMessageLoopFor (100);
        EXPECT_EQ (h.get ("bpm"), 132.0f);
        EXPECT_EQ (notifications.count (h.parameter ("bpm")), 1);
    }

    h.process (480, constant (0.0f));
    EXPECT_EQ (h.processor.compressor.currentBpm.load(), 132.0f);

    notifications.clear();
    EditorWindow reopened (h.processor);
    ASSERT_NE (reopened.panel, nullptr);
    EXPECT_EQ (reopened.panel->syncGroup.bpmEditor.getText(), "132");
    EXPECT_TRUE (notifications.counts.empty());
}
