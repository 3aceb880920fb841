#pragma once

// Rendering the looks for tests: components and draw calls are painted into an image through a
// graphics context that also records what was drawn (the colour of every fill and every glyph)
// and counts coordinates that are not finite. Pixels are sampled only where shapes are drawn,
// never where text is; what text a look draws is checked through the recorded glyphs.

#include "gui/lookandfeel/ButtonLooks.h"
#include "gui/lookandfeel/SliderLooks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace looktest
{
struct RecordedFill
{
    juce::Colour colour; // transparent black for gradient and image fills
    bool gradient = false;
    juce::Rectangle<float> bounds; // in the coordinates the draw call used
};

struct RecordedGlyph
{
    int glyph = 0;
    juce::Colour colour;
    juce::Font font;
    juce::Point<float> position; // of the glyph's baseline start
    juce::Rectangle<float> ink;  // the bounds of the glyph's outline where it is drawn
    juce::Rectangle<int> clip;   // the bounds of the clip region in force then
};

struct Rendering
{
    juce::Image image;
    std::vector<RecordedFill> fills;
    std::vector<RecordedGlyph> glyphs;
    int nonFiniteValues = 0; // non-finite coordinates, transforms, gradients or opacities
    int degenerateGradients = 0; // gradients whose two points coincide

    juce::Colour pixel (int x, int y) const { return image.getPixelAt (x, y); }
};

/** Paints the component (and its children) as the framework does, at its own size. */
Rendering renderComponent (juce::Component& component);

/** Paints the component (and its children) as its window shows it: clipped to what its parents
    leave visible of it. */
Rendering renderAsShown (juce::Component& component);

/** Runs a draw call on an image of the given size, filled first with the background. */
Rendering renderDraw (int width, int height, const std::function<void (juce::Graphics&)>& draw,
                      juce::Colour background = juce::Colours::transparentBlack);

/** Whether every pixel outside the area still has the background colour. */
::testing::AssertionResult untouchedOutside (const Rendering&, juce::Rectangle<int> area,
                                             juce::Colour background);

/** A pixel within `tolerance` of the expected colour in each channel (alpha included). */
::testing::AssertionResult pixelIs (const Rendering&, int x, int y, juce::Colour expected,
                                    int tolerance = 0);

/** The colour a pixel gets when `over` covers `under` by the given fraction. */
juce::Colour blend (juce::Colour under, juce::Colour over, float coverage);

/** The glyphs a line of text is drawn with in this font, blanks left out (they draw nothing). */
std::vector<int> glyphsOf (const juce::Font& font, const juce::String& text);

/** The glyph numbers of a rendering, in drawing order. */
std::vector<int> glyphNumbers (const Rendering&);

/** The characters the glyphs of a rendering stand for, in drawing order ('?' for a glyph that is
    no printable ASCII character of its font); blanks draw no glyphs, so they are missing. */
juce::String textOf (const Rendering&);

// Set-up of the controls as the panels do it: the properties the looks do not touch while
// drawing are set once, here, together with the look. (Tests declare a look before the controls
// that use it, so that the controls go first.)

/** A segment text button (the "Auto Attack" / "Sync" kind): it toggles on click. */
void setUpSegmentButton (juce::TextButton& button, TextButtonLAF& look);

/** A rotary knob of the advanced panel: 1000 px drag for the full range, no text box. */
void setUpKnob (juce::Slider& knob, GeneralSliderLAF& look);
} // namespace looktest
