// The knob and flat-slider looks, drawn on real sliders and through direct draw calls.

#include "LookTestSupport.h"

#include "gui/lookandfeel/Palette.h"

#include <cmath>
#include <memory>

using namespace looktest;

namespace
{
// Single-precision pi from the framework; the rotary tests pass multiples of it as start and end
// angles.
constexpr float pi = juce::MathConstants<float>::pi;

/** The pixel holding the point at `fraction` of the radius from the centre, at this angle
    (clockwise from straight up). */
juce::Point<int> pixelAlong (float centreX, float centreY, float radius, float angle, float fraction)
{
    // Screen y grows downwards, so the y term subtracts the cosine. Floor picks the pixel whose
    // square holds the point. Example: centre (50.5, 50.5), radius 50, angle 0, fraction 0.75
    // gives (50, 13).
    return { (int) std::floor (centreX + fraction * radius * std::sin (angle)),
             (int) std::floor (centreY - fraction * radius * std::cos (angle)) };
}

/** A rotary slider with a 0..1 range, sized, unnamed (no text over the samples), drawn by the look. */
void setUpRotary (juce::Slider& knob, juce::LookAndFeel& look, int width, int height)
{
    // With no text box the whole width x height is the knob's area, so the tests can work out
    // radius and centre from the size alone.
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    knob.setRange (0.0, 1.0);
    // The look is attached before sizing, and each test declares its look before the slider so
    // that the look outlives it.
    knob.setLookAndFeel (&look);
    knob.setSize (width, height);
}

// Builds a left-button event at a point in the component's own coordinates, with the component as
// both source and originator, click count 1 and both times set to now. The tests use it to press
// and release a knob without a real pointer.
juce::MouseEvent mouseEventAt (juce::Component& c, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position,
             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &c, &c, now, position, now, 1, false };
}
} // namespace

//==============================================================================
// Knob geometry: r = min (w / 2, h / 2) in whole pixels, centre at the middle of the area, a
// pointer 0.1 r wide from 0.6 r to 0.9 r, turned to start + position x (end - start).

TEST (KnobLook, PointerStandsUpAtAngleZeroWithTheRadiusOfTheShorterSide)
{
    ThresholdSliderLAF look;
    juce::Slider knob;
    // The value is 0 and the angles run 0 to pi, so the pointer lies at the start angle, straight
    // up.
    setUpRotary (knob, look, 100, 70); // r = 35, centre (50, 35)
    knob.setRotaryParameters (0.0f, pi, true);
    knob.setValue (0.0);

    const auto r = renderComponent (knob);
    const auto transparent = juce::Colours::transparentBlack;

    struct Sample { int x, y; juce::Colour colour; const char* what; };
    // Worked from r = 35: the pointer runs from 21 to 31.5 px above y 35 (y 3.5 to 14) and spans x
    // 48.25 to 51.75. That puts x 47 and x 52 on the bare disc, and x 14 and x 85 just beyond its
    // edges at 15 and 85.
    const Sample samples[] = {
        { 49, 8, accentColour, "pointer, 27 px above the centre" },
        { 50, 11, accentColour, "pointer, 24 px above the centre" },
        { 50, 2, controlColour, "knob above the pointer's tip (31.5 px)" },
        { 50, 15, controlColour, "knob below the pointer's foot (21 px)" },
        { 47, 8, controlColour, "knob left of the 3.5 px wide pointer" },
        { 52, 8, controlColour, "knob right of the pointer" },
        { 16, 35, controlColour, "knob near its left edge (x 15)" },
        { 14, 35, transparent, "outside the disc, left" },
        { 85, 35, transparent, "outside the disc, right (edge at x 85)" },
    };

    for (const auto& s : samples)
        EXPECT_TRUE (pixelIs (r, s.x, s.y, s.colour)) << s.what;

    // Beyond the colours, the render must record no NaN or infinite value among the coordinates it
    // was handed.
    EXPECT_EQ (r.nonFiniteValues, 0);
}

