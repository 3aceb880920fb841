// The simple face inside an open editor: its attachments both ways, its enablement, its preset
// menu, which clicks ask for an oversampler rebuild, its layout and what it paints.

#include "EditorHelpers.h"
#include "MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
struct SimpleFace : testing::Test
{
    SimpleFace() { dispatchPendingMessages(); }

    ProcessorHarness h;
    OpenEditor editor { h.processor };
    SimpleFaceControls controls { simpleFaceOf (*editor) };
};
} // namespace

TEST_F (SimpleFace, EveryButtonFollowsItsParameterAndWritesIt)
{
    const struct
    {
        const char* id;
        juce::ToggleButton& button;
    } cases[] = {
        { "makeupSmallUI", controls.autoMakeup },
        { "bypass", controls.bypass },
        { "oversampleSmallUI", controls.oversampling },
        { "os8XSmallUI", controls.os8x },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);

        // Every switch usable: bypass off, oversampling on (unless it is the one under test).
        if (juce::String (c.id) != "bypass")
            h.set ("bypass", 0.0f);

        if (juce::String (c.id) != "oversampleSmallUI")
            h.set ("oversampleSmallUI", 1.0f);

        // Host -> button.
        for (const float value : { 1.0f, 0.0f })
        {
            h.set (c.id, value);
            EXPECT_EQ (c.button.getToggleState(), value >= 0.5f);
        }

        // Button -> host: a click makes one announced change.
        HostNotifications notifications (h.processor);
        click (c.button);
        EXPECT_TRUE (c.button.getToggleState());
        EXPECT_EQ (h.get (c.id), 1.0f);
        EXPECT_EQ (notifications.count (h.parameter (c.id)), 1);
    }

    h.set ("bypass", 0.0f);

    // 4x and 8x are exclusive on clicks: a click on 4x turns it on and 8x off.
    h.set ("oversampleSmallUI", 1.0f);
    h.set ("os4XSmallUI", 0.0f);
    h.set ("os8XSmallUI", 1.0f);
    EXPECT_FALSE (controls.os4x.getToggleState());
    click (controls.os4x);
    EXPECT_EQ (h.get ("os4XSmallUI"), 1.0f);
    EXPECT_EQ (h.get ("os8XSmallUI"), 0.0f);

    // The "Advanced" switch is on while the simple face is shown; a click leaves it.
    EXPECT_TRUE (controls.advanced.getToggleState());
    click (controls.advanced);
    EXPECT_EQ (h.get ("simpleInterface"), 0.0f);
    h.set ("simpleInterface", 1.0f);
    EXPECT_TRUE (controls.advanced.getToggleState());
}

TEST_F (SimpleFace, TheKnobAndTheOutputSliderFollowTheirParametersAndWriteThem)
{
    const struct
    {
        const char* id;
        juce::Slider& slider;
        float hostValue, userValue;
    } cases[] = {
        { "thresholdSmallUI", controls.knob, -32.0f, -7.0f },
        { "outputSmallUI", controls.output, 12.0f, 3.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);

        h.set (c.id, c.hostValue);
        EXPECT_NEAR (c.slider.getValue(), c.hostValue, 1.0e-4);

        // The user's drag ends in the slider's value.
        c.slider.setValue (c.userValue, juce::sendNotificationSync);
        EXPECT_NEAR (h.get (c.id), c.userValue, 1.0e-4f);
    }

    // The knob, not the outer control, carries the parameter and the name.
    EXPECT_EQ (controls.knob.getName(), "Threshold");
    EXPECT_EQ (controls.threshold.getName(), "");
    EXPECT_EQ (controls.knob.getMinimum(), -60.0);
    EXPECT_EQ (controls.knob.getMaximum(), 0.0);
}

TEST_F (SimpleFace, ThePresetMenuListsTheNinePresetsAndFollowsTheChoice)
{
    const char* const names[] = { "Vocal", "Drum Bus", "Kick Drum", "Snare Drum", "Automatic",
                                  "Mastering", "Sync", "Bass", "Guitar" };

    auto& box = controls.presets;
    ASSERT_EQ (box.getNumItems(), 9);

    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ (box.getItemText (i), names[i]);
        EXPECT_EQ (box.getItemId (i), i + 1);
    }

    EXPECT_EQ (box.getTextWhenNothingSelected(), "Presets");
    EXPECT_EQ (box.getSelectedItemIndex(), 0);

    h.set ("presetChoicesSmallUI", 5.0f);
    EXPECT_EQ (box.getSelectedId(), 6);
    EXPECT_EQ (box.getText(), "Mastering");

    box.setSelectedItemIndex (7, juce::sendNotificationSync);
    EXPECT_EQ (h.get ("presetChoicesSmallUI"), 7.0f);
}

