// The advanced panel off screen: attachments, layout, enablement, the 4x / 8x switches and the
// oversampler rebuild requests it raises.

#include "EditorHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace
{
using Settings = std::vector<std::pair<const char*, float>>;

// Writes each pair through the harness in list order, so when two entries touch the same parameter
// the later one wins; an empty list leaves the defaults.
void apply (ProcessorHarness& h, const Settings& settings)
{
    for (const auto& [id, value] : settings)
        h.set (id, value);
}

/** Every control of the panel and of its release-sync group, by a short name. */
std::map<std::string, juce::Component*> controlsOf (Gui::AdvancedGUI& p)
{
    // The keys are the panel's own short names, not parameter IDs ("limit" for "limitGr",
    // "autoMakeup" for "makeup"). The 27 entries are what the bypass test counts, and the meters
    // and histogram are not among them.
    return {
        { "threshold", &p.thresholdSlider },    { "ratio", &p.ratioSlider },
        { "attack", &p.attackSlider },          { "release", &p.releaseSlider },
        { "output", &p.outputSlider },          { "knee", &p.kneeSlider },
        { "limit", &p.limitSlider },            { "mix", &p.mixSlider },
        { "releaseHold", &p.releaseHoldSlider }, { "autoMakeup", &p.autoMakeupButton },
        { "autoRelease", &p.autoReleaseButton }, { "showKnee", &p.showKneeButton },
        { "autoAttack", &p.autoAttackButton },   { "autoKnee", &p.autoKneeButton },
        { "autoThreshold", &p.autoThresholdButton }, { "sidechain", &p.sidechainButton },
        { "simple", &p.simpleButton },           { "oversampling", &p.oversamplingButton },
        { "os4x", &p.os4xButton },               { "os8x", &p.os8xButton },
        { "bypass", &p.bypassButton },           { "sync", &p.syncGroup.syncButton },
        { "hold", &p.syncGroup.holdButton },     { "shift", &p.syncGroup.shiftButton },
        { "bpm", &p.syncGroup.bpmButton },       { "noteValue", &p.syncGroup.noteValueBox },
        { "bpmEditor", &p.syncGroup.bpmEditor },
    };
}

// Collects the names whose component reports itself disabled. juce::Component::isEnabled also
// answers false under a disabled parent, so a disabled sync group would list all five of its
// children. The sorted set lets the tests compare against expected sets regardless of order.
std::set<std::string> disabledControlsOf (Gui::AdvancedGUI& panel)
{
    std::set<std::string> disabled;

    for (const auto& [name, component] : controlsOf (panel))
        if (! component->isEnabled())
            disabled.insert (name);

    return disabled;
}

} // namespace