TEST (KnobLook, PointerSitsAtTheStartAngleAtPositionZeroAndAtTheEndAngleAtOne)
{
    // A 101 x 101 knob: r = 50 (whole halves), centre (50.5, 50.5); the framework's default
    // rotary angles, 1.2 pi to 2.8 pi.
    struct Case { double value; float pointerAngle, otherEnd; };
    // Example at 0.75 r: 1.2 pi gives the pixel (28, 80) and 2.8 pi gives (72, 80), a mirror pair
    // low on the left and on the right.
    const float start = 1.2f * pi, end = 2.8f * pi;
    // Each case names where the pointer must be and the opposite end of the sweep, which must show
    // only the bare disc.
    const Case cases[] = { { 0.0, start, end }, { 1.0, end, start } };

    for (const auto& c : cases)
    {
        // The same geometry must hold for both looks; index 0 is the threshold look and 1 the
        // general one.
        for (int lookIndex = 0; lookIndex < 2; ++lookIndex)
        {
            ThresholdSliderLAF thresholdLook;
            GeneralSliderLAF generalLook;
            juce::Slider knob;
            // The cast gives both branches of the conditional one type, the base LookAndFeel
            // reference.
            setUpRotary (knob, lookIndex == 0 ? static_cast<juce::LookAndFeel&> (thresholdLook) : generalLook, 101, 101);
            knob.setRotaryParameters (start, end, true);
            knob.setValue (c.value);

            const auto r = renderComponent (knob);
            // A fraction of 0.75 samples the middle of the pointer's 0.6 r to 0.9 r span, away
            // from its antialiased ends.
            const auto on = pixelAlong (50.5f, 50.5f, 50.0f, c.pointerAngle, 0.75f);
            const auto off = pixelAlong (50.5f, 50.5f, 50.0f, c.otherEnd, 0.75f);

            SCOPED_TRACE ("value " + std::to_string (c.value) + ", look " + std::to_string (lookIndex));
            EXPECT_TRUE (pixelIs (r, on.x, on.y, accentColour));
            EXPECT_TRUE (pixelIs (r, off.x, off.y, controlColour));

            // The disc spans 0.5 .. 100.5: its outermost columns are only partly covered.
            for (int x : { 0, 100 })
            {
                // Half coverage would give an alpha near 128; the bounds 64 and 192 leave room for
                // the antialiasing.
                const int alpha = r.pixel (x, 50).getAlpha();
                EXPECT_GT (alpha, 64) << "column " << x;
                EXPECT_LT (alpha, 192) << "column " << x;
            }

            // The centre lies inside the disc but below the pointer's foot at 0.6 r.
            EXPECT_TRUE (pixelIs (r, 50, 50, controlColour));
        }
    }
}

TEST (KnobLook, PointerIsGoldWhileEnabledAndDisabledColourOtherwise)
{
    struct Case { bool knobEnabled, parentEnabled; juce::Colour pointer; };
    const Case cases[] = {
        { true, true, accentColour },
        { false, true, disabledColour },
        { true, false, disabledColour }, // a disabled parent disables the knob
    };

    for (const auto& c : cases)
    {
        GeneralSliderLAF look;
        juce::Component parent;
        juce::Slider knob;
        setUpRotary (knob, look, 60, 60); // r = 30, centre (30, 30)
        knob.setRotaryParameters (0.0f, pi, true);
        knob.setValue (0.0);
        // The knob must be a child so that disabling the parent reaches the knob's enabled state.
        parent.addAndMakeVisible (knob);
        knob.setEnabled (c.knobEnabled);
        parent.setEnabled (c.parentEnabled);

        const auto r = renderComponent (knob);
        SCOPED_TRACE (juce::String ("knob ") + (c.knobEnabled ? "enabled" : "disabled") + ", parent "
                      + (c.parentEnabled ? "enabled" : "disabled"));
        EXPECT_TRUE (pixelIs (r, 29, 8, c.pointer));       // pointer: 18 .. 27 px above the centre
        // Fifteen pixels below the centre lies the disc, away from the pointer, so its colour must
        // not follow the enabled state.
        EXPECT_TRUE (pixelIs (r, 30, 45, controlColour));  // the disc keeps its colour
    }
}