TEST_F (SimpleFace, EnablementFollowsBypassMakeupAndOversampling)
{
    const struct
    {
        bool bypass, makeup, oversampling;
        bool knob, output, autoMakeup, os, os4x8x, presets;
    } cases[] = {
        { false, false, false, true, true, true, true, false, true },
        { false, true, false, true, false, true, true, false, true },
        { false, false, true, true, true, true, true, true, true },
        { false, true, true, true, false, true, true, true, true },
        { true, false, true, false, false, false, false, false, false },
        { true, true, false, false, false, false, false, false, false },
    };

    auto check = [this] (const auto& c)
    {
        EXPECT_EQ (controls.threshold.isEnabled(), c.knob);
        EXPECT_EQ (controls.knob.isEnabled(), c.knob); // disabled with its outer control
        EXPECT_EQ (controls.output.isEnabled(), c.output);
        EXPECT_EQ (controls.autoMakeup.isEnabled(), c.autoMakeup);
        EXPECT_EQ (controls.oversampling.isEnabled(), c.os);
        EXPECT_EQ (controls.os4x.isEnabled(), c.os4x8x);
        EXPECT_EQ (controls.os8x.isEnabled(), c.os4x8x);
        EXPECT_EQ (controls.presets.isEnabled(), c.presets);
        EXPECT_TRUE (controls.bypass.isEnabled());
        EXPECT_TRUE (controls.advanced.isEnabled());
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("bypass ") + (c.bypass ? "on" : "off") + ", make-up " + (c.makeup ? "on" : "off")
                      + ", oversampling " + (c.oversampling ? "on" : "off"));

        // Changed by the host while the face is open...
        h.set ("bypass", c.bypass ? 1.0f : 0.0f);
        h.set ("makeupSmallUI", c.makeup ? 1.0f : 0.0f);
        h.set ("oversampleSmallUI", c.oversampling ? 1.0f : 0.0f);
        check (c);

        // ... and found so by a new editor.
        OpenEditor another (h.processor);
        SimpleFaceControls fresh (simpleFaceOf (*another));
        EXPECT_EQ (fresh.output.isEnabled(), c.output);
        EXPECT_EQ (fresh.os8x.isEnabled(), c.os4x8x);
        EXPECT_EQ (fresh.presets.isEnabled(), c.presets);
        EXPECT_EQ (fresh.knob.isEnabled(), c.knob);
    }

    // Disabling keeps the switches' states and parameters.
    h.set ("bypass", 0.0f);
    h.set ("oversampleSmallUI", 0.0f);
    EXPECT_TRUE (controls.os4x.getToggleState());
    EXPECT_EQ (h.get ("os4XSmallUI"), 1.0f);
}

TEST_F (SimpleFace, ClickingEightXTurnsFourXOff)
{
    h.set ("oversampleSmallUI", 1.0f);
    ASSERT_TRUE (controls.os4x.getToggleState());

    int clicks4x = 0, clicks8x = 0;
    struct Counter : juce::Button::Listener
    {
        explicit Counter (int& c) : count (c) {}
        void buttonClicked (juce::Button*) override { ++count; }
        int& count;
    } counter4x { clicks4x }, counter8x { clicks8x };
    controls.os4x.addListener (&counter4x);
    controls.os8x.addListener (&counter8x);

    click (controls.os8x);

    EXPECT_FALSE (controls.os4x.getToggleState());
    EXPECT_TRUE (controls.os8x.getToggleState());
    EXPECT_EQ (clicks4x, 1);
    EXPECT_EQ (clicks8x, 1);
    EXPECT_EQ (h.get ("os4XSmallUI"), 0.0f);
    EXPECT_EQ (h.get ("os8XSmallUI"), 1.0f);

    controls.os4x.removeListener (&counter4x);
    controls.os8x.removeListener (&counter8x);
}