//==============================================================================
TEST (AdvancedPanel, EveryControlIsAttachedToItsParameterBothWays)
{
    // Each row holds a parameter ID, the control attached to it, and parameter values written
    // before the panel opens, in the click direction only. Knobs wrapped in their own components
    // are reached through their inner slider, so the type dispatch below sees a juce::Slider.
    const struct
    {
        const char* id;
        std::function<juce::Component& (Gui::AdvancedGUI&)> control;
        Settings beforeClick; // what makes a button usable for the click
    } cases[] = {
        { "simpleInterface", [] (auto& p) -> juce::Component& { return p.simpleButton; }, {} },
        { "threshold", [] (auto& p) -> juce::Component& { return p.thresholdSlider.slider; }, {} },
        { "ratio", [] (auto& p) -> juce::Component& { return p.ratioSlider; }, {} },
        { "attack", [] (auto& p) -> juce::Component& { return p.attackSlider; }, {} },
        { "release", [] (auto& p) -> juce::Component& { return p.releaseSlider; }, {} },
        { "output", [] (auto& p) -> juce::Component& { return p.outputSlider; }, {} },
        { "knee", [] (auto& p) -> juce::Component& { return p.kneeSlider.slider; }, {} },
        { "limitGr", [] (auto& p) -> juce::Component& { return p.limitSlider.slider; }, {} },
        { "mix", [] (auto& p) -> juce::Component& { return p.mixSlider; }, {} },
        { "releaseHold", [] (auto& p) -> juce::Component& { return p.releaseHoldSlider.slider; }, {} },
        { "bypass", [] (auto& p) -> juce::Component& { return p.bypassButton; }, {} },
        { "makeup", [] (auto& p) -> juce::Component& { return p.autoMakeupButton; }, {} },
        { "autoRelease", [] (auto& p) -> juce::Component& { return p.autoReleaseButton; }, {} },
        { "autoAttack", [] (auto& p) -> juce::Component& { return p.autoAttackButton; }, {} },
        { "autoKnee", [] (auto& p) -> juce::Component& { return p.autoKneeButton; }, {} },
        { "autoThreshold", [] (auto& p) -> juce::Component& { return p.autoThresholdButton; }, {} },
        { "showKnee", [] (auto& p) -> juce::Component& { return p.showKneeButton; }, {} },
        { "sidechainEnabled", [] (auto& p) -> juce::Component& { return p.sidechainButton; }, {} },
        { "oversampling", [] (auto& p) -> juce::Component& { return p.oversamplingButton; }, {} },
        { "os4X", [] (auto& p) -> juce::Component& { return p.os4xButton; }, { { "oversampling", 1.0f }, { "os4X", 0.0f }, { "os8X", 1.0f } } },
        { "os8X", [] (auto& p) -> juce::Component& { return p.os8xButton; }, { { "oversampling", 1.0f } } },
        { "syncReleaseToBpm", [] (auto& p) -> juce::Component& { return p.syncGroup.syncButton; }, {} },
        { "holdReleaseSync", [] (auto& p) -> juce::Component& { return p.syncGroup.holdButton; }, {} },
        { "shiftSyncHoldPosition", [] (auto& p) -> juce::Component& { return p.syncGroup.shiftButton; }, { { "holdReleaseSync", 1.0f } } },
        { "setManualBPM", [] (auto& p) -> juce::Component& { return p.syncGroup.bpmButton; }, {} },
        { "syncChoices", [] (auto& p) -> juce::Component& { return p.syncGroup.noteValueBox; }, {} },
    };

    for (const auto& c : cases)
    {
        // Tags every failure inside the loop with the parameter ID, since one test runs all 26
        // rows.
        SCOPED_TRACE (c.id);
        // Host -> control.
        {
            // A fresh harness and panel for each direction, so the value written here cannot make
            // the click below a no-op.
            ProcessorHarness h;
            auto panel = openAdvancedPanel (h.processor);
            auto& parameter = h.parameter (c.id);
            auto& component = c.control (*panel);

            if (auto* slider = dynamic_cast<juce::Slider*> (&component))
            {
                // Writes the plain value at 0.3 of the normalised range. The tolerance is 1e-4 of
                // the range length, so a 60-unit range allows 0.006 for rounding in the slider.
                const float value = parameter.convertFrom0to1 (0.3f);
                h.set (c.id, value);
                EXPECT_NEAR (slider->getValue(), value, 1.0e-4 * (double) parameter.getNormalisableRange().getRange().getLength());
            }
            else if (auto* button = dynamic_cast<juce::Button*> (&component))
            {
                // Checks that the button first shows the state it opened with, then that flipping
                // the parameter from the host flips it; 0.5 splits on from off.
                const bool wasOn = h.get (c.id) >= 0.5f;
                EXPECT_EQ (button->getToggleState(), wasOn);
                h.set (c.id, wasOn ? 0.0f : 1.0f);
                EXPECT_EQ (button->getToggleState(), ! wasOn);
            }
            else if (auto* box = dynamic_cast<juce::ComboBox*> (&component))
            {
                // The box opens on the first choice's text; writing 1 selects index 1, which also
                // changes the shown text.
                EXPECT_EQ (box->getText(), "1/2 Notes");
                h.set (c.id, 1.0f);
                EXPECT_EQ (box->getSelectedItemIndex(), 1);
                EXPECT_EQ (box->getText(), "1/16 Notes");
            }
            else
            {
                // Any other control type fails the row, so each accessor must reach a Slider,
                // Button or ComboBox.
                ADD_FAILURE() << "unexpected control";
            }
        }

        // Control -> host.
        {
            ProcessorHarness h;
            // Written before opening so that the button is enabled when the panel is built; the
            // ASSERT below stops the row if it is not. For os4X, 8x on and 4x off make the click
            // turn 4x on; shiftSyncHoldPosition needs the beat-grid hold to be usable.
            apply (h, c.beforeClick);
            auto panel = openAdvancedPanel (h.processor);
            auto& parameter = h.parameter (c.id);
            auto& component = c.control (*panel);

            if (auto* slider = dynamic_cast<juce::Slider*> (&component))
            {
                const float value = parameter.convertFrom0to1 (0.7f);
                // Synchronous notification makes the attachment write the parameter before the
                // next line reads it; 0.7 is a different point from the host direction's 0.3.
                slider->setValue (value, juce::sendNotificationSync);
                EXPECT_NEAR (h.get (c.id), value, 1.0e-4f * parameter.getNormalisableRange().getRange().getLength());
            }
            else if (auto* button = dynamic_cast<juce::Button*> (&component))
            {
                const bool wasOn = h.get (c.id) >= 0.5f;
                ASSERT_TRUE (button->isEnabled());
                // After the click, both the button and the parameter must show the flipped state,
                // with the parameter exactly at 0 or 1.
                click (*button);
                EXPECT_EQ (button->getToggleState(), ! wasOn);
                EXPECT_EQ (h.get (c.id), wasOn ? 0.0f : 1.0f);
            }
            else if (auto* box = dynamic_cast<juce::ComboBox*> (&component))
            {
                h.set ("syncReleaseToBpm", 1.0f); // the note value is usable in the tempo modes
                // Item IDs sit one above the choice index here: ID 6 selects index 5, the sixth
                // choice, and the parameter reads 5, just as index 1 matched a value of 1 above.
                box->setSelectedId (6, juce::sendNotificationSync);
                EXPECT_EQ (h.get (c.id), 5.0f); // "1/1 Notes": "16", the last choice
            }
        }
    }
}

