/*
 * Keeps a picture whose image holds physical pixels while its owner works in logical ones: make
 * records the logical size and scale and allocates an image of at least one pixel each way, and
 * drawInto hands back a context scaled to match. copyColumns and mapColumns change the pixels
 * directly, with no drawing. draw and drawColumns map the clipped logical area back to physical
 * pixels and show only that part at 1/scale. isStale compares the stored size and scale exactly,
 * so after forget, a resize or a move to another scale, make must run before the picture is shown.
 */
#include "gui/KeptImage.h"

#include <cstring>

namespace Gui
{
float KeptImage::scaleOf (juce::Graphics& g)
{
    return g.getInternalContext().getPhysicalPixelScaleFactor();
}

bool KeptImage::isStale (int w, int h, float s) const noexcept
{
    return image.isNull() || w != width || h != height || s != scale;
}

std::unique_ptr<juce::Graphics> KeptImage::make (int w, int h, float s, bool opaque)
{
    width = juce::jmax (0, w);
    height = juce::jmax (0, h);
    scale = s;

    // At least one pixel, so that a picture of nothing is still a valid (and empty) picture.
    image = juce::Image (opaque ? juce::Image::RGB : juce::Image::ARGB,
                         juce::jmax (1, juce::roundToInt ((float) width * scale)),
                         juce::jmax (1, juce::roundToInt ((float) height * scale)),
                         true);

    return drawInto();
}

std::unique_ptr<juce::Graphics> KeptImage::drawInto()
{
    auto g = std::make_unique<juce::Graphics> (image);
    // At scale 2 a line from x 0 to 10 in logical coordinates covers image pixels 0 to 20.
    g->addTransform (juce::AffineTransform::scale (scale));
    return g;
}

void KeptImage::copyColumns (const KeptImage& source, int sourceX, int destinationX, int columns)
{
    jassert (source.image.getFormat() == image.getFormat() && source.image.getHeight() == image.getHeight());

    // Whole physical pixels: the pictures are copied only at whole-number scales.
    const auto physical = [this] (int logical) { return juce::roundToInt ((float) logical * scale); };
    const auto from = physical (sourceX);
    const auto to = physical (destinationX);
    // The count is cut to what fits in both images: at scale 2, 5 columns are 10 pixels, but with
    // a source 40 wide read from 36 only 4 are copied.
    const auto count = juce::jmin (physical (columns), source.image.getWidth() - from, image.getWidth() - to);

    if (count <= 0 || from < 0 || to < 0)
        return;

    const juce::Image::BitmapData sourcePixels (source.image, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    // Each row is one contiguous run of count pixels; the jassert on format keeps both strides the
    // same, so one byte length fits both images.
    for (int y = 0; y < image.getHeight(); ++y)
        std::memcpy (pixels.getPixelPointer (to, y), sourcePixels.getPixelPointer (from, y), (size_t) (count * pixels.pixelStride));
}

void KeptImage::mapColumns (int x, int columns, const juce::uint8 (&table)[256])
{
    jassert (image.getFormat() == juce::Image::RGB);

    const auto from = juce::jlimit (0, image.getWidth(), juce::roundToInt ((float) x * scale));
    // Both ends are clamped to the image, so columns past either edge are dropped rather than
    // written.
    const auto to = juce::jlimit (0, image.getWidth(), juce::roundToInt ((float) (x + columns) * scale));

    if (to <= from)
        return;

    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < image.getHeight(); ++y)
    {
        auto* channel = pixels.getPixelPointer (from, y);

        // Steps byte by byte over pixelStride bytes a pixel, so every channel of every pixel goes
        // through the table.
        for (auto* end = channel + (to - from) * pixels.pixelStride; channel != end; ++channel)
            *channel = table[*channel];
    }
}

void KeptImage::forget() noexcept
{
    image = {};
    width = height = 0;
    scale = 0.0f;
}

void KeptImage::draw (juce::Graphics& g, juce::Point<int> position) const
{
    // Only the part the clip lets through: the renderer works through all the rows of the image
    // it is given, whatever the clip.
    const auto shown = juce::Rectangle<int> (position.x, position.y, width, height).getIntersection (g.getClipBounds());

    if (image.isNull() || shown.isEmpty())
        return;

    const auto physical = [this] (int logical) { return juce::roundToInt ((float) logical * scale); };
    const auto part = juce::Rectangle<int>::leftTopRightBottom (physical (shown.getX() - position.x), physical (shown.getY() - position.y),
                                                                physical (shown.getRight() - position.x), physical (shown.getBottom() - position.y))
                          .getIntersection (image.getBounds());

    if (part.isEmpty())
        return;

    g.setOpacity (1.0f);

    // Scales image pixels back to logical size and places the part where it belongs: at scale 2, a
    // part starting at image x 20 lands 10 logical pixels right of position.
    const auto placement = juce::AffineTransform::scale (1.0f / scale)
                               .translated ((float) position.x + (float) part.getX() / scale, (float) position.y + (float) part.getY() / scale);

    if (part == image.getBounds())
        g.drawImageTransformed (image, placement);
    else
        g.drawImageTransformed (image.getClippedImage (part), placement);
}

void KeptImage::drawColumns (juce::Graphics& g, int x, int right, int destinationX) const
{
    if (image.isNull() || right <= x || ! g.clipRegionIntersects ({ destinationX, 0, right - x, height }))
        return;

    const juce::Graphics::ScopedSaveState savedState (g);

    // The picture is drawn shifted left by x, so its column x lands at destinationX; the reduced
    // clip lets only the columns [x, right) through.
    if (g.reduceClipRegion (destinationX, 0, right - x, height))
        draw (g, { destinationX - x, 0 });
}
} // namespace Gui