TEST (KnobLook, ShowsTheValueWithItsSuffixOnlyWhileTheEnabledKnobIsDragged)
{
    struct Case
    {
        bool general;             // GeneralSliderLAF with an empty suffix, else ThresholdSliderLAF
        double value;
        bool dragged;
        bool disabledWhileDragged;
        const char* text;
        juce::Colour colour;
    };

    // The threshold look adds its own suffix to -15; the general look, with its suffix cleared,
    // shows the bare 0.5. A knob that is not pressed shows its name, and so does one disabled
    // while pressed, but then in disabledColour.
    const Case cases[] = {
        { false, -15.0, true, false, "-15.0 dB", labelColour },
        { false, -15.0, false, false, "Threshold", labelColour },
        { false, -15.0, true, true, "Threshold", disabledColour },
        { true, 0.5, true, false, "0.5", labelColour },
        { true, 0.5, false, false, "Threshold", labelColour },
    };

    for (const auto& c : cases)
    {
        ThresholdSliderLAF thresholdLook;
        GeneralSliderLAF generalLook;
        generalLook.suffix = {};
        juce::Slider knob;
        setUpRotary (knob, c.general ? static_cast<juce::LookAndFeel&> (generalLook) : thresholdLook, 200, 200);
        // This replaces the 0..1 range set by setUpRotary, so the threshold look can hold -15.
        knob.setRange (c.general ? 0.0 : -60.0, c.general ? 1.0 : 0.0);
        knob.setValue (c.value);
        knob.setName ("Threshold");

        const auto centre = knob.getLocalBounds().getCentre().toFloat();

        // A press at the knob's centre is what these cases count as a drag; no movement follows.
        if (c.dragged)
            knob.mouseDown (mouseEventAt (knob, centre));

        // The knob is disabled after the press, so the button is still held when it is drawn.
        if (c.disabledWhileDragged)
            knob.setEnabled (false);

        const auto r = renderComponent (knob);
        const auto& font = c.general ? generalLook.font : thresholdLook.font;

        SCOPED_TRACE (c.text);
        // The text is checked twice: once as a string, once as the glyph numbers rendered in the
        // active look's font.
        EXPECT_EQ (knobText (knob, c.general ? generalLook.suffix : thresholdLook.suffix), juce::String (c.text));
        EXPECT_EQ (glyphNumbers (r), glyphsOf (font, c.text));

        // Every rendered glyph must be bold, at the font's height, in the case's colour.
        for (auto& glyph : r.glyphs)
        {
            EXPECT_EQ (glyph.colour, c.colour);
            EXPECT_TRUE (glyph.font.isBold());
            EXPECT_EQ (glyph.font.getHeight(), font.getHeight());
        }

        // Releases the earlier press before the knob is destroyed.
        if (c.dragged)
            knob.mouseUp (mouseEventAt (knob, centre));
    }
}

TEST (KnobLook, DrawingLeavesTheKnobsDragSensitivityAsTheOwnerSetIt)
{
    struct Case { int sensitivity; bool setUpLikeThePanels; };
    const Case cases[] = { { 250, false }, { 1000, true } };

    for (const auto& c : cases)
    {
        GeneralSliderLAF generalLook;
        ThresholdSliderLAF thresholdLook;
        juce::Slider general, threshold;

        // In the panel-like case setUpKnob prepares the general knob, and the test requires a
        // sensitivity of 1000 afterwards.
        if (c.setUpLikeThePanels)
        {
            setUpKnob (general, generalLook);
        }
        else
        {
            setUpRotary (general, generalLook, 80, 80);
            general.setMouseDragSensitivity (c.sensitivity);
        }

        setUpRotary (threshold, thresholdLook, 80, 80);
        threshold.setMouseDragSensitivity (c.sensitivity);
        // Both branches end at 80 x 80, so the draw code runs at one size.
        general.setSize (80, 80);

        // The rendered images are thrown away; the draw calls only have to run, and the checks
        // below read the sensitivity they leave behind.
        renderComponent (general);
        renderComponent (threshold);

        EXPECT_EQ (general.getMouseDragSensitivity(), c.sensitivity);
        EXPECT_EQ (threshold.getMouseDragSensitivity(), c.sensitivity);
    }
}

//==============================================================================
// Flat slider: a track in controlColour; the filled part from the left end to 5 px before the
// thumb (horizontal), or from the thumb down past the track (vertical, cut at the slider's edge).

TEST (FlatSliderLook, HorizontalFillEndsFivePixelsBeforeTheThumbAndNeverPastTheTrack)
{
    struct Case { float thumb; int filledLength; };
    // With the track 0..100 wide: a thumb at 60 fills 60 - 5 = 55 px. At 200 the fill would be 195
    // px, so it is cut to the track's 100. At 3 and at 5 the length would be -2 and 0, so nothing
    // is filled.
    const Case cases[] = { { 60.0f, 55 }, { 200.0f, 100 }, { 3.0f, 0 }, { 5.0f, 0 } };

    for (const auto& c : cases)
    {
        LinearSliderLAF look;
        juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider.setLookAndFeel (&look);
        slider.setSize (100, 10);

        // Drawn directly, with minimum 0 and maximum 100, the thumb position is a pixel x in the
        // 100 px area.
        const auto r = renderDraw (100, 10, [&] (juce::Graphics& g) {
            look.drawLinearSlider (g, 0, 0, 100, 10, c.thumb, 0.0f, 100.0f, juce::Slider::LinearHorizontal, slider);
        });

        SCOPED_TRACE ("thumb at " + std::to_string (c.thumb));

        if (c.filledLength > 0)
        {
            EXPECT_TRUE (pixelIs (r, 2, 5, juce::Colours::grey));
            EXPECT_TRUE (pixelIs (r, c.filledLength - 1, 5, juce::Colours::grey, 2)); // 2: the last column
        }

        // From the end of the fill to the track's end the bare track must show; x 97 sits near the
        // right end.
        if (c.filledLength < 100)
        {
            EXPECT_TRUE (pixelIs (r, c.filledLength, 5, controlColour));
            EXPECT_TRUE (pixelIs (r, 97, 5, controlColour));
        }

        EXPECT_EQ (r.nonFiniteValues, 0);
    }
}