TEST (AdvancedPanel, KnobsShowTheirValuesInTheirOwnUnits)
{
    ProcessorHarness h;
    auto panel = openAdvancedPanel (h.processor);

    const struct
    {
        const char* name;
        juce::Slider& knob;
        const char* suffix;
    } cases[] = {
        { "ratio: a ratio, 4.0:1", panel->ratioSlider, ":1" },
        { "attack", panel->attackSlider, " ms" },
        { "release", panel->releaseSlider, " ms" },
        { "output", panel->outputSlider, " dB" },
        { "mix", panel->mixSlider, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each knob must be drawn by the advanced panel's look; a failed cast gives null, and the
        // ASSERT ends that row before the dereference.
        auto* look = dynamic_cast<GeneralSliderLAF*> (&c.knob.getLookAndFeel());
        ASSERT_NE (look, nullptr);
        // The mix row expects an empty suffix, so its value is shown bare.
        EXPECT_EQ (look->suffix, c.suffix);
    }

    // What the ratio knob shows of 4 while it is dragged: its value with one decimal and the suffix.
    h.set ("ratio", 4.0f);
    // Rebuilds knobText's dragged form by hand: juce::String (4.0, 1) gives "4.0", and the look's
    // suffix ":1" is appended; no drag is simulated.
    EXPECT_EQ (juce::String (panel->ratioSlider.getValue(), 1) + dynamic_cast<GeneralSliderLAF&> (panel->ratioSlider.getLookAndFeel()).suffix, "4.0:1");

    // The hold and knee knobs keep their suffix in their own component rather than in a shared
    // look.
    EXPECT_EQ (panel->releaseHoldSlider.suffix, " ms");
    EXPECT_EQ (panel->kneeSlider.suffix, " dB");

    // All nine knobs, wrapped or not, must have a drag sensitivity of 1000 pixels for the full
    // range.
    for (auto* slider : { (juce::Slider*) &panel->thresholdSlider, &panel->ratioSlider, &panel->attackSlider, &panel->releaseSlider,
                          &panel->outputSlider, (juce::Slider*) &panel->kneeSlider, (juce::Slider*) &panel->limitSlider,
                          &panel->mixSlider, (juce::Slider*) &panel->releaseHoldSlider })
        EXPECT_EQ (slider->getMouseDragSensitivity(), 1000);

    // Every button drawn by the segment look toggles on click from the start.
    for (auto* button : { (juce::Button*) &panel->autoAttackButton, (juce::Button*) &panel->autoReleaseButton,
                          (juce::Button*) &panel->syncGroup.syncButton, (juce::Button*) &panel->syncGroup.holdButton,
                          (juce::Button*) &panel->syncGroup.shiftButton, (juce::Button*) &panel->syncGroup.bpmButton })
        EXPECT_TRUE (button->getClickingTogglesState());
}

TEST (AdvancedPanel, LaysItsControlsOut)
{
    ProcessorHarness h;
    auto panel = openAdvancedPanel (h.processor);
    auto& p = *panel;

    // Expected bounds are relative to each control's parent: panel members in panel coordinates,
    // the last five in the sync group's. The panel's width works out as 54 + 542 + 54 = 650, with
    // the histogram filling the gap between the two 54 px meters, which reach down to y 364 where
    // the threshold knob begins.
    const struct
    {
        const char* name;
        juce::Component& component;
        juce::Rectangle<int> bounds;
    } cases[] = {
        { "outputMeter", p.outputMeter, { 596, 45, 54, 319 } },
        { "histogram", p.histogram, { 54, 62, 542, 302 } },
        { "inputMeter", p.inputMeter, { 0, 45, 54, 319 } },
        { "bypass", p.bypassButton, { 618, 10, 25, 25 } },
        { "threshold", p.thresholdSlider, { 54, 364, 100, 100 } },
        { "ratio", p.ratioSlider, { 164, 374, 70, 70 } },
        { "autoAttack", p.autoAttackButton, { 237, 374, 47, 30 } },
        { "autoRelease", p.autoReleaseButton, { 284, 374, 47, 30 } },
        { "autoThreshold", p.autoThresholdButton, { 54, 444, 35, 20 } },
        { "showKnee", p.showKneeButton, { 3, 369, 65, 25 } },
        { "attack", p.attackSlider, { 334, 374, 70, 70 } },
        { "release", p.releaseSlider, { 416, 374, 70, 70 } },
        { "autoKnee", p.autoKneeButton, { 159, 443, 35, 20 } },
        { "syncGroup", p.syncGroup, { 498, 363, 150, 100 } },
        { "limit", p.limitSlider, { 54, 454, 100, 40 } },
        { "knee", p.kneeSlider, { 164, 454, 100, 40 } },
        { "releaseHold", p.releaseHoldSlider, { 401, 454, 100, 40 } },
        { "output", p.outputSlider, { 566, 461, 50, 50 } },
        { "mix", p.mixSlider, { 506, 461, 50, 50 } },
        { "autoMakeup", p.autoMakeupButton, { 620, 491, 35, 20 } },
        { "simple", p.simpleButton, { 3, 514, 63, 30 } },
        { "sidechain", p.sidechainButton, { 285, 517, 80, 24 } },
        { "oversampling", p.oversamplingButton, { 587, 519, 20, 20 } },
        { "os4x", p.os4xButton, { 607, 519, 20, 20 } },
        { "os8x", p.os8xButton, { 627, 519, 20, 20 } },
        { "group: tempo box", p.syncGroup.bpmEditor, { 50, 35, 50, 50 } },
        { "group: note values", p.syncGroup.noteValueBox, { 25, 10, 100, 20 } },
        { "group: Sync", p.syncGroup.syncButton, { 0, 35, 50, 25 } },
        { "group: Bpm", p.syncGroup.bpmButton, { 0, 60, 50, 25 } },
        { "group: Hold", p.syncGroup.holdButton, { 100, 35, 50, 25 } },
        { "group: Shift", p.syncGroup.shiftButton, { 100, 60, 50, 25 } },
    };

    // Streams the name into each failure, since the rectangles alone do not say which control
    // moved.
    for (const auto& c : cases)
        EXPECT_EQ (c.component.getBounds(), c.bounds) << c.name;

    // The group gets the same bounds from the same integer halves at 151 x 101.
    p.syncGroup.setSize (151, 101);
    EXPECT_EQ (p.syncGroup.bpmEditor.getBounds(), juce::Rectangle<int> (50, 35, 50, 50));
    EXPECT_EQ (p.syncGroup.shiftButton.getBounds(), juce::Rectangle<int> (100, 60, 50, 25));

    // At another size the same rules place everything.
    p.setSize (300, 300);
    // At 300 wide a meter is 25, the same share as 54 of 650 (about 24.9, rounded), and the
    // histogram fills the 250 left between the two meters.
    EXPECT_EQ (p.histogram.getBounds(), juce::Rectangle<int> (25, 34, 250, 166));
    EXPECT_EQ (p.inputMeter.getWidth(), 25);
}

TEST (AdvancedPanel, PaintsItsBandsAndShowsTheArtwork)
{
    ProcessorHarness h;
    auto panel = openAdvancedPanel (h.processor);
    // Renders the panel off screen; every check below reads pixels of this one image.
    const auto image = snapshotOf (*panel);

    // The black header and foot bands, the panel colour between them (points no control covers).
    EXPECT_EQ (image.getPixelAt (450, 40).getARGB(), 0xff000000u);
    EXPECT_EQ (image.getPixelAt (450, 540).getARGB(), 0xff000000u);
    EXPECT_EQ (image.getPixelAt (300, 505).getARGB(), 0xff171717u);
    EXPECT_EQ (image.getPixelAt (5, 505).getARGB(), 0xff171717u);

    // Both pieces of artwork were parsed, fitted into the header and drawn there.
    int lit = 0;

    // Scans the 45 px header band above the meters across the full 650 width; a plain black band
    // has brightness 0, so every pixel over 0.5 belongs to something drawn on it.
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 650; ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.5f)
                ++lit;

    // The bound is a floor, not an exact count, so it holds across small changes in how the
    // artwork is scaled; an undrawn header gives 0.
    EXPECT_GT (lit, 100);
}

