/*
 * Paints components or draw calls into an ARGB image through a graphics context that hands every
 * call on to the software renderer and, on the way, appends a record of each fill and glyph to a
 * Rendering and counts non-finite coordinates and gradients whose points coincide.
 * renderComponent, renderAsShown and renderDraw each build that context around a fresh image
 * inside a block, so the context, which refers to the Rendering, is gone before the Rendering is
 * returned. The assertion helpers then read pixels of the image. glyphsOf, glyphNumbers and textOf
 * turn recorded glyph numbers back into characters by laying out single characters in the recorded
 * font. The set-up functions give controls the properties the panels set once.
 */
#include "LookTestSupport.h"

#include <cmath>
#include <optional>

namespace looktest
{
namespace
{
// NaN and both infinities count as not finite; the overloads below apply this to every component,
// so one bad entry makes the whole value fail.
bool finite (float v) { return std::isfinite (v); }

// All six entries are checked, the translation column included.
bool finite (const juce::AffineTransform& t)
{
    return finite (t.mat00) && finite (t.mat01) && finite (t.mat02)
        && finite (t.mat10) && finite (t.mat11) && finite (t.mat12);
}

bool finite (juce::Rectangle<float> r)
{
    return finite (r.getX()) && finite (r.getY()) && finite (r.getWidth()) && finite (r.getHeight());
}

// An empty path has no elements and counts as finite. Each element's first point is checked, and
// curve elements add their further points.
bool finite (const juce::Path& path)
{
    for (juce::Path::Iterator it (path); it.next();)
    {
        if (! (finite (it.x1) && finite (it.y1)))
            return false;

        if (it.elementType == juce::Path::Iterator::quadraticTo
            || it.elementType == juce::Path::Iterator::cubicTo)
            if (! (finite (it.x2) && finite (it.y2) && finite (it.x3) && finite (it.y3)))
                return false;
    }

    return true;
}

/** Paints through the software renderer and keeps a record of what was asked for. */
class RecordingContext final : public juce::LowLevelGraphicsContext
{
public:
    // The renderer draws straight into the image. The Rendering is held by reference, so it must
    // outlive the context.
    RecordingContext (const juce::Image& image, Rendering& record) : inner (image), rendering (record) {}

    bool isVectorDevice() const override { return false; }

    void setOrigin (juce::Point<int> o) override { inner.setOrigin (o); }

    // A bad transform is counted but still passed on, so drawing goes on and the test reads the
    // total afterwards.
    void addTransform (const juce::AffineTransform& t) override
    {
        check (finite (t));
        inner.addTransform (t);
    }

    float getPhysicalPixelScaleFactor() override { return inner.getPhysicalPixelScaleFactor(); }
    bool clipToRectangle (const juce::Rectangle<int>& r) override { return inner.clipToRectangle (r); }
    bool clipToRectangleList (const juce::RectangleList<int>& r) override { return inner.clipToRectangleList (r); }
    void excludeClipRectangle (const juce::Rectangle<int>& r) override { inner.excludeClipRectangle (r); }

    void clipToPath (const juce::Path& p, const juce::AffineTransform& t) override
    {
        check (finite (p) && finite (t));
        inner.clipToPath (p, t);
    }

    void clipToImageAlpha (const juce::Image& i, const juce::AffineTransform& t) override
    {
        check (finite (t));
        inner.clipToImageAlpha (i, t);
    }

    bool clipRegionIntersects (const juce::Rectangle<int>& r) override { return inner.clipRegionIntersects (r); }
    juce::Rectangle<int> getClipBounds() const override { return inner.getClipBounds(); }
    bool isClipEmpty() const override { return inner.isClipEmpty(); }
    void saveState() override { inner.saveState(); }
    void restoreState() override { inner.restoreState(); }
    void beginTransparencyLayer (float layerOpacity) override { inner.beginTransparencyLayer (layerOpacity); }
    void endTransparencyLayer() override { inner.endTransparencyLayer(); }

    // The fill is kept so that later fills and glyphs are recorded in its colour. A gradient
    // counts as degenerate when its points are under 0.001 apart; for example, (5, 5) and (5,
    // 5.0005) are 0.0005 apart and count.
    void setFill (const juce::FillType& f) override
    {
        fill = f;

        if (f.isGradient())
        {
            const auto& gradient = *f.gradient;
            check (finite (gradient.point1.x) && finite (gradient.point1.y)
                   && finite (gradient.point2.x) && finite (gradient.point2.y) && finite (f.transform));

            if (gradient.point1.getDistanceFrom (gradient.point2) < 0.001f)
                ++rendering.degenerateGradients;
        }

        inner.setFill (f);
    }

