// The combo-box look (box, arrow, label, popup rows) and the tempo box's outline.

#include "LookTestSupport.h"

#include "gui/lookandfeel/Fonts.h"
#include "gui/lookandfeel/MenuLooks.h"
#include "gui/lookandfeel/Palette.h"

#include <memory>

using namespace looktest;

namespace
{
// The box creates its label itself, so the label is found as the first Label child; the result is
// nullptr if there is none.
juce::Label* labelOf (juce::ComboBox& box)
{
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;

    return nullptr;
}

/** The tempo box as the release-sync group colours it. */
void colourLikeTheTempoBox (juce::TextEditor& editor)
{
    editor.setColour (juce::TextEditor::backgroundColourId, panelColour);
    // This outline colour is the one the tempo-box test samples at all four edges.
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff3a3a3a));
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xffaaaaaa));
}
} // namespace

//==============================================================================
TEST (ComboBoxLook, BodyOutlineAndArrowKeepTheirPlacesTheArrowFadesWhenDisabled)
{
    // 120 x 24: the label takes (1, 1, 90, 22), so the arrow's area is x 91 .. 120 and the
    // triangle runs from x 105 to 113 on row 12, its tip at (109, 16).
    struct Case { bool enabled; juce::Colour arrow; };
    // When disabled, the arrow is expected as labelColour at 20 % over controlColour, so each case
    // also checks the arrow pixels within a tolerance of 2.
    const Case cases[] = {
        { true, labelColour },
        { false, blend (controlColour, labelColour, 0.2f) },
    };

    for (const auto& c : cases)
    {
        ComboBoxLAF look;
        juce::ComboBox box;
        box.setLookAndFeel (&look);
        box.setSize (120, 24);
        box.setEnabled (c.enabled);

        const auto r = renderComponent (box);
        SCOPED_TRACE (c.enabled ? "enabled" : "disabled");
        EXPECT_TRUE (pixelIs (r, 60, 0, juce::Colour (0xff3d3d3d))); // outline, boxColour.brighter (0.1)
        EXPECT_TRUE (pixelIs (r, 60, 23, juce::Colour (0xff3d3d3d)));
        // This point is in the arrow's area but above the triangle, so it shows the body colour.
        EXPECT_TRUE (pixelIs (r, 100, 5, controlColour));
        EXPECT_TRUE (pixelIs (r, 108, 12, c.arrow, 2));
        EXPECT_TRUE (pixelIs (r, 109, 14, c.arrow, 2));
        // These three points lie just left of, right of and below the triangle. They pin its
        // extent.
        EXPECT_TRUE (pixelIs (r, 103, 12, controlColour));
        EXPECT_TRUE (pixelIs (r, 115, 12, controlColour));
        EXPECT_TRUE (pixelIs (r, 109, 18, controlColour));

        auto* label = labelOf (box);
        ASSERT_NE (label, nullptr);
        // The label is inset by 1 px all round, and its right edge at 91 is where the arrow area
        // begins.
        EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (1, 1, 90, 22));
        EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (0xffa5a5a5));
        // The framework's combo-box font, in the face of the texts set at a height only.
        const auto font = withPlainTypeface (look.getComboBoxFont (box));
        EXPECT_EQ (label->getFont(), font);
        EXPECT_EQ (label->getFont().getTypefacePtr(), font.getTypefacePtr());
    }
}

TEST (ComboBoxLook, APressedBoxLooksTheSameAndANarrowBoxKeepsItsLabelAtZeroWidth)
{
    ComboBoxLAF look;
    juce::ComboBox box;
    box.setLookAndFeel (&look);
    box.setSize (120, 24);

    const auto draw = [&] (bool down)
    {
        // The arrow area is passed as 91, 0, 29, 24 to match the label, and only the pressed flag
        // differs between the two drawings.
        return renderDraw (120, 24, [&] (juce::Graphics& g) { look.drawComboBox (g, 120, 24, down, 91, 0, 29, 24, box); });
    };

    const auto up = draw (false), down = draw (true);

    // ASSERT stops at the first pixel that differs, so a mismatch reports just one place.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ (up.pixel (x, y), down.pixel (x, y)) << x << ", " << y;

    box.setSize (20, 10);
    auto* label = labelOf (box);
    ASSERT_NE (label, nullptr);
    // At 20 x 10, the label's width is held at 0 rather than going negative, and its height is 10
    // - 2 = 8.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (1, 1, 0, 8));
}