//==============================================================================
TEST (AdvancedPanel, EnablesTheControlsTheSwitchStatesLeaveUsable)
{
    // Controls disabled by the parameters at their defaults: the automatic make-up is on (so
    // the output knob is off), oversampling is off, and the manual release mode leaves "Shift",
    // the note values and the tempo box unusable.
    const std::set<std::string> atDefaults { "output", "os4x", "os8x", "shift", "noteValue", "bpmEditor" };
    // All 27 names except bypass and simple: under bypass only those two stay usable, whatever
    // else is on.
    const std::set<std::string> everythingButBypassAndFace { "threshold", "ratio", "attack", "release", "output", "knee",
                                                             "limit", "mix", "releaseHold", "autoMakeup", "autoRelease",
                                                             "showKnee", "autoAttack", "autoKnee", "autoThreshold",
                                                             "sidechain", "oversampling", "os4x", "os8x", "sync", "hold",
                                                             "shift", "bpm", "noteValue", "bpmEditor" };

    // Copies the base, adds, then removes; removal runs last, so a name in both lists ends up
    // usable. For example, with (atDefaults, {"release"}, {"shift"}) gives output, os4x, os8x,
    // noteValue, bpmEditor and release.
    const auto with = [] (std::set<std::string> base, std::set<std::string> add, std::set<std::string> remove = {})
    {
        base.insert (add.begin(), add.end());

        for (const auto& name : remove)
            base.erase (name);

        return base;
    };

    // Rows pair switch settings with the exact set of disabled controls. The ranking they fix:
    // beat-grid hold over host sync over automatic release, typed tempo over automatic release,
    // and automatic release only while the hold time is at most 1 ms; a hold of 200 ms gives back
    // the defaults' set.
    const struct
    {
        const char* name;
        Settings settings;
        std::set<std::string> disabled;
    } cases[] = {
        { "defaults", {}, atDefaults },
        { "every switch off: manual release", { { "makeup", 0 }, { "os4X", 0 }, { "showKnee", 0 }, { "simpleInterface", 0 } },
          { "os4x", "os8x", "shift", "noteValue", "bpmEditor" } },
        { "automatic release: the hold-release time stays usable",
          { { "autoRelease", 1 } },
          with (atDefaults, { "release", "hold", "sync", "bpm" }) },
        { "automatic release under a release hold above 1 ms: the hold decides",
          { { "autoRelease", 1 }, { "releaseHold", 200 } },
          atDefaults },
        { "release hold at 1 ms: automatic release", { { "autoRelease", 1 }, { "releaseHold", 1 } }, with (atDefaults, { "release", "hold", "sync", "bpm" }) },
        { "beat-grid hold", { { "holdReleaseSync", 1 } }, with (atDefaults, { "releaseHold", "autoRelease", "sync", "bpm" }, { "shift", "noteValue" }) },
        { "beat-grid hold outranks automatic release", { { "holdReleaseSync", 1 }, { "autoRelease", 1 } },
          with (atDefaults, { "releaseHold", "autoRelease", "sync", "bpm" }, { "shift", "noteValue" }) },
        { "host sync", { { "syncReleaseToBpm", 1 } }, with (atDefaults, { "release", "releaseHold", "autoRelease", "hold", "bpm" }, { "noteValue" }) },
        { "host sync outranks automatic release", { { "syncReleaseToBpm", 1 }, { "autoRelease", 1 } },
          with (atDefaults, { "release", "releaseHold", "autoRelease", "hold", "bpm" }, { "noteValue" }) },
        { "beat-grid hold outranks host sync", { { "syncReleaseToBpm", 1 }, { "holdReleaseSync", 1 } },
          with (atDefaults, { "releaseHold", "autoRelease", "sync", "bpm" }, { "shift", "noteValue" }) },
        { "typed tempo", { { "setManualBPM", 1 } }, with (atDefaults, { "release", "releaseHold", "autoRelease", "hold", "sync" }, { "noteValue", "bpmEditor" }) },
        { "typed tempo outranks automatic release", { { "setManualBPM", 1 }, { "autoRelease", 1 } },
          with (atDefaults, { "release", "releaseHold", "autoRelease", "hold", "sync" }, { "noteValue", "bpmEditor" }) },
        { "automatic threshold", { { "autoThreshold", 1 } }, with (atDefaults, { "threshold" }) },
        { "automatic knee", { { "autoKnee", 1 } }, with (atDefaults, { "ratio", "knee" }) },
        { "automatic attack", { { "autoAttack", 1 } }, with (atDefaults, { "attack" }) },
        { "make-up off", { { "makeup", 0 } }, with (atDefaults, {}, { "output" }) },
        { "oversampling on", { { "oversampling", 1 } }, with (atDefaults, {}, { "os4x", "os8x" }) },
        { "bypass", { { "bypass", 1 } }, everythingButBypassAndFace },
        { "bypass with every other switch on",
          { { "bypass", 1 }, { "autoRelease", 1 }, { "autoKnee", 1 }, { "oversampling", 1 }, { "setManualBPM", 1 } },
          everythingButBypassAndFace },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // The switches as a restored state leaves them before the editor opens...
        {
            // Settings in place before the panel exists test how the panel reads the state when it
            // is built.
            ProcessorHarness h;
            apply (h, c.settings);
            auto panel = openAdvancedPanel (h.processor);
            EXPECT_EQ (disabledControlsOf (*panel), c.disabled);
        }

        // ... and as the host changes them while it is open.
        {
            // The same settings written after opening test the panel's reaction to parameter
            // changes; both routes must end on the same set.
            ProcessorHarness h;
            auto panel = openAdvancedPanel (h.processor);
            apply (h, c.settings);
            EXPECT_EQ (disabledControlsOf (*panel), c.disabled);
        }
    }
}

