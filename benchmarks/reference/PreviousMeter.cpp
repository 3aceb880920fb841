#include "reference/PreviousMeter.h"

#include "gui/LevelScale.h"
#include "gui/lookandfeel/Fonts.h"
#include "gui/lookandfeel/Palette.h"

namespace Previous
{
using Gui::heightOf;

namespace
{
/** A segment: its colour when lit, else the unlit colour, a thin black outline, and when lit a
    glow that fades from the centre toward the top-left corner. */
void paintSegment (juce::Graphics& g, juce::Rectangle<float> bounds, bool lit, juce::Colour litColour, juce::Colour unlitColour)
{
    g.setColour (lit ? litColour : unlitColour);
    g.fillRect (bounds);

    g.setColour (juce::Colours::black);
    g.drawRect (bounds, 0.5f);

    // A gradient whose two ends coincide has no direction; an empty segment shows nothing anyway.
    if (lit && ! bounds.isEmpty())
    {
        g.setGradientFill (juce::ColourGradient (litColour.withAlpha (0.3f),
                                                 bounds.getCentre(),
                                                 litColour.withLightness (1.5f).withAlpha (0.0f),
                                                 {},
                                                 false));
        g.fillRect (bounds);
    }
}

/** Deletes a column's segments and builds segmentCount new ones, bottom to top, each
    (height / segmentCount) pixels high, with the colour colourOf (index). */
template <typename Segment, typename ColourOf>
void rebuildSegments (juce::Component& column,
                      std::vector<std::unique_ptr<Segment>>& segments,
                      float segmentCount,
                      ColourOf&& colourOf)
{
    segments.clear();

    if (! (segmentCount >= 1.0f))
        return;

    const auto segmentHeight = (int) ((float) column.getHeight() / segmentCount);
    auto area = column.getLocalBounds();

    for (int i = 0; (float) i < segmentCount; ++i)
    {
        auto segment = std::make_unique<Segment> (colourOf (i));
        column.addAndMakeVisible (*segment);
        segment->setBounds (area.removeFromBottom (segmentHeight));
        segments.push_back (std::move (segment));
    }
}

/** Lights the peak mark: the lowest segment, below the top one, whose threshold k / count
    reaches the peak's position p. Peaks in the top segment's range get no mark. */
template <typename Segment>
void markPeak (std::vector<std::unique_ptr<Segment>>& segments, float segmentCount, float p)
{
    for (size_t k = 0; k < segments.size() && (float) k < segmentCount - 1.0f; ++k)
    {
        if ((float) k / segmentCount >= p)
        {
            segments[k]->lit = true;
            return;
        }
    }
}

/** One 33 ms tick of a held peak that the value did not renew: held for 29 ticks (about a
    second), then falling until the count restarts at 120. True when the peak falls now. */
bool peakFallsThisTick (int& holdCount)
{
    if (++holdCount >= 120)
    {
        holdCount = 0;
        return false;
    }

    return holdCount >= 30;
}

/** Whole-dB marks of the scale: -60 + 12 k, the lowest one not written. */
constexpr float scaleFloorDb = -60.0f;
constexpr float scaleStepDb = 12.0f;
} // namespace

//==============================================================================
MagnitudeMeterRectangles::MagnitudeMeterRectangles (juce::Colour litColour) : colour (litColour) {}

void MagnitudeMeterRectangles::paint (juce::Graphics& g)
{
    paintSegment (g, getLocalBounds().toFloat(), lit, colour, controlColour);
}

GainReductionMeterRectangles::GainReductionMeterRectangles (juce::Colour litColour) : colour (litColour) {}

void GainReductionMeterRectangles::paint (juce::Graphics& g)
{
    paintSegment (g, getLocalBounds().toFloat(), lit, colour, reductionUnlitColour);
}

//==============================================================================
MagnitudeMeter::MagnitudeMeter()
{
    startTimer (33);
}

MagnitudeMeter::~MagnitudeMeter() = default;

void MagnitudeMeter::paint (juce::Graphics&)
{
    // The segments are children: this only decides which of them are lit before they paint.
    peak = juce::jlimit (-58.0f, 1.0f, peak);

    // -58 .. +1 dB onto 0 .. 1.
    const auto level = (value + 58.0f) / 59.0f;
    const auto peakPosition = (peak + 58.0f) / 59.0f;

    for (size_t i = 0; i < segments.size() && (float) i < segmentCount; ++i)
        segments[i]->lit = level >= (float) ((int) i - 1) / segmentCount;

    markPeak (segments, segmentCount, peakPosition);
}

void MagnitudeMeter::resized()
{
    const auto height = (float) getHeight();
    const juce::ColourGradient gradient (levelLowColour, 0.0f, height, levelHighColour, 0.0f, 0.0f, false);

    rebuildSegments (*this, segments, segmentCount, [&] (int i)
                     { return gradient.getColourAtPosition ((double) i / (double) segmentCount); });
}

void MagnitudeMeter::timerCallback()
{
    if (value > peak)
    {
        peak = value;
        holdCount = 0;
        return;
    }

    if (peakFallsThisTick (holdCount))
        peak = (float) ((double) peak - 0.8);
}

//==============================================================================
GainReductionMeter::GainReductionMeter()
{
    startTimer (33);
}

GainReductionMeter::~GainReductionMeter() = default;

void GainReductionMeter::paint (juce::Graphics&)
{
    peak = juce::jmin (peak, 0.0f);

    // -60 .. +1 dB onto 0 .. 1; lit from the top down to the reduction.
    const auto reduction = (value + 60.0f) / 61.0f;
    const auto peakPosition = (peak + 60.0f) / 61.0f;

    for (size_t i = 0; i < segments.size() && (float) i < segmentCount; ++i)
        segments[i]->lit = (float) ((int) i - 1) / segmentCount >= reduction;

    markPeak (segments, segmentCount, peakPosition);
}

void GainReductionMeter::resized()
{
    rebuildSegments (*this, segments, segmentCount, [] (int) { return reductionSegmentColour; });
}

void GainReductionMeter::timerCallback()
{
    if (value < peak)
    {
        peak = value;
        holdCount = 0;
        return;
    }

    if (peakFallsThisTick (holdCount))
        peak = peak * 0.95f;
}

//==============================================================================
PeakLabel peakLabelFor (float peakDb, juce::Colour textColour)
{
    if (peakDb > 0.0f)
        return { "Clip", 8.0f, juce::Colours::red.brighter (0.5f) };

    if (peakDb > -58.0f)
        return { juce::String ((int) peakDb), 9.0f, textColour };

    return { "inf", 9.0f, textColour };
}

//==============================================================================
Meter::Meter()
{
    addAndMakeVisible (gainReductionMeter);
    addAndMakeVisible (leftLevelMeter);
    addAndMakeVisible (rightLevelMeter);
}

Meter::~Meter() = default;

void Meter::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (backgroundColour);
    g.fillRect (getLocalBounds().toFloat());