    // The opacity is kept so that currentColour can multiply it into the recorded colour.
    void setOpacity (float newOpacity) override
    {
        check (finite (newOpacity));
        opacity = newOpacity;
        inner.setOpacity (newOpacity);
    }

    void setInterpolationQuality (juce::Graphics::ResamplingQuality q) override { inner.setInterpolationQuality (q); }

    // There is no rectangle to record, so the clip bounds in force stand for the filled area.
    void fillAll() override
    {
        record (getClipBounds().toFloat());
        inner.fillAll();
    }

    // Integer rectangles cannot hold non-finite values, so only the recording is needed.
    void fillRect (const juce::Rectangle<int>& r, bool replace) override
    {
        record (r.toFloat());
        inner.fillRect (r, replace);
    }

    void fillRect (const juce::Rectangle<float>& r) override
    {
        check (finite (r));
        record (r);
        inner.fillRect (r);
    }

    // Each rectangle is checked, but the list leaves one RecordedFill spanning all of them.
    void fillRectList (const juce::RectangleList<float>& list) override
    {
        for (auto& r : list)
            check (finite (r));

        record (list.getBounds());
        inner.fillRectList (list);
    }

    // The recorded bounds have the call's own transform applied, but not the origin or transforms
    // added to the context.
    void fillPath (const juce::Path& p, const juce::AffineTransform& t) override
    {
        check (finite (p) && finite (t));
        record (p.getBoundsTransformed (t));
        inner.fillPath (p, t);
    }

    // Drawn images leave no RecordedFill; only their transform is checked.
    void drawImage (const juce::Image& i, const juce::AffineTransform& t) override
    {
        check (finite (t));
        inner.drawImage (i, t);
    }

    // The recorded bounds are the rectangle spanned by the two ends. A horizontal line therefore
    // has zero height.
    void drawLine (const juce::Line<float>& l) override
    {
        check (finite (l.getStartX()) && finite (l.getStartY()) && finite (l.getEndX()) && finite (l.getEndY()));
        record ({ l.getStart(), l.getEnd() });
        inner.drawLine (l);
    }

    void setFont (const juce::Font& f) override { inner.setFont (f); }
    const juce::Font& getFont() override { return inner.getFont(); }

    // The ink box is the outline scaled by height times horizontal scale across and by height
    // down, then transformed by t. For example, outline bounds (0, -0.7, 0.5, 0.7) in a 20 px font
    // at scale 1, with t moving by (30, 40), give ink (30, 26, 10, 14).
    void drawGlyph (int glyphNumber, const juce::AffineTransform& t) override
    {
        check (finite (t));
        const auto& font = inner.getFont();

        // Outlines come at a height of 1: scaled to the font as the renderer scales them.
        juce::Path outline;
        font.getTypefacePtr()->getOutlineForGlyph (glyphNumber, outline);
        const auto ink = outline.getBoundsTransformed (
            juce::AffineTransform::scale (font.getHeight() * font.getHorizontalScale(), font.getHeight()).followedBy (t));

        // The position is t's translation. The clip is the clip bounds at this moment, so a later
        // clip change does not alter it.
        rendering.glyphs.push_back ({ glyphNumber, currentColour(), font, { t.mat02, t.mat12 }, ink, getClipBounds() });
        inner.drawGlyph (glyphNumber, t);
    }

private:
    // Failures are counted instead of asserted, so a test checks one total after all drawing.
    void check (bool ok)
    {
        if (! ok)
            ++rendering.nonFiniteValues;
    }

    // A colour fill is recorded with the opacity multiplied into its alpha; for example, opaque
    // with opacity 0.5 gives alpha about 0x80. Gradient and image fills give transparent black.
    juce::Colour currentColour() const
    {
        return fill.isColour() ? fill.colour.withMultipliedAlpha (opacity) : juce::Colour();
    }

    void record (juce::Rectangle<float> bounds)
    {
        rendering.fills.push_back ({ currentColour(), fill.isGradient(), bounds });
    }