TEST (AdvancedPanel, BypassOffRestoresTheEnablementOfTheSwitchStates)
{
    ProcessorHarness h;
    // Automatic release and oversampling are on at opening, so the set recorded as before differs
    // from the defaults' set in release, hold, sync, bpm and the two factor switches.
    h.set ("autoRelease", 1.0f);
    h.set ("oversampling", 1.0f);
    auto panel = openAdvancedPanel (h.processor);
    const auto before = disabledControlsOf (*panel);
    // The knee display is on at the defaults.
    EXPECT_TRUE (panel->histogram.showKnee);

    h.set ("bypass", 1.0f);
    // 25 of 27: only the bypass and simple buttons stay enabled.
    EXPECT_EQ (disabledControlsOf (*panel).size(), controlsOf (*panel).size() - 2);
    EXPECT_TRUE (panel->bypassButton.isEnabled());
    EXPECT_TRUE (panel->simpleButton.isEnabled());

    // Changes while bypassed wait until bypass is off again.
    h.set ("showKnee", 0.0f);
    h.set ("autoRelease", 0.0f);
    // Still the old state: the histogram keeps the knee shown, and release stays disabled even
    // though automatic release is now off.
    EXPECT_TRUE (panel->histogram.showKnee);
    EXPECT_FALSE (panel->releaseSlider.isEnabled());

    // Turning bypass off by a click applies the waiting changes: the knee display goes off and
    // release becomes usable. The expected set is the defaults' set minus os4x and os8x, since
    // oversampling is still on.
    click (panel->bypassButton);
    EXPECT_EQ (h.get ("bypass"), 0.0f);
    EXPECT_FALSE (panel->histogram.showKnee);
    EXPECT_TRUE (panel->releaseSlider.isEnabled());
    EXPECT_EQ (disabledControlsOf (*panel), (std::set<std::string> { "output", "shift", "noteValue", "bpmEditor" }));

    // Turning automatic release back on restores exactly the set recorded before bypass, so the
    // enablement is worked out from the current parameters each time.
    h.set ("autoRelease", 1.0f);
    EXPECT_EQ (disabledControlsOf (*panel), before);
}