TEST_F (SimpleFace, FourAndEightTimesAreExclusiveOnTheUsersClicksOnly)
{
    h.set ("oversampleSmallUI", 1.0f);

    const struct
    {
        const char* name;
        bool fourBefore, eightBefore, clickFour;
        bool fourAfter, eightAfter;
    } cases[] = {
        { "8x on, click 4x", false, true, true, true, false },
        { "4x on, click 4x: stays on", true, false, true, true, false },
        { "8x on, click 8x: stays on", false, true, false, false, true },
        { "both on, click 8x: off", true, true, false, true, false },
        { "both on, click 4x: off", true, true, true, false, true },
        { "neither, click 8x", false, false, false, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // The host sets the switches while the face is open: it follows them and writes nothing,
        // also when both are on.
        HostNotifications notifications (h.processor);
        h.set ("os4XSmallUI", c.fourBefore ? 1.0f : 0.0f);
        h.set ("os8XSmallUI", c.eightBefore ? 1.0f : 0.0f);
        notifications.clear();
        dispatchPendingMessages();
        EXPECT_EQ (controls.os4x.getToggleState(), c.fourBefore);
        EXPECT_EQ (controls.os8x.getToggleState(), c.eightBefore);
        EXPECT_TRUE (notifications.counts.empty());

        click (c.clickFour ? controls.os4x : controls.os8x);

        EXPECT_EQ (h.get ("os4XSmallUI"), c.fourAfter ? 1.0f : 0.0f);
        EXPECT_EQ (h.get ("os8XSmallUI"), c.eightAfter ? 1.0f : 0.0f);
        EXPECT_EQ (controls.os4x.getToggleState(), c.fourAfter);
        EXPECT_EQ (controls.os8x.getToggleState(), c.eightAfter);
    }
}

TEST_F (SimpleFace, LaysItsControlsOutAtBothEditorSizes)
{
    auto& face = controls.face;
    EXPECT_EQ (face.getBounds(), juce::Rectangle<int> (0, 0, 300, 300));

    const std::pair<juce::Component*, juce::Rectangle<int>> at300[] = {
        { &controls.threshold, { 60, 60, 180, 180 } }, { &controls.output, { 280, 67, 15, 159 } },
        { &controls.autoMakeup, { 280, 236, 15, 20 } }, { &controls.meter, { 270, 74, 7, 159 } },
        { &controls.presets, { 100, 4, 100, 29 } },    { &controls.bypass, { 273, 6, 25, 25 } },
        { &controls.advanced, { 210, 268, 90, 30 } },  { &controls.oversampling, { 5, 271, 20, 20 } },
        { &controls.os4x, { 25, 271, 20, 20 } },       { &controls.os8x, { 45, 271, 20, 20 } },
        { &controls.knob, { 12, 12, 156, 156 } },
    };

    for (const auto& [component, bounds] : at300)
        EXPECT_EQ (component->getBounds(), bounds) << component->getName();

    // The logo fits the left of the top band, (8, 8, 84, 21), with its proportions: the drawing
    // is wider than high but not four times, so it takes the band's height at its left edge.
    auto* logo = findComponent<juce::Drawable> (face);
    ASSERT_NE (logo, nullptr);
    const auto logoBounds = logo->getDrawableBounds().transformedBy (logo->getTransform());
    EXPECT_NEAR (logoBounds.getX(), 8.0f, 0.01f);
    EXPECT_NEAR (logoBounds.getY(), 8.0f, 0.01f);
    EXPECT_NEAR (logoBounds.getHeight(), 21.0f, 0.01f);
    EXPECT_GT (logoBounds.getWidth(), 21.0f);
    EXPECT_LE (logoBounds.getRight(), 92.0f);

    // Hidden behind the advanced face, it keeps its own size and layout.
    h.set ("simpleInterface", 0.0f);
    EXPECT_FALSE (face.isVisible());
    EXPECT_EQ (face.getBounds(), juce::Rectangle<int> (0, 0, 300, 300));
    EXPECT_EQ (controls.output.getBounds(), juce::Rectangle<int> (280, 67, 15, 159));

    // At the advanced face's size the same rules place everything.
    face.setSize (650, 546);
    EXPECT_EQ (controls.output.getBounds(), juce::Rectangle<int> (630, 98, 15, 350));
    EXPECT_EQ (controls.presets.getBounds(), juce::Rectangle<int> (216, 4, 218, 60));
}

TEST_F (SimpleFace, PaintsItsBandsAndItsBars)
{
    // A block at full scale reduced by 15 dB.
    BlockLevels levels;
    levels.input = { 1.0f, 1.0f, 1.0f };
    levels.deepestReductionDb = -15.0f;
    h.processor.meterFeed.publish (levels);
    editor.tick();

    const auto image = editor.paint();

    // The black bands at the top and the bottom, the panel colour between them.
    EXPECT_EQ (argbAt (image, 250, 20), 0xff000000u);
    EXPECT_EQ (argbAt (image, 150, 290), 0xff000000u);
    EXPECT_EQ (argbAt (image, 30, 150), 0xff171717u);

    // The reduction bar (270, 74, 7, 159) hangs half-way down at 15 dB; the peak marker is the
    // 3 px strip at its foot.
    EXPECT_EQ (argbAt (image, 273, 80), 0xff9d4646u);
    EXPECT_EQ (argbAt (image, 273, 74 + 77), 0xff9d4646u);
    EXPECT_EQ (argbAt (image, 273, 74 + 80), 0xff713333u);
    EXPECT_EQ (argbAt (image, 273, 74 + 100), 0xff171717u);

    // The level arc around the knob (60, 60, 180, 180): its band, radius 80 around (150, 150),
    // shows the overall input level, 0 dB, so it runs the whole way.
    for (const auto& [x, y] : { std::pair { 70, 150 }, std::pair { 230, 150 }, std::pair { 150, 70 } })
    {
        const auto band = image.getPixelAt (x, y);
        EXPECT_EQ (band.getAlpha(), 255) << x << ", " << y;
        EXPECT_GT (band.getGreen(), band.getRed()) << x << ", " << y;
        EXPECT_GT (band.getRed(), band.getBlue()) << x << ", " << y;
    }
}
