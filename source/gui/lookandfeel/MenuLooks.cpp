/*
 * Draws the combo boxes, the rows of their popup menus and the tempo box's outline. ComboBoxLAF
 * takes its box and text colours from the palette when it is built, and its drawing, label
 * placement and menu rows all share those two fields. Each drawing method saves the graphics state
 * and clips to its component or row, so nothing it paints reaches past that area. Texts go through
 * withPlainTypeface or withLookTypeface, so they take the embedded face where Tahoma is missing.
 */
#include "gui/lookandfeel/MenuLooks.h"

#include "gui/lookandfeel/Fonts.h"
#include "gui/lookandfeel/Palette.h"

ComboBoxLAF::ComboBoxLAF() : boxColour (controlColour), textColour (labelColour) {}
ComboBoxLAF::~ComboBoxLAF() = default;

void ComboBoxLAF::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    const juce::Graphics::ScopedSaveState savedState (g);
    g.reduceClipRegion (box.getLocalBounds());

    // The body is inset by half a pixel so its 1 px outline lands on whole pixels; jmax keeps a
    // box 0 px wide or high from getting a negative size.
    const juce::Rectangle<float> body (0.5f, 0.5f, (float) juce::jmax (width - 1, 0),
                                       (float) juce::jmax (height - 1, 0));
    g.setColour (boxColour);
    g.fillRoundedRectangle (body, 3.0f);
    g.setColour (boxColour.brighter (0.1f));
    g.drawRoundedRectangle (body, 3.0f, 1.0f);

    // A downward triangle whose top edge starts at the middle of the button area and runs 8 px
    // to the right; its tip lies at two thirds of the area's height.
    const int centreX = buttonX + buttonW / 2;
    const int centreY = buttonY + buttonH / 2;

    juce::Path arrow;
    // For example, with buttonX 100, buttonW 20, buttonY 0 and buttonH 24, the top edge runs from
    // (110, 12) to (118, 12) and the tip lies at (114, 16).
    arrow.addTriangle ((float) centreX, (float) centreY,
                       (float) (centreX + 8), (float) centreY,
                       (float) (centreX + 4), (float) ((double) buttonY + (double) buttonH / 1.5));

    // A disabled box keeps its arrow at 20 % alpha.
    g.setColour (textColour.withAlpha (box.isEnabled() ? 1.0f : 0.2f));
    g.fillPath (arrow);
}

void ComboBoxLAF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label keeps a 1 px rim and leaves 30 px on the right for the arrow: a 120 × 24 box gets
    // a 90 × 22 label at (1, 1).
    label.setBounds (1, 1, juce::jmax (0, box.getWidth() - 30), juce::jmax (0, box.getHeight() - 2));
    label.setColour (juce::Label::textColourId, textColour.brighter (0.3f));
    label.setFont (withPlainTypeface (getComboBoxFont (box)));
}

void ComboBoxLAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                     bool, bool isActive, bool isHighlighted, bool isTicked, bool,
                                     const juce::String& text, const juce::String&,
                                     const juce::Drawable* icon, const juce::Colour*)
{
    // The row fills its own area and nothing beyond it.
    const juce::Graphics::ScopedSaveState savedState (g);
    g.reduceClipRegion (area);

    g.setColour (panelColour);
    g.fillAll();

    auto r = area.reduced (1);

    juce::Colour colour = textColour;

    // An inactive row shows only the panel colour, with its text at 40 % alpha. An active row gets
    // the box colour, set to lightness 0.3 under the mouse.
    if (! isActive)
    {
        colour = textColour.withMultipliedAlpha (0.4f);
    }
    else
    {
        g.setColour (isHighlighted ? boxColour.withLightness (0.3f) : boxColour);
        g.fillRect (r);
    }

    // The side inset is a twentieth of the row's width, at most 5 px: a 60 px row gets 3 px.
    r = r.reduced (juce::jmin (5, area.getWidth() / 20), 0);

    auto font = getPopupMenuFont();

    // The font shrinks to the row's height, so its text stays inside the row.
    if (font.getHeight() > (float) r.getHeight())
        font.setHeight ((float) r.getHeight());

    g.setFont (withLookTypeface (font, font.getTypefaceStyle()));

    // A highlighted row's text turns light grey whether or not the row is active.
    if (isHighlighted)
        colour = juce::Colours::lightgrey.brighter (0.2f);

    g.setColour (colour);

    // A square as tall as the row is always taken on the left, so texts line up whether or not a
    // row has an icon or tick. An icon adds a further gap of half the row's height.
    const auto iconArea = r.removeFromLeft (r.getHeight()).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea,
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                          1.0f);
        r.removeFromLeft (juce::roundToInt ((float) r.getHeight() * 0.5f));
    }
    else if (isTicked && ! iconArea.isEmpty())
    {
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea.reduced (iconArea.getWidth() / 5.0f, 0.0f),
                                                         true));
    }

    r.removeFromRight (3);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);
}

TextEditorLAF::TextEditorLAF() = default;
TextEditorLAF::~TextEditorLAF() = default;

void TextEditorLAF::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    const juce::Graphics::ScopedSaveState savedState (g);
    g.reduceClipRegion (editor.getLocalBounds());

    const int w = juce::jmax (0, width);
    const int h = juce::jmax (0, height);

    g.setColour (editor.findColour (juce::TextEditor::outlineColourId));
    g.drawRect (0, 0, w, h);

    // An editor in an alert window, or a disabled editor, keeps only the 1 px outline drawn above.
    if (dynamic_cast<juce::AlertWindow*> (editor.getParentComponent()) != nullptr || ! editor.isEnabled())
        return;

    // While an editable editor has focus, a 2 px outline in the focused colour covers it.
    if (editor.hasKeyboardFocus (true) && ! editor.isReadOnly())
    {
        g.setColour (editor.findColour (juce::TextEditor::focusedOutlineColourId));
        g.drawRect (0, 0, w, h, 2);
    }
    else
    {
        g.setColour (editor.findColour (juce::TextEditor::outlineColourId));
        g.drawRect (0, 0, w, h);
    }
}