TEST (FlatSliderLook, VerticalFillRunsFromTheThumbToTheBottomAndStopsAtTheSlidersEdge)
{
    LinearSliderLAF look;
    juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&look);
    slider.setSize (10, 200);

    // An opaque blue ground makes every pixel the look writes outside its area show up.
    const auto background = juce::Colour (0xff0000ff);
    // The image is 30 rows taller than the 200 px area, so a fill running past the bottom would
    // land in rows that must stay blue.
    const auto r = renderDraw (10, 230, [&] (juce::Graphics& g) {
        look.drawLinearSlider (g, 0, 0, 10, 200, 50.0f, 0.0f, 200.0f, juce::Slider::LinearVertical, slider);
    }, background);

    // The thumb at 50 splits the column: row 49 is bare track, and rows 50 through 199, the area's
    // last row, are filled.
    EXPECT_TRUE (pixelIs (r, 5, 49, controlColour));
    EXPECT_TRUE (pixelIs (r, 5, 50, juce::Colours::grey));
    EXPECT_TRUE (pixelIs (r, 5, 199, juce::Colours::grey));
    EXPECT_TRUE (untouchedOutside (r, { 0, 0, 10, 200 }, background));
}

TEST (FlatSliderLook, OnARealVerticalSliderTheFillReachesPastTheTrackToTheSlidersBottom)
{
    // The framework keeps the thumb's radius free at both ends of a vertical track (here 5 px:
    // the track is y 5 .. 195); the filled part runs on to the slider's bottom edge.
    LinearSliderLAF look;
    juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&look);
    slider.setRange (0.0, 1.0);
    slider.setValue (0.5);
    slider.setSize (10, 200);

    const auto r = renderComponent (slider);
    // The thumb position is truncated to a whole row; the samples at plus and minus 2 stay clear
    // of that boundary row.
    const int thumb = (int) slider.getPositionOfValue (0.5);

    // Row 8 lies in the track above the thumb, and row 198 lies below the track's end at 195 yet
    // still inside the fill.
    EXPECT_TRUE (pixelIs (r, 5, 8, controlColour));
    EXPECT_TRUE (pixelIs (r, 5, thumb - 2, controlColour));
    EXPECT_TRUE (pixelIs (r, 5, thumb + 2, juce::Colours::grey));
    EXPECT_TRUE (pixelIs (r, 5, 198, juce::Colours::grey));
    EXPECT_TRUE (pixelIs (r, 5, 2, juce::Colours::transparentBlack));
}

TEST (FlatSliderLook, FillIsGreyWhenEnabledAndDisabledColourWhenDisabled)
{
    // The gold of a held mouse button is shown by the screen tests, which can press one.
    struct Case { bool enabled; juce::Colour fill; };
    const Case cases[] = { { true, juce::Colours::grey }, { false, disabledColour } };

    for (const auto& c : cases)
    {
        LinearSliderLAF look;
        juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider.setLookAndFeel (&look);
        slider.setRange (0.0, 1.0);
        // At the value 1.0 the fill covers the whole track, so any point in its middle shows the
        // fill colour.
        slider.setValue (1.0);
        slider.setSize (100, 16);
        slider.setEnabled (c.enabled);

        const auto r = renderComponent (slider);
        EXPECT_TRUE (pixelIs (r, 50, 8, c.fill));
        EXPECT_TRUE (pixelIs (r, 2, 8, juce::Colours::transparentBlack)); // the thumb's margin
    }
}

//==============================================================================
// Any area, any position: nothing outside the slider, no coordinate that is not finite.