    juce::LowLevelGraphicsSoftwareRenderer inner;
    Rendering& rendering;
    juce::FillType fill;
    float opacity = 1.0f;
};
} // namespace

namespace
{
// A component of zero width or height still gets a 1 x 1 image. The clip is set before the
// Graphics is made, so painting cannot reach past it. The true argument makes the component's own
// alpha be ignored.
Rendering renderClipped (juce::Component& component, std::optional<juce::Rectangle<int>> clip)
{
    Rendering rendering;
    rendering.image = juce::Image (juce::Image::ARGB, juce::jmax (1, component.getWidth()),
                                   juce::jmax (1, component.getHeight()), true);
    {
        RecordingContext context (rendering.image, rendering);
        if (clip.has_value())
            context.clipToRectangle (*clip);

        juce::Graphics g (context);
        component.paintEntireComponent (g, true);
    }
    return rendering;
}
} // namespace

Rendering renderComponent (juce::Component& component)
{
    return renderClipped (component, {});
}

// Each ancestor's bounds are brought into the component's coordinates and intersected. For
// example, a 100 x 30 child at x -20 in a 60 x 30 parent is clipped to (20, 0, 60, 30). If the
// intersection is empty, the clip is empty and nothing is drawn.
Rendering renderAsShown (juce::Component& component)
{
    auto visible = component.getLocalBounds();

    for (auto* parent = component.getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        visible = visible.getIntersection (component.getLocalArea (parent, parent->getLocalBounds()));

    return renderClipped (component, visible);
}

// The background is painted before the context exists, so it is not recorded as a fill, and
// untouchedOutside can compare against it.
Rendering renderDraw (int width, int height, const std::function<void (juce::Graphics&)>& draw,
                      juce::Colour background)
{
    Rendering rendering;
    rendering.image = juce::Image (juce::Image::ARGB, width, height, true);
    rendering.image.clear (rendering.image.getBounds(), background);
    {
        RecordingContext context (rendering.image, rendering);
        juce::Graphics g (context);
        draw (g);
    }
    return rendering;
}

::testing::AssertionResult untouchedOutside (const Rendering& rendering, juce::Rectangle<int> area,
                                             juce::Colour background)
{
    // Every changed pixel is counted, but only the first in row order is described.
    int changed = 0;
    juce::String first;

    for (int y = 0; y < rendering.image.getHeight(); ++y)
        for (int x = 0; x < rendering.image.getWidth(); ++x)
            if (! area.contains (x, y) && rendering.pixel (x, y) != background)
                if (changed++ == 0)
                    first << "(" << x << ", " << y << ") is " << rendering.pixel (x, y).toDisplayString (true);

    if (changed == 0)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << changed << " pixels outside " << area.toString()
                                         << " were drawn, first " << first;
}

::testing::AssertionResult pixelIs (const Rendering& rendering, int x, int y, juce::Colour expected,
                                    int tolerance)
{
    // Each channel is compared on its own. With a tolerance of 2, 0xff3b3b3b passes for
    // 0xff3d3d3d, but 0xff3a3a3a does not.
    const auto actual = rendering.pixel (x, y);
    const auto near = [tolerance] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= tolerance; };

    if (near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed())
        && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is "
                                         << actual.toDisplayString (true) << ", expected "
                                         << expected.toDisplayString (true) << " within " << tolerance;
}

// The coverage scales only the alpha of over; for example, an opaque over at 0.2 leaves 80 % of
// under showing.
juce::Colour blend (juce::Colour under, juce::Colour over, float coverage)
{
    return under.overlaidWith (over.withMultipliedAlpha (coverage));
}

std::vector<int> glyphsOf (const juce::Font& font, const juce::String& text)
{
    juce::Array<int> numbers;
    juce::Array<float> offsets;
    font.getGlyphPositions (text, numbers, offsets);

    // One glyph per character, as a line of text is laid out; blanks draw nothing.
    std::vector<int> glyphs;
    auto character = text.getCharPointer();

    // Glyph numbers pair with characters by index, and the loop stops at whichever runs out first.
    for (int i = 0; i < numbers.size() && ! character.isEmpty(); ++i)
        if (! juce::CharacterFunctions::isWhitespace (character.getAndAdvance()))
            glyphs.push_back (numbers[i]);

    return glyphs;
}

std::vector<int> glyphNumbers (const Rendering& rendering)
{
    std::vector<int> glyphs;

    for (auto& g : rendering.glyphs)
        glyphs.push_back (g.glyph);

    return glyphs;
}

// Each glyph is matched against the printable ASCII characters from '!' to '~', in order, and the
// first whose single-character layout is exactly that glyph wins. Space is left out because blanks
// draw no glyph. This takes up to 94 layouts per recorded glyph.
juce::String textOf (const Rendering& rendering)
{
    juce::String text;

    for (const auto& recorded : rendering.glyphs)
    {
        juce::juce_wchar character = '?';

        for (juce::juce_wchar c = 33; c < 127; ++c)
        {
            if (glyphsOf (recorded.font, juce::String::charToString (c)) == std::vector<int> { recorded.glyph })
            {
                character = c;
                break;
            }
        }

        text += juce::String::charToString (character);
    }

    return text;
}

void setUpSegmentButton (juce::TextButton& button, TextButtonLAF& look)
{
    button.setClickingTogglesState (true);
    button.setLookAndFeel (&look);
}

void setUpKnob (juce::Slider& knob, GeneralSliderLAF& look)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // With 1000, a 1000 px drag covers the knob's whole range.
    knob.setMouseDragSensitivity (1000);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setLookAndFeel (&look);
}
} // namespace looktest