    // The header band above the columns, less 4 px at its top, holds the peak texts.
    const auto headerHeight = h / 18.0f;
    auto band = juce::Rectangle<float> (0.0f, 4.0f, w, juce::jmax (0.0f, headerHeight - 4.0f));
    juce::Rectangle<float> scaleColumn;

    if (levelOnly)
    {
        scaleColumn = band.removeFromRight ((float) ((double) w / 2.7));
        const auto left = band.removeFromLeft (band.getWidth() / 2.0f);
        drawValueLabel (g, left, leftLevelMeter.peak);
        drawValueLabel (g, band.translated (2.0f, 0.0f), rightLevelMeter.peak);
    }
    else
    {
        scaleColumn = band.removeFromLeft (w / 3.0f);
        const auto left = band.removeFromLeft (band.getWidth() / 3.0f);
        const auto right = band.removeFromRight (band.getWidth() / 2.0f);
        drawValueLabel (g, left, leftLevelMeter.peak);
        drawValueLabel (g, right, rightLevelMeter.peak);
        drawValueLabel (g, band, gainReductionMeter.peak);
    }

    // The scale: -60 .. +1 dB from the bottom edge up to the header, written from -48 dB up to
    // 0 dB (-12 dB beside the level columns only).
    const auto top = headerHeight;
    const auto bottom = h;
    const int lastMark = levelOnly ? 4 : 5;

    g.setFont (plainFont (11.0f));
    g.setColour (textColour);

    for (int k = 1; k <= lastMark; ++k)
    {
        const auto markDb = scaleFloorDb + scaleStepDb * (float) k;
        const auto y = heightOf (markDb, top, bottom);

        g.drawText (juce::String ((int) markDb),
                    juce::Rectangle<int> ((int) (scaleColumn.getX() - 1.0f), (int) y, (int) scaleColumn.getWidth(), 1),
                    juce::Justification::centred,
                    true);
    }
}

void Meter::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    const auto headerHeight = h / 18.0f;
    const auto y = (int) headerHeight;
    const auto height = (int) (h - headerHeight);

    if (levelOnly)
    {
        // Two level columns at the left; the scale takes the right part. The gain-reduction
        // column is not placed and shows nothing.
        const auto scaleWidth = (float) ((double) w / 2.7);
        const auto columnWidth = (int) ((double) (w - scaleWidth) / 2.4);
        leftLevelMeter.setBounds (2, y, columnWidth, height);
        rightLevelMeter.setBounds (leftLevelMeter.getRight() + 5, y, columnWidth, height);
        return;
    }

    // Scale in the left third; level, gain reduction, level in the rest.
    const auto scaleWidth = w / 3.0f;
    const auto rest = w - scaleWidth;
    const auto columnWidth = (int) (rest / 3.0f);
    const auto gap = rest / 32.0f;

    leftLevelMeter.setBounds ((int) scaleWidth, y, columnWidth, height);
    gainReductionMeter.setBounds ((int) ((float) leftLevelMeter.getRight() + gap), y, (int) (rest / 4.0f), height);
    rightLevelMeter.setBounds ((int) ((float) gainReductionMeter.getRight() + gap), y, columnWidth, height);
}

void Meter::drawValueLabel (juce::Graphics& g, juce::Rectangle<float> area, float valueDb)
{
    const auto label = peakLabelFor (valueDb, textColour);
    g.setFont (plainFont (label.fontHeight));
    g.setColour (label.colour);
    g.drawText (label.text, area, juce::Justification::centredTop, true);
}
} // namespace Previous
