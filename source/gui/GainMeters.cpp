#include "gui/CircularGainMeter.h"
#include "gui/LinearGainReductionMeter.h"

#include "gui/lookandfeel/Palette.h"

#include <cmath>

namespace Gui
{
namespace
{
constexpr float arcHalfSpan = 2.5132742f;   // 0.8 pi: the arc runs from -0.8 pi to +0.8 pi
constexpr float arcSpan = 5.0265484f;       // 1.6 pi
constexpr float lowestLevelDb = -60.0f;
constexpr float deepestShownReductionDb = 30.0f;
constexpr int peakHoldPaints = 120;
constexpr int peakReleasePaints = 350;

/** Where the arc meter draws: the bounds less 10 px on every side, of which the arcs keep the
    smaller side; the track just outside the value band. */
struct ArcGeometry
{
    explicit ArcGeometry (const juce::Component& meter)
        : areaWidth (juce::jmax (0.0f, (float) meter.getWidth() - 20.0f)),
          areaHeight (juce::jmax (0.0f, (float) meter.getHeight() - 20.0f)),
          side (juce::jmin (areaWidth, areaHeight)),
          trackInset ((double) side * 0.025),
          trackRadius ((float) (((double) side + 2.0 * trackInset) / 2.0)),
          centre ((float) ((double) trackRadius + 10.0 - trackInset)),
          bandRadius (side / 2.0f),
          bandThickness (side / 20.0f)
    {
    }

    juce::Point<float> pointAt (float angle, float radius) const
    {
        return { centre + radius * std::sin (angle), centre - radius * std::cos (angle) };
    }

    const float areaWidth, areaHeight, side;
    const double trackInset;
    const float trackRadius, centre, bandRadius, bandThickness;
};

/** The angle of a level on the arc: -0.8 pi at -60 dB, +0.8 pi at 0 dB (0 at twelve o'clock,
    clockwise). */
float angleOf (float levelDb)
{
    return (levelDb - lowestLevelDb) * arcSpan / -lowestLevelDb - arcHalfSpan;
}
} // namespace

//==============================================================================
CircularGainMeter::CircularGainMeter() : startColour (arcStartColour), endColour (arcEndColour) {}

CircularGainMeter::~CircularGainMeter() = default;

void CircularGainMeter::refresh()
{
    if (value == shownValue)
        return;

    repaint (bandArea (shownValue, value));
    shownValue = value;
}

juce::Rectangle<int> CircularGainMeter::bandArea (float fromDb, float toDb) const
{
    const ArcGeometry arc (*this);

    if (arc.side <= 0.0f)
        return {};

    // Levels that cannot be placed ask for the whole band.
    auto from = juce::jlimit (lowestLevelDb, 0.0f, fromDb);
    auto to = juce::jlimit (lowestLevelDb, 0.0f, toDb);

    if (std::isnan (from) || std::isnan (to))
    {
        from = lowestLevelDb;
        to = 0.0f;
    }

    const auto low = angleOf (juce::jmin (from, to));
    const auto high = angleOf (juce::jmax (from, to));
    const auto inner = arc.bandRadius - arc.bandThickness / 2.0f;
    const auto outer = arc.bandRadius + arc.bandThickness / 2.0f;

    // Both ends of the stretch, and the outermost points of the circle between them.
    juce::Point<float> points[9] = { arc.pointAt (low, inner), arc.pointAt (low, outer), arc.pointAt (high, inner), arc.pointAt (high, outer) };
    int numPoints = 4;

    for (int quarter = -2; quarter <= 2; ++quarter)
    {
        const auto angle = (float) quarter * juce::MathConstants<float>::halfPi;

        if (low < angle && angle < high)
            points[numPoints++] = arc.pointAt (angle, outer);
    }

    const auto area = juce::Rectangle<float>::findAreaContainingPoints (points, numPoints);
    return area.expanded (2.0f).getSmallestIntegerContainer();
}

void CircularGainMeter::resized()
{
    track.forget();
    band.forget();
}

void CircularGainMeter::paint (juce::Graphics& g)
{
    const ArcGeometry arc (*this);

    value = juce::jlimit (lowestLevelDb, 0.0f, value);
    const auto endAngle = angleOf (value);

    // The track, a thin arc just outside the value band, and the whole band, each drawn once:
    // the band from the start colour to the end colour across the bottom of the area.
    const auto scale = KeptImage::scaleOf (g);

    if (track.isStale (getWidth(), getHeight(), scale) || band.isStale (getWidth(), getHeight(), scale)
        || bandColours[0] != startColour || bandColours[1] != endColour)
    {
        bandColours[0] = startColour;
        bandColours[1] = endColour;

        const auto trackGraphics = track.make (getWidth(), getHeight(), scale, false);
        juce::Path trackPath;
        trackPath.addCentredArc (arc.centre, arc.centre, arc.trackRadius, arc.trackRadius, 0.0f, -arcHalfSpan, arcHalfSpan, true);
        trackGraphics->setColour (arcTrackColour);
        trackGraphics->strokePath (trackPath, juce::PathStrokeType (0.5f));

        const auto bandGraphics = band.make (getWidth(), getHeight(), scale, false);
        juce::Path wholeBand;
        wholeBand.addCentredArc (arc.centre, arc.centre, arc.bandRadius, arc.bandRadius, 0.0f, -arcHalfSpan, arcHalfSpan, true);
        bandGraphics->setGradientFill (juce::ColourGradient (startColour, 10.0f, 10.0f + arc.areaHeight,
                                                             endColour, 10.0f + arc.areaWidth, 10.0f + arc.areaHeight, false));
        bandGraphics->strokePath (wholeBand, juce::PathStrokeType (arc.bandThickness));
    }

    track.draw (g, {});

    // The band up to the level: the whole band seen through a wedge from just before its start
    // (which keeps its own end there) to the level's angle.
    if (! (endAngle > -arcHalfSpan))
        return;

    const auto reach = arc.bandRadius + arc.bandThickness + 2.0f;
    juce::Path wedge;
    wedge.addPieSegment (arc.centre - reach, arc.centre - reach, 2.0f * reach, 2.0f * reach, -arcHalfSpan - 0.2f, endAngle, 0.0f);

    const juce::Graphics::ScopedSaveState savedState (g);

    if (g.reduceClipRegion (wedge))
        band.draw (g, {});
}

//==============================================================================
LinearGainReductionMeter::LinearGainReductionMeter() = default;

LinearGainReductionMeter::~LinearGainReductionMeter() = default;

void LinearGainReductionMeter::refresh()
{
    // At rest (no reduction, no held peak) a paint changes nothing that shows.
    if (! (paintedAtRest && value == 0.0f && peak == 0.0f))
        repaint();
}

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

    paintedAtRest = value == 0.0f && peak == 0.0f;

    // The bar hangs from the top edge, full height at 30 dB of reduction.
    g.setColour (juce::Colours::indianred.darker (0.3f));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, width, juce::jmin (height, -height * value / deepestShownReductionDb)));

    g.setColour (juce::Colours::indianred.darker (0.8f));
    g.fillRect (juce::Rectangle<float> (0.0f, -height * peak / deepestShownReductionDb, width, 3.0f));
}
} // namespace Gui
