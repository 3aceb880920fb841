#include "gui/lookandfeel/SliderLooks.h"

#include "gui/lookandfeel/Fonts.h"
#include "gui/lookandfeel/Palette.h"

#include <cmath>

namespace
{
float finiteOr (float value, float fallback)
{
    return std::isfinite (value) ? value : fallback;
}

/** The knob of the rotary looks: a disc of radius min(w / 2, h / 2), a pointer from 0.6 to 0.9
    of the radius turned to the knob's position, and the knob's text over it. */
void drawKnob (juce::Graphics& g, int x, int y, int width, int height, float position,
               float startAngle, float endAngle, juce::Slider& knob, const juce::Font& font,
               const juce::String& suffix)
{
    // Nothing leaves the knob, whatever area it is handed.
    const juce::Graphics::ScopedSaveState savedState (g);
    g.reduceClipRegion (knob.getLocalBounds());

    const int w = juce::jmax (0, width);
    const int h = juce::jmax (0, height);
    const auto radius = (float) juce::jmin (w / 2, h / 2);
    const float centreX = (float) x + (float) w * 0.5f;
    const float centreY = (float) y + (float) h * 0.5f;

    // A range that cannot be measured gives no position: the pointer then rests at the start.
    const float proportion = juce::jlimit (0.0f, 1.0f, finiteOr (position, 0.0f));
    const float start = finiteOr (startAngle, 0.0f);
    const float angle = finiteOr (start + proportion * (finiteOr (endAngle, start) - start), 0.0f);

    const bool enabled = knob.isEnabled();

    if (radius > 0.0f)
    {
        g.setColour (controlColour);
        g.fillEllipse (centreX - radius, centreY - radius, 2.0f * radius, 2.0f * radius);

        juce::Path pointer;
        pointer.addRoundedRectangle (-0.05f * radius, -0.9f * radius, 0.1f * radius, 0.3f * radius, 2.0f);
        pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (centreX, centreY));

        g.setColour (enabled ? accentColour : disabledColour);
        g.fillPath (pointer);
    }

    const juce::Rectangle<float> area ((float) x, (float) y, (float) w, (float) h);

    if (area.isEmpty())
        return;

    g.setColour (enabled ? labelColour : disabledColour);
    g.setFont (font);
    g.drawText (knobText (knob, suffix), area, juce::Justification::centred, false);
}
} // namespace

juce::String knobText (const juce::Slider& knob, const juce::String& suffix)
{
    if (knob.isEnabled() && knob.getThumbBeingDragged() == 0)
        return juce::String (knob.getValue(), 1) + suffix;

    return knob.getName();
}

KnobLAF::KnobLAF (float defaultFontHeight) : font (lookFont (defaultFontHeight)) {}
KnobLAF::~KnobLAF() = default;

void KnobLAF::setFont (juce::Font newFont)
{
    font = withLookTypeface (newFont);
}

void KnobLAF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                float sliderPosProportional, float rotaryStartAngle,
                                float rotaryEndAngle, juce::Slider& slider)
{
    drawKnob (g, x, y, width, height, sliderPosProportional, rotaryStartAngle, rotaryEndAngle,
              slider, font, suffix);
}

ThresholdSliderLAF::ThresholdSliderLAF() : KnobLAF (22.0f) {}
ThresholdSliderLAF::~ThresholdSliderLAF() = default;

GeneralSliderLAF::GeneralSliderLAF() : KnobLAF (13.0f) {}
GeneralSliderLAF::~GeneralSliderLAF() = default;

LinearSliderLAF::LinearSliderLAF() = default;
LinearSliderLAF::~LinearSliderLAF() = default;

void LinearSliderLAF::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                        float sliderPos, float, float,
                                        juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const juce::Graphics::ScopedSaveState savedState (g);
    const auto component = slider.getLocalBounds();
    g.reduceClipRegion (component);

    // Shapes reaching past the slider are cut to a rim just outside it, so that their own
    // rounded corners fall outside the clip and the coordinates stay small.
    const auto reach = component.toFloat().expanded (4.0f);

    const juce::Rectangle<float> track ((float) x, (float) y, (float) juce::jmax (0, width),
                                        (float) juce::jmax (0, height));

    if (track.isEmpty())
        return;

    g.setColour (controlColour);
    g.fillRoundedRectangle (track.getIntersection (reach), 2.0f);

    if (! std::isfinite (sliderPos))
        return;

    if (! slider.isEnabled())
        g.setColour (disabledColour);
    else
        g.setColour (slider.isMouseButtonDown() ? accentColour : juce::Colours::grey);

    const bool horizontal = style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearBar
                         || style == juce::Slider::TwoValueHorizontal
                         || style == juce::Slider::ThreeValueHorizontal;

    // Horizontal: from the track's left end to 5 px before the thumb, at most the track.
    // Vertical: from the thumb down past the track's bottom end; the slider's edge cuts it.
    const auto filled = horizontal
                            ? juce::Rectangle<float> (track.getX(), track.getY(),
                                                      juce::jmin (track.getWidth(), sliderPos - 5.0f),
                                                      track.getHeight())
                            : juce::Rectangle<float> (track.getX(), sliderPos, track.getWidth(),
                                                      track.getHeight() + 10.0f);

    if (filled.getWidth() <= 0.0f || filled.getHeight() <= 0.0f)
        return;

    const auto visible = filled.getIntersection (reach);

    if (! visible.isEmpty())
        g.fillRoundedRectangle (visible, 1.0f);
}