TEST (AdvancedPanel, TheReleaseModeFollowsTheHoldReleaseTime)
{
    ProcessorHarness h;
    // Opens in automatic release: the release knob is off, while the hold knob stays usable as the
    // way out.
    h.set ("autoRelease", 1.0f);
    auto panel = openAdvancedPanel (h.processor);
    EXPECT_FALSE (panel->releaseSlider.isEnabled());
    EXPECT_TRUE (panel->releaseHoldSlider.isEnabled());

    // Raised above 1 ms, the hold takes over from the automatic release, with the release time.
    panel->releaseHoldSlider.slider.setValue (300.0, juce::sendNotificationSync);
    EXPECT_EQ (h.get ("releaseHold"), 300.0f);
    EXPECT_TRUE (panel->releaseSlider.isEnabled());
    EXPECT_TRUE (panel->syncGroup.holdButton.isEnabled());

    // Back to 0 from the host, which is not above 1 ms, so automatic release returns and disables
    // release and the Hold switch again.
    h.set ("releaseHold", 0.0f);
    EXPECT_FALSE (panel->releaseSlider.isEnabled());
    EXPECT_FALSE (panel->syncGroup.holdButton.isEnabled());
    EXPECT_TRUE (panel->releaseHoldSlider.isEnabled());
}

