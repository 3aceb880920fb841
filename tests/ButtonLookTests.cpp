// The seven button looks on real buttons: shapes sampled per state, texts checked through the
// glyphs drawn, and the set-up contract of the segment text buttons.

#include "EditorHelpers.h"
#include "LookTestSupport.h"

#include "gui/lookandfeel/Palette.h"

#include <memory>
#include <optional>

using namespace looktest;

namespace
{
// A button's enablement paired with its toggle state. The tests loop over these to cover each
// combination a look must draw.
struct State
{
    bool enabled, on;
};

// All four combinations, for the tests that must hold whatever the state. The per-look tests list
// their own cases so each can carry its expected colours.
const State allStates[] = { { true, true }, { true, false }, { false, true }, { false, false } };

// Builds the label used in SCOPED_TRACE messages, for example { false, true } gives "disabled,
// on".
juce::String describe (State s)
{
    return juce::String (s.enabled ? "enabled" : "disabled") + (s.on ? ", on" : ", off");
}

/** A button of the given kind with the look, size, text and state. */
template <typename ButtonType>
std::unique_ptr<ButtonType> makeButton (juce::LookAndFeel& look, int width, int height, State state,
                                        const juce::String& text = {})
{
    // The toggle state is set with dontSendNotification, so no listener or click action runs while
    // the button is built. Enablement is set last, after the look is attached. The caller must
    // keep the look alive as long as the returned button uses it.
    auto button = std::make_unique<ButtonType>();
    button->setButtonText (text);
    button->setLookAndFeel (&look);
    button->setSize (width, height);
    button->setToggleState (state.on, juce::dontSendNotification);
    button->setEnabled (state.enabled);
    return button;
}

// The button is destroyed on return, so only the returned Rendering may be used afterwards, not
// the component.
Rendering renderToggle (juce::LookAndFeel& look, int width, int height, State state, const juce::String& text = {})
{
    auto button = makeButton<juce::ToggleButton> (look, width, height, state, text);
    return renderComponent (*button);
}

// Images of different bounds never match. Otherwise every pixel is compared and the first
// difference ends the scan. For a 40 x 20 image that is up to 800 comparisons. Two empty images of
// equal bounds count as the same.
bool sameImages (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

// The glyph numbers are compared with those the first glyph's font gives for the expected text.
// This checks which text was drawn without depending on where the glyphs were placed. ASSERT_FALSE
// leaves only this helper, so the caller's later checks still run.
void expectGlyphs (const Rendering& r, const juce::String& text, juce::Colour colour, float height, bool bold)
{
    ASSERT_FALSE (r.glyphs.empty());
    EXPECT_EQ (glyphNumbers (r), glyphsOf (r.glyphs.front().font, text)) << text;

    for (auto& glyph : r.glyphs)
    {
        EXPECT_EQ (glyph.colour, colour) << text;
        EXPECT_FLOAT_EQ (glyph.font.getHeight(), height) << text;
        EXPECT_EQ (glyph.font.isBold(), bold) << text;
    }
}
} // namespace

//==============================================================================
TEST (ToggleButtonLook, GradientBodyWhenEnabledFlatDisabledColourOtherwiseOutlineKeepsItsColour)
{
    // 40 x 20, no text. Samples: the middle (the gradient's lighter centre) and the left column
    // (an "off" button's 1 px outline; an "on" button's outline lies outside it).
    struct Case { State state; juce::Colour middle, leftColumn; int tolerance; juce::Colour text; };
    // onEnd is also checked against the look's onColour below, so these samples follow that
    // member.
    const juce::Colour onEnd (0xffaa4c4c), onMiddle (0xffc68787), offMiddle (0xff3a3a3a);
    // The gradient cases allow a tolerance of 3 and the flat disabled fills allow none. The text
    // colour depends only on the toggle state, so a disabled "on" button keeps the "on" text
    // colour.
    const Case cases[] = {
        { { true, true }, onMiddle, onEnd, 3, juce::Colour (0xffd4d4d4) },
        { { true, false }, offMiddle, panelColour, 3, juce::Colours::grey },
        { { false, true }, disabledColour, disabledColour, 0, juce::Colour (0xffd4d4d4) },
        { { false, false }, disabledColour, panelColour, 0, juce::Colours::grey },
    };

    for (const auto& c : cases)
    {
        // A fresh look for each case, so no state carries over from an earlier case.
        ToggleButtonLAF look;
        EXPECT_EQ (look.onColour, onEnd);
        SCOPED_TRACE (describe (c.state));

        // The same size is rendered twice. With no text, no glyphs may appear. With the text "A",
        // the glyphs must appear at 13 pt and not bold.
        const auto shapes = renderToggle (look, 40, 20, c.state);
        EXPECT_TRUE (pixelIs (shapes, 20, 10, c.middle, c.tolerance));
        EXPECT_TRUE (pixelIs (shapes, 0, 10, c.leftColumn, c.tolerance));
        EXPECT_TRUE (shapes.glyphs.empty());

        expectGlyphs (renderToggle (look, 40, 20, c.state, "A"), "A", c.text, 13.0f, false);
    }
}

TEST (OnlyTextButtonLook, DrawsOnlyItsTextInTheStateColourAndAutoForAnEmptyText)
{
    // text is what the button holds and drawn is what must appear. An empty text is drawn as
    // "Auto" in both enabled and disabled states.
    struct Case { State state; juce::String text, drawn; juce::Colour colour; };
    const Case cases[] = {
        { { true, true }, "OS", "OS", juce::Colour (0xffb4b4b4) },
        { { true, false }, "4x", "4x", juce::Colour (0xff707070) },
        { { false, true }, "8x", "8x", disabledColour },
        { { false, false }, "", "Auto", disabledColour },
        { { true, false }, "", "Auto", juce::Colour (0xff707070) },
    };

    for (const auto& c : cases)
    {
        OnlyTextButtonLAF look;
        SCOPED_TRACE (describe (c.state) + " " + c.drawn);
        const auto r = renderToggle (look, 40, 20, c.state, c.text);
        expectGlyphs (r, c.drawn, c.colour, 13.0f, true);
        // Only glyphs are recorded, so no fill may be drawn for any state.
        EXPECT_TRUE (r.fills.empty()) << "nothing but text is drawn";
    }
}

TEST (PowerButtonLook, RingOpenAtTheTopAndStemInTheStateColour)
{
    // 30 x 30: diameter 24 from (3, 3), centre (15, 15), strokes 2 px wide.
    struct Case { State state; juce::Colour symbol; };
    // When disabled, the symbol is grey whatever the toggle state. When enabled, "on" and "off"
    // take different colours.
    const Case cases[] = {
        { { true, true }, juce::Colour (0xff7c6e55) },
        { { true, false }, accentColour },
        { { false, true }, juce::Colours::grey },
        { { false, false }, juce::Colours::grey },
    };

    for (const auto& c : cases)
    {
        PowerButtonLAF look;
        SCOPED_TRACE (describe (c.state));
        // The text is passed only to show the look does not draw it, which the empty glyph list
        // confirms.
        const auto r = renderToggle (look, 30, 30, c.state, "ignored");

        EXPECT_TRUE (pixelIs (r, 14, 9, c.symbol));  // stem
        EXPECT_TRUE (pixelIs (r, 15, 9, c.symbol));
        EXPECT_TRUE (pixelIs (r, 26, 15, c.symbol)); // ring at three o'clock
        EXPECT_TRUE (pixelIs (r, 15, 26, c.symbol)); // ring at six o'clock
        // (18, 3) lies on the ring's top edge, right of centre, and must be empty because it falls
        // in the opening.
        EXPECT_TRUE (pixelIs (r, 18, 3, juce::Colours::transparentBlack)); // the ring's opening
        // Five pixels below the centre, inside the ring, which the look strokes and does not fill.
        EXPECT_TRUE (pixelIs (r, 15, 20, juce::Colours::transparentBlack)); // not filled
        EXPECT_TRUE (r.glyphs.empty());
    }

    PowerButtonLAF look;
    // At 6 px wide there is no room for the symbol, so nothing at all may be drawn.
    EXPECT_TRUE (renderToggle (look, 6, 40, { true, true }).fills.empty()) << "no room for the symbol";
}

TEST (FaceSwitchLook, BodyAndOutlineShowEnablementTextAndChevronStayGrey)
{
    // 80 x 30: body corner 5, outline of (2, 2, 76, 26) 1 px wide (half on each of rows 1 and 2).
    struct Case { bool enabled; juce::Colour body, outline; };
    // Only enablement changes the expected colours. An enabled outline is half way between the
    // body colour and grey.
    const Case cases[] = {
        { true, controlColour, blend (controlColour, juce::Colours::grey, 0.5f) },
        { false, disabledColour, disabledColour },
    };

    for (const auto& c : cases)
    {
        for (bool pointsLeft : { false, true })
        {
            // The constructor argument chooses the side the chevron points to and is drawn on.
            SimpleAndAdvancedGUIToggleButtonLAF look (pointsLeft);
            SCOPED_TRACE (juce::String (c.enabled ? "enabled" : "disabled") + (pointsLeft ? ", left" : ", right"));

            const auto on = renderToggle (look, 80, 30, { c.enabled, true });
            const auto off = renderToggle (look, 80, 30, { c.enabled, false });

            EXPECT_TRUE (pixelIs (on, 40, 5, c.body));
            // Rows 1 and 2 each carry half of the 1 px outline, so both are sampled with tolerance
            // 3.
            EXPECT_TRUE (pixelIs (on, 40, 1, c.outline, 3));
            EXPECT_TRUE (pixelIs (on, 40, 2, c.outline, 3));
            // A whole-image comparison of "on" and "off": this face switch must not show its
            // toggle state.
            EXPECT_TRUE (sameImages (on.image, off.image)) << "the switch does not show its state";

            // The chevron: the last stroke, grey, at the side it points to.
            ASSERT_FALSE (on.fills.empty());
            // The chevron is taken as the last fill recorded.
            const auto chevron = on.fills.back();
            EXPECT_EQ (chevron.colour, juce::Colours::grey);
            // The two areas mirror each other across the 80 px width. The left one spans x 7 to
            // 14.5, and 80 minus 14.5 gives 65.5 for the right one.
            const auto expectedArea = pointsLeft ? juce::Rectangle<float> (7.0f, 6.0f, 7.5f, 18.5f)
                                                 : juce::Rectangle<float> (65.5f, 6.0f, 7.5f, 18.5f);
            EXPECT_TRUE (expectedArea.contains (chevron.bounds)) << chevron.bounds.toString();

            // The text stays grey at 12 pt whether enabled or not, unlike the body and outline.
            expectGlyphs (renderToggle (look, 80, 30, { c.enabled, false }, "Basic"), "Basic",
                          juce::Colours::grey, 12.0f, false);
        }
    }
}

TEST (AutoToggleLook, BracketOutlineInTheStateColourAndAutoTextWhenEmpty)
{
    // 60 x 24, strokes 2 px on the inner rectangle (1, 1, 58, 22): the bottom edge runs to two
    // thirds of the width (x 39.7), the top edge to one third (x 20.3).
    struct Case { State state; juce::Colour outline, text; };
    // The outline follows both enablement and the toggle state. The text only turns disabled when
    // the button is disabled.
    const Case cases[] = {
        { { true, true }, accentColour, buttonTextColour },
        { { true, false }, juce::Colours::grey, buttonTextColour },
        { { false, true }, disabledColour, disabledColour },
        { { false, false }, disabledColour, disabledColour },
    };

    for (const auto& c : cases)
    {
        AutoToggleButtonLAF look;
        SCOPED_TRACE (describe (c.state));
        const auto r = renderToggle (look, 60, 24, c.state);

        // x 0 and 1 are both inside the 2 px left stroke.
        EXPECT_TRUE (pixelIs (r, 0, 12, c.outline));
        EXPECT_TRUE (pixelIs (r, 1, 12, c.outline));
        // x 20 is short of the bottom edge's end at 39.7, and x 10 short of the top edge's end at
        // 20.3, so both are stroked.
        EXPECT_TRUE (pixelIs (r, 20, 23, c.outline));
        EXPECT_TRUE (pixelIs (r, 10, 0, c.outline));
        // Past each edge's end, and in the right column, there is no stroke.
        EXPECT_TRUE (pixelIs (r, 45, 23, juce::Colours::transparentBlack));
        EXPECT_TRUE (pixelIs (r, 30, 0, juce::Colours::transparentBlack));
        EXPECT_TRUE (pixelIs (r, 59, 12, juce::Colours::transparentBlack));

        // The button was rendered with no text, so "Auto" is what the look draws for an empty
        // text.
        expectGlyphs (r, "Auto", c.text, 12.0f, true);
        expectGlyphs (renderToggle (look, 120, 24, c.state, "Show Knee"), "Show Knee", c.text, 12.0f, true);
    }
}

TEST (SideChainLook, OutlineOpenAtTheBottomMiddleInTheStateColour)
{
    // 80 x 24: inner rectangle (1, 1, 78, 22), open over x 27 .. 53 of its bottom edge.
    struct Case { State state; juce::Colour outline, text; };
    // When enabled, the text is grey whether on or off. Only the outline shows the toggle state.
    const Case cases[] = {
        { { true, true }, accentColour, juce::Colours::grey },
        { { true, false }, juce::Colours::grey, juce::Colours::grey },
        { { false, true }, disabledColour, disabledColour },
        { { false, false }, disabledColour, disabledColour },
    };

    for (const auto& c : cases)
    {
        SideChainButtonLAF look;
        SCOPED_TRACE (describe (c.state));
        const auto r = renderToggle (look, 80, 24, c.state);

        EXPECT_TRUE (pixelIs (r, 0, 12, c.outline));
        // The last column is only partly covered by the stroke, hence the looser tolerance of 2.
        EXPECT_TRUE (pixelIs (r, 79, 12, c.outline, 2)); // 2: the last column
        EXPECT_TRUE (pixelIs (r, 40, 0, c.outline));
        EXPECT_TRUE (pixelIs (r, 12, 23, c.outline));
        EXPECT_TRUE (pixelIs (r, 68, 23, c.outline));
        // x 40 lies in the opening from 27 to 53, so the bottom row there stays empty.
        EXPECT_TRUE (pixelIs (r, 40, 23, juce::Colours::transparentBlack));

        // No text was set, so "Sidechain" is what this look draws in its place.
        expectGlyphs (r, "Sidechain", c.text, 12.0f, true);
    }
}

//==============================================================================
TEST (TextButtonLook, SegmentShapesAndColoursPerState)
{
    // 80 x 30: R = (1, 1, 78, 28). Samples: the middle; (4, 4) and (75, 4), near the top corners,
    // outside a rounded end's half ellipse and inside a square end; and the column next to R's
    // right edge, where a dark body shows half of its 1 px gold outline.
    const juce::Colour on = accentColour, off = panelColour, none = juce::Colours::transparentBlack;
    // The expected colour where half of the outline covers the "off" body, in the column sampled
    // at the right edge.
    const auto halfOn = blend (off, on, 0.5f);

    struct Case
    {
        bool roundLeft, roundRight;
        State state;
        juce::Colour middle, nearLeftCorner, nearRightCorner;
        // Empty for the right-rounded cases, whose rounded end leaves that column out of the
        // checks.
        std::optional<juce::Colour> rightEdge; // not sampled at a rounded right end
    };

    // The fifth case asks for both ends and must look like a left-only rounding.
    const Case cases[] = {
        // Rounded at the left (also when both ends are asked for).
        { true, false, { true, true }, on, none, on, on },
        { true, false, { true, false }, off, none, off, halfOn },
        { true, false, { false, true }, disabledColour, none, disabledColour, disabledColour },
        { true, false, { false, false }, disabledColour, none, disabledColour, disabledColour },
        { true, true, { true, false }, off, none, off, halfOn },
        // Rounded at the right.
        { false, true, { true, true }, on, on, none, std::nullopt },
        { false, true, { true, false }, off, off, none, std::nullopt },
        { false, true, { false, false }, disabledColour, disabledColour, none, std::nullopt },
        // Plain segments: an inset body with its outline when on, R filled when off, R square when
        // disabled.
        { false, false, { true, true }, on, on, on, blend (none, on, 0.5f) },
        { false, false, { true, false }, off, off, off, halfOn },
        { false, false, { false, true }, disabledColour, disabledColour, disabledColour, disabledColour },
        { false, false, { false, false }, disabledColour, disabledColour, disabledColour, disabledColour },
    };

    for (const auto& c : cases)
    {
        // Each case builds its own look with the "on" and "off" colours and the rounding flags it
        // tests.
        TextButtonLAF look (on, off, c.roundLeft, c.roundRight);
        auto button = makeButton<juce::TextButton> (look, 80, 30, c.state);
        const auto r = renderComponent (*button);

        SCOPED_TRACE (juce::String (c.roundLeft ? "round left" : "") + (c.roundRight ? " round right" : "")
                      + ", " + describe (c.state));
        EXPECT_TRUE (pixelIs (r, 40, 15, c.middle));
        EXPECT_TRUE (pixelIs (r, 4, 4, c.nearLeftCorner));
        EXPECT_TRUE (pixelIs (r, 75, 4, c.nearRightCorner));

        if (c.rightEdge)
        {
            // Tolerance 4 covers the blended half-pixel outline at x 78.
            EXPECT_TRUE (pixelIs (r, 78, 15, *c.rightEdge, 4));
        }
    }
}

TEST (TextButtonLook, TextIsGoldOnADarkBodyAndDarkOtherwiseRoundedEndsCentreLinesFromFortyPercent)
{
    struct Case { bool rounded; State state; juce::Colour colour; };
    // On a dark body (enabled and off) the text is gold. For "on" and for disabled buttons it is
    // dark, whether rounded or not.
    const Case cases[] = {
        { false, { true, false }, accentColour },
        { false, { true, true }, panelColour },
        { false, { false, false }, panelColour },
        { true, { true, false }, accentColour },
        { true, { false, true }, panelColour },
    };

    for (const auto& c : cases)
    {
        TextButtonLAF look (accentColour, panelColour, c.rounded, false);
        // Only the rounded case uses a two-line text, to check its line placement.
        const juce::String text = c.rounded ? "Auto\nAttack" : "Sync";
        auto button = makeButton<juce::TextButton> (look, 80, 50, c.state, text);
        const auto r = renderComponent (*button);

        SCOPED_TRACE (text + ", " + describe (c.state));
        // The newline draws no glyph, so the expected glyphs are "AutoAttack" with the break
        // removed. All glyphs are 11 pt, not bold.
        expectGlyphs (r, c.rounded ? "AutoAttack" : text, c.colour, 11.0f, false);

        if (c.rounded)
        {
            // First baseline at (int) (0.4 x 50) = 20; the second line below it.
            EXPECT_FLOAT_EQ (r.glyphs.front().position.y, 20.0f);
            // The last glyph belongs to the second line, so it must sit lower than the first
            // baseline.
            EXPECT_GT (r.glyphs.back().position.y, 20.0f);
        }
    }
}

TEST (TextButtonLook, AButtonSetUpAsThePanelsDoTogglesOnItsFirstClickBeforeItWasEverPainted)
{
    TextButtonLAF look (accentColour, panelColour, false, false);
    juce::TextButton button ("Sync");
    setUpSegmentButton (button, look);
    // The button is sized but never rendered before the first click, so the click behaviour must
    // come from the set-up alone.
    button.setSize (60, 20);

    click (button);
    EXPECT_TRUE (button.getToggleState());

    click (button);
    EXPECT_FALSE (button.getToggleState());
}

TEST (TextButtonLook, PaintingLeavesTheButtonsClickBehaviourAsItsOwnerSetIt)
{
    // Both owner choices are checked. Painting through this look must keep either one.
    for (bool toggles : { false, true })
    {
        TextButtonLAF look (accentColour, panelColour, true, false);
        juce::TextButton button ("Auto\nAttack");
        button.setClickingTogglesState (toggles);
        button.setLookAndFeel (&look);
        button.setSize (60, 40);

        // The rendering is discarded; only its effect on the button's flags matters.
        renderComponent (button);
        EXPECT_EQ (button.getClickingTogglesState(), toggles);

        click (button);
        // After one click a toggling button is on, and a non-toggling one stays off.
        EXPECT_EQ (button.getToggleState(), toggles);
    }
}

//==============================================================================
TEST (ButtonLooks, PressingOrHoveringChangesNothingInTheLook)
{
    ToggleButtonLAF toggle;
    OnlyTextButtonLAF onlyText;
    PowerButtonLAF power;
    SimpleAndAdvancedGUIToggleButtonLAF faceSwitch (false);
    AutoToggleButtonLAF autoToggle;
    SideChainButtonLAF sideChain;
    TextButtonLAF rounded (accentColour, panelColour, true, false), plain (accentColour, panelColour, false, false);

    // The six looks used with ToggleButton. The two TextButtonLAF looks are checked separately
    // with TextButton.
    juce::LookAndFeel* toggleLooks[] = { &toggle, &onlyText, &power, &faceSwitch, &autoToggle, &sideChain };

    // Sets the pressed or hovered state and returns only the image, so whole frames can be
    // compared with sameImages.
    const auto rendered = [] (juce::Button& button, juce::Button::ButtonState buttonState)
    {
        button.setState (buttonState);
        return renderComponent (button).image;
    };

    for (const auto state : allStates)
    {
        SCOPED_TRACE (describe (state));

        for (auto* look : toggleLooks)
        {
            // Every look is drawn at the same 60 x 24 size with a one-letter text, in each of the
            // four states.
            auto button = makeButton<juce::ToggleButton> (*look, 60, 24, state, "x");
            const auto normal = rendered (*button, juce::Button::buttonNormal);
            EXPECT_TRUE (sameImages (normal, rendered (*button, juce::Button::buttonDown)));
            EXPECT_TRUE (sameImages (normal, rendered (*button, juce::Button::buttonOver)));
        }

        // The rounded and plain text looks get the same check on a TextButton.
        for (auto* look : { &rounded, &plain })
        {
            auto button = makeButton<juce::TextButton> (*look, 60, 24, state, "x");
            const auto normal = rendered (*button, juce::Button::buttonNormal);
            EXPECT_TRUE (sameImages (normal, rendered (*button, juce::Button::buttonDown)));
            EXPECT_TRUE (sameImages (normal, rendered (*button, juce::Button::buttonOver)));
        }
    }
}

TEST (ButtonLooks, TinyButtonsStayInsideThemselvesWithFiniteCoordinates)
{
    ToggleButtonLAF toggle;
    OnlyTextButtonLAF onlyText;
    PowerButtonLAF power;
    SimpleAndAdvancedGUIToggleButtonLAF faceSwitchRight (false), faceSwitchLeft (true);
    AutoToggleButtonLAF autoToggle;
    SideChainButtonLAF sideChain;
    TextButtonLAF roundLeft (accentColour, panelColour, true, false), roundRight (accentColour, panelColour, false, true),
        plain (accentColour, panelColour, false, false);

    juce::LookAndFeel* toggleLooks[] = { &toggle, &onlyText, &power, &faceSwitchRight, &faceSwitchLeft,
                                         &autoToggle, &sideChain };
    TextButtonLAF* textLooks[] = { &roundLeft, &roundRight, &plain };

    // The sizes include zero, single-pixel widths and heights, and sizes smaller than any stroke
    // or corner.
    const juce::Point<int> sizes[] = { { 0, 0 }, { 1, 1 }, { 1, 30 }, { 30, 1 }, { 2, 2 }, { 3, 3 }, { 7, 7 }, { 12, 5 } };
    // An opaque colour that every pixel outside the button must keep.
    const auto background = juce::Colour (0xff0000ff);

    for (const auto size : sizes)
    {
        // The button is placed at (10, 10) on a 40 x 50 canvas. The largest size, 30 x 1 or 1 x
        // 30, ends at x 40 or y 40, still on the canvas.
        const juce::Rectangle<int> placed (10, 10, size.x, size.y);

        for (const auto state : allStates)
        {
            SCOPED_TRACE (placed.toString() + " " + describe (state));

            for (auto* look : toggleLooks)
            {
                auto button = makeButton<juce::ToggleButton> (*look, size.x, size.y, state);
                // The look's draw method is called directly with the origin moved. Anything drawn
                // beyond the button's bounds therefore lands on the surrounding background, where
                // untouchedOutside finds it.
                const auto r = renderDraw (40, 50, [&] (juce::Graphics& g) {
                    g.setOrigin (placed.getPosition());
                    look->drawToggleButton (g, *button, false, false);
                }, background);

                EXPECT_TRUE (untouchedOutside (r, placed, background));
                // Besides the pixels, the rendering must record no non-finite coordinates and, for
                // these looks, no degenerate gradients.
                EXPECT_EQ (r.nonFiniteValues, 0);
                EXPECT_EQ (r.degenerateGradients, 0);
            }

            for (auto* look : textLooks)
            {
                // A two-line text is used so the line layout is also exercised at these tiny
                // sizes.
                auto button = makeButton<juce::TextButton> (*look, size.x, size.y, state, "Auto\nAttack");
                const auto r = renderDraw (40, 50, [&] (juce::Graphics& g) {
                    g.setOrigin (placed.getPosition());
                    look->drawButtonBackground (g, *button, juce::Colours::red, false, false);
                    look->drawButtonText (g, *button, false, false);
                }, background);

                EXPECT_TRUE (untouchedOutside (r, placed, background));
                // Text looks are checked for finite coordinates only; gradients are not counted
                // for them.
                EXPECT_EQ (r.nonFiniteValues, 0);
            }
        }
    }
}
