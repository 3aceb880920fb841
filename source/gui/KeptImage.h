#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Gui
{
/** A picture drawn once and kept: an image of a logical size, made at the physical pixel scale
    of the context it is shown in, so that showing it is a plain copy of its pixels.

    The owner makes it again only when it is stale: when it was never made or was forgotten, or
    when it is to be shown at another size or scale (a window moved to another screen). Making
    and forgetting allocate; showing does not. Message thread. */
class KeptImage
{
public:
    /** The physical pixels per logical pixel of a context (1 for an ordinary window). */
    static float scaleOf (juce::Graphics& g);

    /** True when the picture must be made before it can be shown at this size and scale. */
    bool isStale (int width, int height, float scale) const noexcept;

    /** Makes a new picture of the logical size at the scale, transparent (or black when opaque),
        and returns a context that draws into it in logical coordinates. The context must be
        gone before the picture is shown. */
    std::unique_ptr<juce::Graphics> make (int width, int height, float scale, bool opaque);

    /** A context that draws into the picture as it is, in logical coordinates (for a picture
        that changes in parts). */
    std::unique_ptr<juce::Graphics> drawInto();

    /** Copies the logical columns [sourceX, sourceX + width) of another picture of the same
        height, scale and kind, all their rows, to the columns from destinationX on: a copy of
        the pixels, with no drawing. */
    void copyColumns (const KeptImage& source, int sourceX, int destinationX, int width);

    /** Passes each channel of every pixel of the logical columns [x, x + width) through the
        table (for an opaque picture, whose pixels have no alpha to keep). */
    void mapColumns (int x, int width, const juce::uint8 (&table)[256]);

    /** Drops the picture: it is stale until made again. */
    void forget() noexcept;

    /** Shows the whole picture with its top-left corner at the position, at full opacity
        (the context's opacity is set to 1); only what lies inside the context's clip is
        touched. */
    void draw (juce::Graphics& g, juce::Point<int> position) const;

    /** The logical columns [x, right) of the picture, shown from the destination x on. */
    void drawColumns (juce::Graphics& g, int x, int right, int destinationX) const;

    /** The image itself, at physical scale. */
    const juce::Image& getImage() const noexcept { return image; }
    float getScale() const noexcept { return scale; }

private:
    juce::Image image;
    int width = 0, height = 0;
    float scale = 0.0f;
};
} // namespace Gui
