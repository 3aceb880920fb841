// Looks whose drawing depends on a held mouse button or on keyboard focus: both need a real
// window. The mouse is pressed through the window's peer, as the windowing system would.

#include "Focus.h"
#include "LookTestSupport.h"
#include "MessageLoop.h"

#include "gui/lookandfeel/MenuLooks.h"
#include "gui/lookandfeel/Palette.h"

#include <memory>

using namespace looktest;

namespace
{
/** A plain window on the desktop holding one control at (10, 10). */
struct TestWindow
{
    // The window is 300 × 120 at (100, 100), with the control at the bounds given. It wants
    // keyboard focus and is added with the temporary-window flag. 200 ms of loop let it map before
    // any event.
    explicit TestWindow (juce::Component& control, juce::Rectangle<int> controlBounds)
    {
        window.setBounds (100, 100, 300, 120);
        control.setBounds (controlBounds);
        window.addAndMakeVisible (control);
        window.setWantsKeyboardFocus (true);
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
        runMessageLoopFor (200);
    }

    ~TestWindow()
    {
        // The window is taken off the desktop and its messages dispatched before the members are
        // destroyed.
        window.removeFromDesktop();
        dispatchPendingMessages();
    }

    void mouse (juce::Point<int> position, bool buttonDown)
    {
        // A fatal assertion here leaves only this helper, not the test; the test goes on to the
        // pixel checks.
        ASSERT_NE (window.getPeer(), nullptr);
        const auto mods = buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), mods,
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    }

    juce::Component window;
};

// Matches the tempo box's three colours. The outline values are the same as `outline` and
// `focusedOutline` below, so pixel checks compare against exactly what the editor was given.
void colourLikeTheTempoBox (juce::TextEditor& editor)
{
    editor.setColour (juce::TextEditor::backgroundColourId, panelColour);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff3a3a3a));
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xffaaaaaa));
}

const juce::Colour outline (0xff3a3a3a), focusedOutline (0xffaaaaaa);
} // namespace

TEST (FlatSliderLookOnScreen, FillTurnsGoldOnlyWhileTheMouseIsHeldOnTheEnabledSlider)
{
    struct Case { bool enabled, held; juce::Colour fill; };
    const Case cases[] = {
        { true, true, accentColour },
        { true, false, juce::Colours::grey },
        { false, true, disabledColour },
        { false, false, disabledColour },
    };

    for (const auto& c : cases)
    {
        // The look is declared before the slider, so it is destroyed after the slider that points
        // to it. The value 1.0 fills the whole track, so x 20 lies in the fill.
        LinearSliderLAF look;
        juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider.setLookAndFeel (&look);
        slider.setRange (0.0, 1.0);
        slider.setValue (1.0);
        slider.setEnabled (c.enabled);

        TestWindow window (slider, { 10, 10, 100, 16 });
        SCOPED_TRACE (juce::String (c.enabled ? "enabled" : "disabled") + (c.held ? ", mouse held" : ""));

        // Press in the middle of the slider (a click there also moves an enabled slider's thumb
        // to the middle, so the fill still covers x 20).
        window.mouse ({ 60, 18 }, c.held);
        // The press reaches the slider through the peer even when it is disabled. That lets the
        // disabled cases show that a held button does not turn the fill gold.
        EXPECT_EQ (slider.isMouseButtonDown(), c.held);

        const auto r = renderComponent (slider);
        // Rows 8 and 1 of the 16-pixel slider check the middle and near the top of the fill.
        EXPECT_TRUE (pixelIs (r, 20, 8, c.fill));
        EXPECT_TRUE (pixelIs (r, 20, 1, c.fill));

        window.mouse ({ 60, 18 }, false);

        if (c.held && c.enabled)
        {
            EXPECT_TRUE (pixelIs (renderComponent (slider), 20, 8, juce::Colours::grey)) << "after release";
        }
    }
}

// Focus is taken once. Toggling read-only must keep it, which is asserted each case, so only
// editability changes the outline.
TEST (TempoBoxLookOnScreen, AFocusedEditableBoxGetsTheTwoPixelFocusedOutlineOtherwiseOnePixel)
{
    TextEditorLAF look;
    juce::TextEditor editor;
    colourLikeTheTempoBox (editor);
    editor.setLookAndFeel (&look);

    TestWindow window (editor, { 10, 10, 100, 24 });
    ASSERT_TRUE (focus (editor));

    struct Case { bool readOnly; juce::Colour edge, secondRow; };
    const Case cases[] = {
        { false, focusedOutline, focusedOutline },
        { true, outline, panelColour },
    };

    for (const auto& c : cases)
    {
        editor.setReadOnly (c.readOnly);
        SCOPED_TRACE (c.readOnly ? "read-only" : "editable");
        ASSERT_TRUE (editor.hasKeyboardFocus (true));

        const auto r = renderComponent (editor);
        // Editable: rows 0 and 1 (and 23 and 22 at the bottom) and column 1 carry the focused
        // outline, two pixels wide. Read-only: only the outer row is outline, and the next is the
        // panel.
        EXPECT_TRUE (pixelIs (r, 50, 0, c.edge));
        EXPECT_TRUE (pixelIs (r, 50, 1, c.secondRow));
        EXPECT_TRUE (pixelIs (r, 50, 23, c.edge));
        EXPECT_TRUE (pixelIs (r, 50, 22, c.secondRow));
        EXPECT_TRUE (pixelIs (r, 1, 12, c.secondRow));
    }
}

// The same editor look inside an AlertWindow: focused, yet column 0 is outline and column 1 and
// row 1 show the panel, so the outline stays one pixel.
TEST (TempoBoxLookOnScreen, ABoxInAnAlertWindowKeepsTheOnePixelOutlineWhenFocused)
{
    TextEditorLAF look;
    juce::AlertWindow alert ("Tempo", "", juce::MessageBoxIconType::NoIcon);
    alert.addTextEditor ("bpm", "");
    auto* editor = alert.getTextEditor ("bpm");
    ASSERT_NE (editor, nullptr);
    colourLikeTheTempoBox (*editor);
    editor->setLookAndFeel (&look);

    alert.setVisible (true);
    runMessageLoopFor (200);
    ASSERT_TRUE (focus (*editor));

    const auto r = renderComponent (*editor);
    const int middle = editor->getHeight() / 2;
    EXPECT_TRUE (pixelIs (r, 0, middle, outline));
    EXPECT_TRUE (pixelIs (r, 1, middle, panelColour));
    EXPECT_TRUE (pixelIs (r, editor->getWidth() / 2, 1, panelColour));

    // The look is detached and the alert hidden, with messages dispatched, before the alert and
    // look go out of scope.
    editor->setLookAndFeel (nullptr);
    alert.setVisible (false);
    dispatchPendingMessages();
}