TEST (SliderLooks, DegenerateAreasAndPositionsStayInsideTheSliderWithFiniteCoordinates)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    // Rotary cases cover empty, negative and 1 x 1 areas, NaN, infinite and out-of-range positions
    // and angles, and areas that stick out of the 40 x 40 slider.
    struct Case { int x, y, w, h; float position, start, end; };
    const Case rotaryCases[] = {
        { 0, 0, 0, 0, 0.5f, 0.0f, pi },       { 5, 5, -10, -10, 0.5f, 0.0f, pi },
        { 0, 0, 1, 1, 0.5f, 0.0f, pi },       { 0, 0, 40, 40, nan, 0.0f, pi },
        { 0, 0, 40, 40, inf, 0.0f, pi },      { 0, 0, 40, 40, 0.5f, nan, inf },
        { 0, 0, 40, 40, -3.0f, 0.0f, pi },    { -30, -30, 100, 100, 0.5f, 0.0f, pi },
        { 30, 30, 40, 40, 1.0f, 0.0f, pi },   { 0, 0, 40, -7, 0.5f, 0.0f, pi },
    };

    // The linear cases also pass a bar and a two-value style, which must stay inside the slider as
    // well.
    struct LinearCase { int x, y, w, h; float thumb; juce::Slider::SliderStyle style; };
    const LinearCase linearCases[] = {
        { 0, 0, 40, 10, -50.0f, juce::Slider::LinearHorizontal },
        { 0, 0, 40, 10, 1000.0f, juce::Slider::LinearHorizontal },
        { 0, 0, 40, 10, nan, juce::Slider::LinearHorizontal },
        { 0, 0, -40, 10, 20.0f, juce::Slider::LinearHorizontal },
        { 0, 0, 0, 0, 20.0f, juce::Slider::LinearHorizontal },
        { -20, 0, 100, 10, 60.0f, juce::Slider::LinearHorizontal },
        { 0, 0, 10, 40, -100.0f, juce::Slider::LinearVertical },
        { 0, 0, 10, 40, 1.0e6f, juce::Slider::LinearVertical },
        { 0, 0, 10, 40, -inf, juce::Slider::LinearVertical },
        { 0, 0, 10, 40, nan, juce::Slider::LinearVertical },
        { 0, 0, 10, 40, 20.0f, juce::Slider::LinearBarVertical },
        { 0, 30, 40, 40, 20.0f, juce::Slider::TwoValueHorizontal },
        { 0, 0, 1, 1, 0.5f, juce::Slider::LinearVertical },
    };

    const auto background = juce::Colour (0xff0000ff);
    // This leaves a 10 px border of untouched background around the slider in the 60 x 60 image.
    const juce::Rectangle<int> component (10, 10, 40, 40); // where the slider lies in the image

    // setOrigin only moves drawing and does not narrow the clip, so anything a look draws outside
    // its 40 x 40 slider reaches the border and fails the check.
    const auto check = [&] (const std::function<void (juce::Graphics&, juce::Slider&)>& draw, const juce::String& what)
    {
        juce::Slider slider;
        slider.setSize (component.getWidth(), component.getHeight());

        const auto r = renderDraw (60, 60, [&] (juce::Graphics& g) {
            g.setOrigin (component.getPosition());
            draw (g, slider);
        }, background);

        SCOPED_TRACE (what);
        EXPECT_TRUE (untouchedOutside (r, component, background));
        EXPECT_EQ (r.nonFiniteValues, 0);
    };

    for (const auto& c : rotaryCases)
    {
        const auto what = "rotary " + juce::Rectangle<int> (c.x, c.y, c.w, c.h).toString() + " at "
                          + juce::String (c.position);
        ThresholdSliderLAF threshold;
        GeneralSliderLAF general;
        // A 60 px font is taller than the slider itself, so any text the look draws must still be
        // kept inside.
        threshold.font = juce::Font (60.0f); // text taller than most of the areas
        // Both looks draw into one image on one named slider, so either one's stray pixels or
        // non-finite values fail the case.
        check ([&] (juce::Graphics& g, juce::Slider& s) {
            s.setName ("Threshold");
            threshold.drawRotarySlider (g, c.x, c.y, c.w, c.h, c.position, c.start, c.end, s);
            general.drawRotarySlider (g, c.x, c.y, c.w, c.h, c.position, c.start, c.end, s);
        }, what);
    }

    for (const auto& c : linearCases)
    {
        LinearSliderLAF look;
        check ([&] (juce::Graphics& g, juce::Slider& s) {
            // The range 0 to 40 passed to the look matches the slider's size, so the thumb values
            // read as pixels.
            look.drawLinearSlider (g, c.x, c.y, c.w, c.h, c.thumb, 0.0f, 40.0f, c.style, s);
        }, "linear " + juce::Rectangle<int> (c.x, c.y, c.w, c.h).toString() + " thumb " + juce::String (c.thumb));
    }
}