//==============================================================================
TEST (PopupRowLook, RowsFillAndColourTheirTextByActiveAndHighlighted)
{
    // A 200 x 24 row at (10, 5): a 1 px frame in panelColour around r = (11, 6, 198, 22).
    struct Case { bool active, highlighted; juce::Colour fill, text; };
    // Inactive rows fill with panelColour whether or not they are highlighted, but a highlighted
    // inactive row still gets the bright text.
    const Case cases[] = {
        { true, true, juce::Colour (0xff4c4c4c), juce::Colour (0xffdadada) },
        { true, false, controlColour, labelColour },
        { false, true, panelColour, juce::Colour (0xffdadada) },
        { false, false, panelColour, juce::Colour (0x668b8b8b) },
    };

    const juce::Rectangle<int> row (10, 5, 200, 24);
    const auto background = juce::Colour (0xff0000ff);

    for (const auto& c : cases)
    {
        for (bool ticked : { false, true })
        {
            ComboBoxLAF look;
            const auto r = renderDraw (220, 40, [&] (juce::Graphics& g) {
                look.drawPopupMenuItem (g, row, false, c.active, c.highlighted, ticked, false, "Vocal", {}, nullptr, nullptr);
            }, background);

            SCOPED_TRACE (juce::String (c.active ? "active" : "inactive") + (c.highlighted ? ", highlighted" : "")
                          + (ticked ? ", ticked" : ""));
            EXPECT_TRUE (untouchedOutside (r, row, background));
            // These are the row's top-left and bottom-right pixels, both on the 1 px frame.
            EXPECT_TRUE (pixelIs (r, 10, 5, panelColour));
            EXPECT_TRUE (pixelIs (r, 209, 28, panelColour));
            EXPECT_TRUE (pixelIs (r, 11, 6, c.fill));
            EXPECT_TRUE (pixelIs (r, 150, 17, c.fill));

            ASSERT_FALSE (r.glyphs.empty());
            // The text is matched glyph for glyph against "Vocal" laid out in the font the row
            // used.
            EXPECT_EQ (glyphNumbers (r), glyphsOf (r.glyphs.front().font, "Vocal"));

            for (auto& glyph : r.glyphs)
                EXPECT_EQ (glyph.colour, c.text);

            // The tick: in the text's colour, inside the icon area (16, 6, 22, 22) narrowed by a
            // fifth of its width on each side.
            const juce::Rectangle<float> tickArea (20.4f - 0.01f, 6.0f - 0.01f, 13.2f + 0.02f, 22.0f + 0.02f);
            int ticks = 0;

            // A fill counts as the tick when its bounds fit the tick area. The 0.01 margin on each
            // side allows for float rounding.
            for (auto& fill : r.fills)
                if (tickArea.contains (fill.bounds))
                {
                    ++ticks;
                    EXPECT_EQ (fill.colour, c.text);
                }

            EXPECT_EQ (ticks, ticked ? 1 : 0);
        }
    }
}

TEST (PopupRowLook, NarrowRowsAreNotNarrowedAndTheFontShrinksToTheRow)
{
    struct Case { int width, height; float iconLeft, iconSize; float fontHeight; };
    const Case cases[] = {
        { 200, 24, 6.0f, 22.0f, 17.0f },  // narrowed by 5, icon area as high as r
        { 19, 24, 1.0f, 17.0f, 17.0f },   // 19 / 20 = 0: not narrowed; the icon area is r's width
        { 200, 12, 6.0f, 10.0f, 10.0f },  // the 17 px menu font is cut to r's 10 px
    };

    for (const auto& c : cases)
    {
        ComboBoxLAF look;
        const juce::Rectangle<int> row (0, 0, c.width, c.height);
        const auto r = renderDraw (c.width, c.height, [&] (juce::Graphics& g) {
            look.drawPopupMenuItem (g, row, false, true, false, true, false, "Drum Bus", {}, nullptr, nullptr);
        });

        SCOPED_TRACE (row.toString());
        // The icon area is c.iconLeft across and 1 px down, c.iconSize wide, and 2 px less high
        // than the row.
        const auto iconArea = juce::Rectangle<float> (c.iconLeft, 1.0f, c.iconSize, (float) c.height - 2.0f);
        // A fifth of the icon width comes off each side. For the 200-wide row, 22 / 5 = 4.4, so
        // the tick area spans x from 10.4 to 23.6.
        const auto tickArea = iconArea.reduced (c.iconSize / 5.0f, 0.0f).expanded (0.01f);
        int ticks = 0;

        // Glyphs are recorded apart from fills, so the single labelColour fill expected in this
        // active, unhighlighted, ticked row is the tick.
        for (auto& fill : r.fills)
            if (fill.colour == labelColour)
            {
                ++ticks;
                EXPECT_TRUE (tickArea.contains (fill.bounds)) << fill.bounds.toString();
            }

        EXPECT_EQ (ticks, 1);

        for (auto& glyph : r.glyphs)
            EXPECT_FLOAT_EQ (glyph.font.getHeight(), c.fontHeight);
    }
}

TEST (PopupRowLook, AnIconIsDrawnIntoTheIconAreaAndTheTextMovesRight)
{
    ComboBoxLAF look;
    juce::DrawableRectangle icon;
    icon.setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0.0f, 0.0f, 10.0f, 10.0f)));
    icon.setFill (juce::Colours::red);

    const auto r = renderDraw (200, 24, [&] (juce::Graphics& g) {
        look.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, true, false, false, false, "Kick Drum", {}, &icon, nullptr);
    });

    // Icon area (6, 1, 22, 22): the 10 x 10 icon keeps its size, centred at (17, 12).
    EXPECT_TRUE (pixelIs (r, 17, 12, juce::Colours::red));
    // The 10 x 10 icon centred at 17 spans x 12 to 22, so x 10 is still in the icon area but shows
    // the row fill.
    EXPECT_TRUE (pixelIs (r, 10, 12, controlColour));
    ASSERT_FALSE (r.glyphs.empty());
    EXPECT_GE (r.glyphs.front().position.x, 28.0f + 11.0f - 0.01f); // after the icon and half r's height
}

