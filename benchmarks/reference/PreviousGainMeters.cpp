#include "reference/PreviousGainMeters.h"

#include "gui/lookandfeel/Palette.h"

namespace Previous
{
namespace
{
constexpr float arcHalfSpan = 2.5132742f;   // 0.8 pi: the arc runs from -0.8 pi to +0.8 pi
constexpr float arcSpan = 5.0265484f;       // 1.6 pi
constexpr float lowestLevelDb = -60.0f;
constexpr float deepestShownReductionDb = 30.0f;
constexpr int peakHoldPaints = 120;
constexpr int peakReleasePaints = 350;
} // namespace

//==============================================================================
CircularGainMeter::CircularGainMeter() : startColour (arcStartColour), endColour (arcEndColour) {}

CircularGainMeter::~CircularGainMeter() = default;

void CircularGainMeter::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    // The drawing area: the bounds less 10 px on every side; the arcs keep the smaller side.
    const auto areaWidth = juce::jmax (0.0f, width - 20.0f);
    const auto areaHeight = juce::jmax (0.0f, height - 20.0f);
    const auto side = juce::jmin (areaWidth, areaHeight);

    value = juce::jlimit (lowestLevelDb, 0.0f, value);
    const auto endAngle = (value - lowestLevelDb) * arcSpan / -lowestLevelDb - arcHalfSpan;

    // Track: a thin arc just outside the value band.
    const auto trackInset = (double) side * 0.025;
    const auto trackRadius = (float) (((double) side + 2.0 * trackInset) / 2.0);
    const auto centreX = (float) ((double) trackRadius + 10.0 - trackInset);
    const auto centreY = centreX;

    juce::Path track;
    track.addCentredArc (centreX, centreY, trackRadius, trackRadius, 0.0f, -arcHalfSpan, arcHalfSpan, true);
    g.setColour (arcTrackColour);
    g.strokePath (track, juce::PathStrokeType (0.5f));

    // Value band: from the start of the track to the level, across the bottom of the area
    // from the start colour to the end colour.
    const auto bandRadius = side / 2.0f;
    juce::Path band;
    band.addCentredArc (centreX, centreY, bandRadius, bandRadius, 0.0f, -arcHalfSpan, endAngle, true);

    g.setGradientFill (juce::ColourGradient (startColour, 10.0f, 10.0f + areaHeight,
                                             endColour, 10.0f + areaWidth, 10.0f + areaHeight, false));
    g.strokePath (band, juce::PathStrokeType (side / 20.0f));
}

//==============================================================================
LinearGainReductionMeter::LinearGainReductionMeter() = default;

LinearGainReductionMeter::~LinearGainReductionMeter() = default;

void LinearGainReductionMeter::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    // The peak is held for a number of paints, then eases back, then lets go.
    if (value < peak)
    {
        peak = value;
        holdCount = 0;
    }
    else
    {
        ++holdCount;

        if (holdCount >= peakReleasePaints)
        {
            peak = 0.0f;
            holdCount = 0;
        }
        else if (holdCount >= peakHoldPaints)
        {
            peak *= 0.95f;
        }
    }

    // The bar hangs from the top edge, full height at 30 dB of reduction.
    g.setColour (juce::Colours::indianred.darker (0.3f));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, width, juce::jmin (height, -height * value / deepestShownReductionDb)));

    g.setColour (juce::Colours::indianred.darker (0.8f));
    g.fillRect (juce::Rectangle<float> (0.0f, -height * peak / deepestShownReductionDb, width, 3.0f));
}
} // namespace Previous