//==============================================================================
TEST (AdvancedPanel, OpeningPaintingAndClosingWriteNoParameter)
{
    // Rows include 4x and 8x both on, a state the panel's own click rule never produces, and every
    // switch on at once.
    const struct
    {
        const char* name;
        Settings settings;
    } cases[] = {
        { "defaults", {} },
        { "4x and 8x both on", { { "oversampling", 1 }, { "os4X", 1 }, { "os8X", 1 } } },
        { "typed tempo", { { "setManualBPM", 1 }, { "bpm", 95 } } },
        { "every switch on", { { "bypass", 1 }, { "autoRelease", 1 }, { "autoAttack", 1 }, { "autoKnee", 1 },
                               { "autoThreshold", 1 }, { "sidechainEnabled", 1 }, { "oversampling", 1 }, { "os8X", 1 },
                               { "holdReleaseSync", 1 }, { "syncReleaseToBpm", 1 }, { "setManualBPM", 1 },
                               { "shiftSyncHoldPosition", 1 }, { "simpleInterface", 0 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness h;
        apply (h, c.settings);
        // One block of a 440 Hz sine runs before the snapshot, so anything the first block writes
        // is already in place.
        h.process (512, sine (48000.0, 0.5f, 440.0));

        // The processor's own timer brings the simple interface's preset values into its
        // parameters; then nothing more is written by the processor, nor by the panel.
        h.processor.timerCallback();

        // The normalised value of every ranged parameter, by ID, taken after the processor has
        // settled.
        std::map<juce::String, float> before;

        for (auto* parameter : h.processor.getParameters())
            if (auto* withId = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                before[withId->getParameterID()] = withId->getValue();

        // Counting starts after the snapshot, so writes made while setting up the harness are not
        // counted.
        HostNotifications notifications (h.processor);

        // Two openings, so a write made by a closing panel, or by reopening over leftover state,
        // is caught too.
        for (int opening = 0; opening < 2; ++opening)
        {
            auto panel = openAdvancedPanel (h.processor);
            runMessageLoopFor (250); // the panel's timers tick
            juce::ignoreUnused (snapshotOf (*panel));
            // A second snapshot of only the sync group's area, which paints the group by itself as
            // a partial repaint would.
            juce::ignoreUnused (panel->createComponentSnapshot (panel->syncGroup.getBounds()));
            // Runs anything queued asynchronously before the panel is destroyed, so delayed writes
            // happen inside the counted window.
            dispatchPendingMessages();
        }

        // No host notification for any parameter, and each value below must be exactly unchanged,
        // which also catches writes that do not notify the host.
        EXPECT_TRUE (notifications.counts.empty());

        for (auto* parameter : h.processor.getParameters())
        {
            if (auto* withId = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            {
                EXPECT_EQ (withId->getValue(), before[withId->getParameterID()]) << withId->getParameterID();
            }
        }
    }
}

TEST (AdvancedPanel, FourAndEightTimesAreExclusiveOnTheUsersClicksOnly)
{
    // The click rule: clicking the switch that is off turns it on and the other off; clicking the
    // only one that is on leaves it on; with both on, the clicked one goes off and the other
    // stays.
    const struct
    {
        const char* name;
        bool fourBefore, eightBefore, clickFour;
        bool fourAfter, eightAfter;
    } cases[] = {
        { "4x on, click 8x", true, false, false, false, true },
        { "8x on, click 4x", false, true, true, true, false },
        { "4x on, click 4x: stays on", true, false, true, true, false },
        { "8x on, click 8x: stays on", false, true, false, false, true },
        { "both on, click 8x: off", true, true, false, true, false },
        { "both on, click 4x: off", true, true, true, false, true },
        { "neither, click 4x", false, false, true, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness h;
        // Oversampling is on, so both factor switches are enabled and can be clicked.
        h.set ("oversampling", 1.0f);
        h.set ("os4X", c.fourBefore ? 1.0f : 0.0f);
        h.set ("os8X", c.eightBefore ? 1.0f : 0.0f);
        auto panel = openAdvancedPanel (h.processor);

        // The panel shows both as the state holds them, and writes nothing of its own.
        EXPECT_EQ (panel->os4xButton.getToggleState(), c.fourBefore);
        EXPECT_EQ (panel->os8xButton.getToggleState(), c.eightBefore);

        click (c.clickFour ? panel->os4xButton : panel->os8xButton);

        EXPECT_EQ (h.get ("os4X"), c.fourAfter ? 1.0f : 0.0f);
        EXPECT_EQ (h.get ("os8X"), c.eightAfter ? 1.0f : 0.0f);
        EXPECT_EQ (panel->os4xButton.getToggleState(), c.fourAfter);
        EXPECT_EQ (panel->os8xButton.getToggleState(), c.eightAfter);
    }

    // The host may turn both on while the panel is open: the panel follows and writes nothing.
    ProcessorHarness h;
    // The default state has 4x on (checked below), so setting 8x from the host leaves both on.
    auto panel = openAdvancedPanel (h.processor);
    HostNotifications notifications (h.processor);
    h.set ("os8X", 1.0f);
    // Cleared after the host's own write, so only what the panel writes in response would be
    // counted.
    notifications.clear();
    // Lets the panel handle any asynchronous parameter update before the checks.
    dispatchPendingMessages();
    EXPECT_TRUE (panel->os4xButton.getToggleState());
    EXPECT_TRUE (panel->os8xButton.getToggleState());
    EXPECT_EQ (h.get ("os4X"), 1.0f);
    EXPECT_TRUE (notifications.counts.empty());
}

//==============================================================================
TEST (AdvancedPanel, AClickOnAnOversamplingSwitchReachesTheNextBlock)
{
    // No request and no rebuild: the click sets the parameter, the next block takes it, the
    // timer tells the host the latency; processing is never suspended.
    ProcessorHarness h;
    h.useAdvancedInterface();
    h.set ("oversampling", 1.0f);
    // One block is processed first, so the oversampler exists at its starting factor of 4 before
    // any click.
    h.process (512, sine (48000.0, 0.5f, 440.0));
    auto panel = openAdvancedPanel (h.processor);
    ASSERT_EQ (h.processor.compressor.getOversamplerFactor(), 4);

    // Clicks run in sequence, each from the state the previous one left. Latency is 5 samples at
    // 8x and 4 at 4x; turning oversampling off gives 0 latency while the factor stays 8, and
    // turning it back on restores 5 without a change of factor.
    const struct
    {
        const char* name;
        std::function<juce::Button& (Gui::AdvancedGUI&)> button;
        bool oversampled;
        int factor, latency;
    } clicks[] = {
        { "8x", [] (auto& p) -> juce::Button& { return p.os8xButton; }, true, 8, 5 },
        { "8x again: stays on", [] (auto& p) -> juce::Button& { return p.os8xButton; }, true, 8, 5 },
        { "OS off", [] (auto& p) -> juce::Button& { return p.oversamplingButton; }, false, 8, 0 },
        { "OS on", [] (auto& p) -> juce::Button& { return p.oversamplingButton; }, true, 8, 5 },
        { "4x", [] (auto& p) -> juce::Button& { return p.os4xButton; }, true, 4, 4 },
    };

    for (const auto& c : clicks)
    {
        SCOPED_TRACE (c.name);
        click (c.button (*panel));
        // The next block picks up the new parameters; the processor's timer then publishes the
        // latency, which the host would read.
        h.process (512, sine (48000.0, 0.5f, 440.0));
        h.processor.timerCallback();

        EXPECT_EQ (h.processor.compressor.oversamplingOn, c.oversampled);
        EXPECT_EQ (h.processor.compressor.getOversamplerFactor(), c.factor);
        EXPECT_EQ (h.processor.getLatencySamples(), c.latency);
        // No row suspends processing, so a switch change never holds up the audio.
        EXPECT_FALSE (h.processor.isSuspended());
    }
}