//==============================================================================
TEST (TempoBoxLook, WithoutFocusTheOutlineIsOnePixelInTheOutlineColour)
{
    // Focus and alert windows need a real screen: those cases are in the screen tests.
    struct Case { bool enabled, readOnly; };
    const Case cases[] = {
        { true, false },
        { false, false }, // a disabled box keeps its outline
        { true, true },
    };

    for (const auto& c : cases)
    {
        TextEditorLAF look;
        juce::TextEditor editor;
        colourLikeTheTempoBox (editor);
        editor.setLookAndFeel (&look);
        editor.setReadOnly (c.readOnly);
        editor.setEnabled (c.enabled);
        editor.setSize (100, 24);

        const auto r = renderComponent (editor);
        SCOPED_TRACE (juce::String (c.enabled ? "enabled" : "disabled") + (c.readOnly ? ", read-only" : ""));

        // The midpoints of all four edges are sampled.
        for (const auto p : { juce::Point<int> (50, 0), juce::Point<int> (0, 12), juce::Point<int> (99, 12),
                              juce::Point<int> (50, 23) })
            EXPECT_TRUE (pixelIs (r, p.x, p.y, juce::Colour (0xff3a3a3a))) << p.toString();

        // One pixel inward shows the background, which limits the outline to one pixel.
        EXPECT_TRUE (pixelIs (r, 50, 1, panelColour));
        EXPECT_TRUE (pixelIs (r, 1, 12, panelColour));
    }
}

//==============================================================================
TEST (MenuLooks, DegenerateAreasStayInsideWithFiniteCoordinates)
{
    const auto background = juce::Colour (0xff0000ff);
    // The sizes include an empty area, single pixels, one-pixel strips and a few small boxes.
    const juce::Point<int> sizes[] = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 1, 30 }, { 30, 1 }, { 5, 5 }, { 25, 12 } };

    for (const auto size : sizes)
    {
        const juce::Rectangle<int> placed (10, 10, size.x, size.y);
        SCOPED_TRACE (placed.toString());

        for (bool enabled : { true, false })
        {
            ComboBoxLAF look;
            juce::ComboBox box;
            box.setLookAndFeel (&look);
            box.setSize (size.x, size.y);
            box.setEnabled (enabled);
            // The label's right edge becomes the arrow area's left, as the box itself passes it.
            const auto labelRight = labelOf (box)->getRight();

            const auto r = renderDraw (50, 60, [&] (juce::Graphics& g) {
                g.setOrigin (placed.getPosition());
                look.drawComboBox (g, size.x, size.y, false, labelRight, 0, size.x - labelRight, size.y, box);
                // Negated sizes and areas must also leave every pixel outside placed at the
                // background and keep all coordinates finite.
                look.drawComboBox (g, -size.x, -size.y, false, -40, -40, -size.x, -size.y, box);
            }, background);

            EXPECT_TRUE (untouchedOutside (r, placed, background));
            EXPECT_EQ (r.nonFiniteValues, 0);
        }

        for (bool ticked : { false, true })
        {
            ComboBoxLAF look;
            juce::DrawableRectangle icon;
            icon.setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0.0f, 0.0f, 10.0f, 10.0f)));
            icon.setFill (juce::Colours::red);

            const auto r = renderDraw (50, 60, [&] (juce::Graphics& g) {
                // A highlighted, ticked row and a row with an icon are drawn at the same place,
                // each squeezed into the degenerate area.
                look.drawPopupMenuItem (g, placed, false, true, true, ticked, false, "Snare Drum", {}, nullptr, nullptr);
                look.drawPopupMenuItem (g, placed, false, true, false, false, false, "Snare Drum", {}, &icon, nullptr);
            }, background);

            EXPECT_TRUE (untouchedOutside (r, placed, background));
            EXPECT_EQ (r.nonFiniteValues, 0);
        }

        {
            TextEditorLAF look;
            juce::TextEditor editor;
            editor.setLookAndFeel (&look);
            editor.setSize (size.x, size.y);

            const auto r = renderDraw (50, 60, [&] (juce::Graphics& g) {
                g.setOrigin (placed.getPosition());
                // The outline is drawn at the editor's size, negated, and 20 px larger; even the
                // larger call must draw nothing outside placed.
                look.drawTextEditorOutline (g, size.x, size.y, editor);
                look.drawTextEditorOutline (g, -size.x, -size.y, editor);
                look.drawTextEditorOutline (g, size.x + 20, size.y + 20, editor);
            }, background);

            EXPECT_TRUE (untouchedOutside (r, placed, background));
            EXPECT_EQ (r.nonFiniteValues, 0);
        }
    }
}
