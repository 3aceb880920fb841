/*
 * Holds the drawing code of the plug-in's button looks. Each draw method first sets up a
 * ClipToButton, which saves the graphics state and clips to the button, and a ButtonAreas for the
 * outer and 1-pixel-inset rectangles. Then it picks its colours with the disabled state taking
 * precedence over the toggle state, and fills or strokes shapes built from those areas. The
 * helpers in the unnamed namespace keep shapes valid on tiny buttons: inner sizes and insets never
 * go below zero, and the power symbol is skipped when it has no room.
 */
#include "gui/lookandfeel/ButtonLooks.h"

#include "gui/lookandfeel/Fonts.h"
#include "gui/lookandfeel/Palette.h"

namespace
{
/** A button's drawing areas: bounds = (0, 0, w, h) and inner = (1, 1, W', H'), with
    W' = max (w - 2, 0) and H' = max (h - 2, 0), so a 1-pixel button still gets valid shapes. */
struct ButtonAreas
{
    explicit ButtonAreas (const juce::Component& button)
        : w ((float) button.getWidth()),
          h ((float) button.getHeight()),
          innerW (juce::jmax (w - 2.0f, 0.0f)),
          innerH (juce::jmax (h - 2.0f, 0.0f)),
          bounds (0.0f, 0.0f, w, h),
          inner (1.0f, 1.0f, innerW, innerH)
    {
    }

    // The initialisers read w and h to compute innerW, innerH and the rectangles, so these members
    // must stay declared in this order; reordering them would read uninitialised values.
    const float w, h, innerW, innerH;
    const juce::Rectangle<float> bounds, inner;
};

/** Keeps a draw inside its button for as long as it lives. */
struct ClipToButton
{
    ClipToButton (juce::Graphics& g, const juce::Component& button) : savedState (g)
    {
        // The clip lasts only as long as savedState: when the object leaves scope at the end of
        // the draw method, the saved state is restored and later drawing on the same Graphics is
        // no longer clipped.
        g.reduceClipRegion (button.getLocalBounds());
    }

    const juce::Graphics::ScopedSaveState savedState;
};

juce::Rectangle<float> nonNegative (float x, float y, float width, float height)
{
    // Clamps only the size, not the position: a 3-pixel-wide button inset by 2 on each side asks
    // for width 3 - 4 = -1 and gets 0.
    return { x, y, juce::jmax (width, 0.0f), juce::jmax (height, 0.0f) };
}

juce::String textOr (const juce::Button& button, const char* whenEmpty)
{
    const auto text = button.getButtonText();
    // A button with no text shows the fallback, so a "Sidechain" look on an unnamed button still
    // reads "Sidechain".
    return text.isEmpty() ? juce::String (whenEmpty) : text;
}

/** Outline colour of the bracket and side-chain toggles. */
juce::Colour outlineColour (const juce::Button& button)
{
    // Disabled takes precedence, so a disabled button that is toggled on still gets
    // disabledColour, not the accent.
    if (! button.isEnabled())
        return disabledColour;

    return button.getToggleState() ? accentColour : juce::Colours::grey;
}
} // namespace

//==============================================================================
ToggleButtonLAF::ToggleButtonLAF() : onColour (juce::Colours::indianred.darker (0.2f)) {}
ToggleButtonLAF::~ToggleButtonLAF() = default;

void ToggleButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const ClipToButton clip (g, button);
    const ButtonAreas a (button);
    const bool enabled = button.isEnabled();
    const bool on = button.getToggleState();

    g.setFont (plainFont (13.0f));

    // Along the bottom edge: the state colour at both ends, a lighter one in the middle. A body
    // without width has nothing to fill (and no direction for the gradient).
    const auto setBodyFill = [&] (juce::Colour ends, juce::Colour middle)
    {
        if (! enabled)
        {
            g.setColour (disabledColour);
            return;
        }

        // Both points lie on y = h, so the gradient runs horizontally from x = 0 to x = w, with
        // the lighter middle colour at half the width.
        juce::ColourGradient gradient (ends, 0.0f, a.h, ends, a.w, a.h, false);
        gradient.addColour (0.5, middle);
        g.setGradientFill (gradient);
    };

    if (on)
    {
        if (! a.bounds.isEmpty())
        {
            setBodyFill (onColour, onColour.brighter (0.5f));
            g.fillRoundedRectangle (a.bounds, 2.0f);
        }

        g.setColour (panelColour);
        g.drawRoundedRectangle (a.bounds.expanded (1.0f), 2.0f, 2.0f);
        // The text colour is set last in each branch because drawText below uses whatever colour
        // is current.
        g.setColour (juce::Colours::white.darker (0.2f));
    }
    else
    {
        if (! a.bounds.isEmpty())
        {
            setBodyFill (panelColour, juce::Colours::black.brighter (0.3f));
            g.fillRect (a.bounds);
        }

        g.setColour (panelColour);
        g.drawRect (a.bounds, 1.0f);
        g.setColour (juce::Colours::grey);
    }

    g.drawText (button.getButtonText(), a.bounds, juce::Justification::centred, true);
}

//==============================================================================
OnlyTextButtonLAF::OnlyTextButtonLAF() : onTextColour (activeTextColour), font (lookFont (13.0f)) {}
OnlyTextButtonLAF::~OnlyTextButtonLAF() = default;

void OnlyTextButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const ClipToButton clip (g, button);
    const ButtonAreas a (button);

    // Off is the on colour darkened, so toggling changes only the brightness of the text, and a
    // disabled button shows neither.
    if (! button.isEnabled())
        g.setColour (disabledColour);
    else
        g.setColour (button.getToggleState() ? onTextColour : onTextColour.darker (0.6f));

    g.setFont (font);
    g.drawText (textOr (button, "Auto"), a.inner, juce::Justification::centred, true);
}

//==============================================================================
PowerButtonLAF::PowerButtonLAF() = default;
PowerButtonLAF::~PowerButtonLAF() = default;

void PowerButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const ClipToButton clip (g, button);
    const int w = button.getWidth();
    const int h = button.getHeight();

    // The symbol keeps 3 px from the nearer edges; a button smaller than that shows none.
    const int diameter = juce::jmin (w, h) - 6;

    // Worked example: w = 30, h = 20 gives diameter 14, left 8, top 3, radius 7 and centre (15,
    // 10). A 6-by-6 button gives 0 and draws nothing.
    if (diameter <= 0)
        return;

    const int left = (w - diameter) / 2;
    const int top = (h - diameter) / 2;
    const float radius = (float) diameter / 2.0f;
    const juce::Point<float> centre ((float) left + radius, (float) top + radius);

    // A ring open over 60 degrees at the top, and a stem from the top of the ring to its centre.
    juce::Path symbol;
    // JUCE measures these angles clockwise from 12 o'clock, so the arc runs from 30 degrees to 330
    // degrees and leaves the top 60 degrees open for the stem.
    symbol.addCentredArc (centre.x, centre.y, radius, radius, 0.0f,
                          juce::MathConstants<float>::pi / 6.0f,
                          11.0f * juce::MathConstants<float>::pi / 6.0f, true);
    symbol.startNewSubPath (centre.x, (float) top);
    symbol.lineTo (centre);

    if (! button.isEnabled())
        g.setColour (juce::Colours::grey);
    else
        g.setColour (button.getToggleState() ? accentColour.darker (0.5f) : accentColour);

    g.strokePath (symbol, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved,
                                                juce::PathStrokeType::butt));
}

//==============================================================================
SimpleAndAdvancedGUIToggleButtonLAF::SimpleAndAdvancedGUIToggleButtonLAF (bool chevronPointsLeft)
    : pointsLeft (chevronPointsLeft)
{
}
SimpleAndAdvancedGUIToggleButtonLAF::~SimpleAndAdvancedGUIToggleButtonLAF() = default;

void SimpleAndAdvancedGUIToggleButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                                            bool, bool)
{
    const ClipToButton clip (g, button);
    const ButtonAreas a (button);
    const bool enabled = button.isEnabled();

    // The font follows the smaller of two limits: a 60-by-30 button gives min(12, 15) = 12.
    g.setFont (plainFont (juce::jmin (a.h / 2.5f, a.w * 0.25f)));

    g.setColour (enabled ? controlColour : disabledColour);
    g.fillRoundedRectangle (a.bounds, 5.0f);

    g.setColour (enabled ? juce::Colours::grey : disabledColour);
    // The outline sits 2 pixels inside the body; nonNegative keeps its size at zero on buttons
    // under 4 pixels.
    g.drawRoundedRectangle (nonNegative (2.0f, 2.0f, a.w - 4.0f, a.h - 4.0f), 5.0f, 1.0f);

    // Text and chevron stay grey on a disabled body too.
    g.setColour (juce::Colours::grey);
    g.drawText (button.getButtonText(), a.bounds, juce::Justification::centred, true);

    // For a 60-by-30 button pointing left, the chevron runs through (10, 7.5), (6, 15) and (10,
    // 22.5), so its tip is nearer the edge than its arms. Pointing right mirrors these points to x
    // = 50 and x = 54.
    const float outerX = pointsLeft ? a.w / 6.0f : a.w - a.w / 6.0f;
    const float tipX = pointsLeft ? a.w / 10.0f : a.w - a.w / 10.0f;

    juce::Path chevron;
    chevron.startNewSubPath (outerX, a.h / 4.0f);
    chevron.lineTo (tipX, a.h / 2.0f);
    chevron.lineTo (outerX, 3.0f * a.h / 4.0f);
    g.strokePath (chevron, juce::PathStrokeType (1.0f));
}

//==============================================================================
AutoToggleButtonLAF::AutoToggleButtonLAF() : font (lookFont (12.0f)) {}
AutoToggleButtonLAF::~AutoToggleButtonLAF() = default;

void AutoToggleButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const ClipToButton clip (g, button);
    const ButtonAreas a (button);

    // A bracket: the bottom edge covers two thirds of the width, the top edge one third.
    juce::Path bracket;
    // Worked example: innerW = 58 ends the bottom edge at x = 1 + 58 / 1.5, about 39.7, and the
    // top edge at x = 1 + 58 / 3, about 20.3.
    bracket.startNewSubPath (1.0f + (float) ((double) a.innerW / 1.5), 1.0f + a.innerH);
    bracket.lineTo (1.0f, 1.0f + a.innerH);
    bracket.lineTo (1.0f, 1.0f);
    bracket.lineTo (1.0f + a.innerW / 3.0f, 1.0f);

    g.setColour (outlineColour (button));
    // Rounding the path's corners by 5 also softens the two inner corners of the bracket.
    g.strokePath (bracket.createPathWithRoundedCorners (5.0f), juce::PathStrokeType (2.0f));

    g.setFont (font);
    g.setColour (button.isEnabled() ? buttonTextColour : disabledColour);
    g.drawText (textOr (button, "Auto"), a.inner, juce::Justification::centred, true);
}

//==============================================================================
SideChainButtonLAF::SideChainButtonLAF() : font (lookFont (12.0f)) {}
SideChainButtonLAF::~SideChainButtonLAF() = default;

void SideChainButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const ClipToButton clip (g, button);
    const ButtonAreas a (button);
    const float right = 1.0f + a.innerW;
    const float bottom = 1.0f + a.innerH;

    // The inner outline, open over the middle third of its bottom edge.
    juce::Path outline;
    outline.startNewSubPath (1.0f + a.innerW / 3.0f, bottom);
    outline.lineTo (1.0f, bottom);
    outline.lineTo (1.0f, 1.0f);
    outline.lineTo (right, 1.0f);
    outline.lineTo (right, bottom);
    // With innerW = 60, the bottom edge is drawn from x = 21 to 1 and from 61 to 41, leaving the
    // gap from 21 to 41 open.
    outline.lineTo (right - a.innerW / 3.0f, bottom);

    g.setColour (outlineColour (button));
    g.strokePath (outline.createPathWithRoundedCorners (5.0f), juce::PathStrokeType (2.0f));

    g.setFont (font);
    g.setColour (button.isEnabled() ? juce::Colours::grey : disabledColour);
    g.drawText (textOr (button, "Sidechain"), a.inner, juce::Justification::centred, true);
}

//==============================================================================
TextButtonLAF::TextButtonLAF (juce::Colour on, juce::Colour off, bool left, bool right)
    : onColour (on), offColour (off), roundLeft (left), roundRight (right)
{
}
TextButtonLAF::~TextButtonLAF() = default;

void TextButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                          bool, bool)
{
    const ClipToButton clip (g, button);
    const ButtonAreas a (button);
    const bool enabled = button.isEnabled();
    const bool on = button.getToggleState();

    // If both flags are set, only roundLeft takes effect, because the branch below tests it first.
    if (roundLeft || roundRight)
    {
        // Half an ellipse a quarter of the width across at the rounded end, square at the other.
        const float radiusX = a.innerW / 4.0f;
        const float radiusY = a.innerH / 2.0f;
        const float centreY = 1.0f + radiusY;
        // JUCE's arc angles run clockwise from 12 o'clock, so -halfTurn to 0 sweeps the left half
        // of the ellipse (6 to 12 o'clock) and 0 to halfTurn sweeps the right half (12 to 6
        // o'clock). The straight lines then close the square end.
        const float halfTurn = 3.14159f;
        juce::Path segment;

        const auto addHalfEllipse = [&] (float centreX, float from, float to)
        {
            const juce::Point<float> centre (centreX, centreY);
            segment.startNewSubPath (centre.getPointOnCircumference (radiusX, radiusY, from));
            segment.addCentredArc (centreX, centreY, radiusX, radiusY, 0.0f, from, to, false);
        };

        if (roundLeft)
        {
            addHalfEllipse (1.0f + a.innerW / 4.0f, -halfTurn, 0.0f);
            segment.lineTo (1.0f + a.innerW, 1.0f);
            segment.lineTo (1.0f + a.innerW, 1.0f + a.innerH);
        }
        else
        {
            addHalfEllipse (1.0f + 3.0f * a.innerW / 4.0f, 0.0f, halfTurn);
            segment.lineTo (1.0f, 1.0f + a.innerH);
            segment.lineTo (1.0f, 1.0f);
        }

        segment.closeSubPath();

        if (! enabled)
        {
            g.setColour (disabledColour);
            g.fillPath (segment);
        }
        else if (on)
        {
            g.setColour (onColour);
            g.fillPath (segment);
        }
        else
        {
            // The off state fills the body and then outlines it in the on colour, so an off button
            // keeps an accent edge.
            g.setColour (offColour);
            g.fillPath (segment);
            g.setColour (onColour);
            g.strokePath (segment, juce::PathStrokeType (1.0f));
        }

        return;
    }

    const auto inset = nonNegative (2.0f, 2.0f, a.innerW - 2.0f, a.innerH - 2.0f);

    // The disabled fill covers the whole inner area with square corners, unlike the rounded inset
    // used for the on state.
    if (! enabled)
    {
        g.setColour (disabledColour);
        g.fillRect (a.inner);
        g.drawRect (a.inner, 2.0f);
    }
    else if (on)
    {
        g.setColour (onColour);
        g.fillRoundedRectangle (inset, 2.0f);
        g.drawRoundedRectangle (inset, 2.0f, 1.0f);
    }
    else
    {
        g.setColour (offColour);
        g.fillRoundedRectangle (a.inner, 2.0f);
        g.setColour (onColour);
        g.drawRoundedRectangle (inset, 2.0f, 1.0f);
    }
}

// The Colour argument passed to drawButtonBackground is ignored; the fill colours come only from
// onColour, offColour and the button's state.
void TextButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const ClipToButton clip (g, button);
    const ButtonAreas a (button);

    g.setFont (plainFont (11.0f));

    // Gold text on a dark body; dark text on a gold or disabled one.
    g.setColour (button.isEnabled() && ! button.getToggleState() ? onColour : offColour);

    // Square buttons centre one line across their whole bounds; rounded ones are laid out as
    // multi-line text instead.
    if (! roundLeft && ! roundRight)
    {
        g.drawText (button.getButtonText(), a.bounds, juce::Justification::centred, true);
        return;
    }

    // Lines centred across the button, the first with its baseline at 40 % of the height.
    g.drawMultiLineText (button.getButtonText(), 0, (int) (0.4 * (double) button.getHeight()),
                         button.getWidth(), juce::Justification::centred, 0.0f);
}
