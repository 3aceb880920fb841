#include "gui/Meter.h"

#include "gui/LevelScale.h"
#include "gui/lookandfeel/Fonts.h"
#include "gui/lookandfeel/Palette.h"

namespace Gui
{
namespace
{
constexpr int peakTimerMs = 33;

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
    (height / segmentCount) pixels high, with the colour colourOf (index). The segments are
    opaque: nothing behind them is painted again when one of them changes. */
template <typename Segment, typename ColourOf>
void rebuildSegments (juce::Component& column,
                      std::vector<std::unique_ptr<Segment>>& segments,
                      SegmentPictures& pictures,
                      float segmentCount,
                      ColourOf&& colourOf)
{
    segments.clear();
    pictures.forget();

    if (! (segmentCount >= 1.0f))
        return;

    const auto segmentHeight = (int) ((float) column.getHeight() / segmentCount);
    auto area = column.getLocalBounds();

    for (int i = 0; (float) i < segmentCount; ++i)
    {
        auto segment = std::make_unique<Segment> (colourOf (i), pictures);
        segment->setOpaque (true);
        column.addAndMakeVisible (*segment);
        segment->setBounds (area.removeFromBottom (segmentHeight));
        segments.push_back (std::move (segment));
    }
}

/** The peak mark: the lowest segment, below the top one, whose threshold k / count reaches the
    peak's position p; -1 for peaks in the top segment's range (no mark). */
int peakMark (size_t numSegments, float segmentCount, float p)
{
    for (size_t k = 0; k < numSegments && (float) k < segmentCount - 1.0f; ++k)
        if ((float) k / segmentCount >= p)
            return (int) k;

    return -1;
}

/** Lights the segments as isLit (index) says, and repaints only those that changed: each run
    of neighbouring ones as one area of the column. */
template <typename Segment, typename IsLit>
void lightSegments (juce::Component& column, std::vector<std::unique_ptr<Segment>>& segments, float segmentCount, int mark,
                    IsLit&& isLit)
{
    juce::Rectangle<int> changed;

    for (size_t i = 0; i < segments.size() && (float) i < segmentCount; ++i)
    {
        auto& segment = *segments[i];
        const bool lit = isLit ((int) i) || (int) i == mark;

        if (segment.lit != lit)
        {
            segment.lit = lit;
            changed = changed.isEmpty() ? segment.getBounds() : changed.getUnion (segment.getBounds());
        }
        else if (! changed.isEmpty())
        {
            column.repaint (changed);
            changed = {};
        }
    }

    if (! changed.isEmpty())
        column.repaint (changed);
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

void runTimer (juce::Timer& timer, bool shouldRun)
{
    if (! shouldRun)
        timer.stopTimer();
    else if (! timer.isTimerRunning())
        timer.startTimer (peakTimerMs);
}

/** What a peak text reads, as a number: the text changes exactly when this does. */
int labelKey (float peakDb)
{
    if (peakDb > 0.0f)
        return 1; // "Clip"

    if (peakDb > -58.0f)
        return (int) peakDb;

    return -1000; // "inf"
}

/** Whole-dB marks of the scale: -60 + 12 k, the lowest one not written. */
constexpr float scaleFloorDb = -60.0f;
constexpr float scaleStepDb = 12.0f;
} // namespace

//==============================================================================
SegmentPictures::SegmentPictures (juce::Component& columnToPicture, juce::Colour unlitSegmentColour)
    : column (columnToPicture), unlitColour (unlitSegmentColour)
{
}

void SegmentPictures::forget() noexcept
{
    lit.forget();
    unlit.forget();
}

void SegmentPictures::make (float scale)
{
    for (auto* picture : { &lit, &unlit })
    {
        const bool isLit = picture == &lit;
        const auto g = picture->make (column.getWidth(), column.getHeight(), scale, true);

        // Each segment exactly as it would paint itself, at its place in the column.
        for (auto* child : column.getChildren())
        {
            if (auto* segment = dynamic_cast<MeterSegment*> (child))
            {
                const juce::Graphics::ScopedSaveState savedState (*g);
                g->setOrigin (segment->getPosition());

                if (g->reduceClipRegion (segment->getLocalBounds()))
                    paintSegment (*g, segment->getLocalBounds().toFloat(), isLit, segment->colour, unlitColour);
            }
        }
    }
}

void SegmentPictures::paint (juce::Graphics& g, const MeterSegment& segment)
{
    const auto scale = KeptImage::scaleOf (g);

    if (lit.isStale (column.getWidth(), column.getHeight(), scale) || unlit.isStale (column.getWidth(), column.getHeight(), scale))
        make (scale);

    (segment.lit ? lit : unlit).draw (g, -segment.getPosition());
}

MeterSegment::MeterSegment (juce::Colour litColour, SegmentPictures& columnPictures)
    : colour (litColour), pictures (columnPictures)
{
}

void MeterSegment::paint (juce::Graphics& g)
{
    pictures.paint (g, *this);
}

//==============================================================================
MagnitudeMeter::MagnitudeMeter() : pictures (*this, controlColour)
{
    startTimer (peakTimerMs);
}

MagnitudeMeter::~MagnitudeMeter() = default;

void MagnitudeMeter::refresh()
{
    peak = juce::jlimit (-58.0f, 1.0f, peak);

    // -58 .. +1 dB onto 0 .. 1.
    const auto level = (value + 58.0f) / 59.0f;
    const auto mark = peakMark (segments.size(), segmentCount, (peak + 58.0f) / 59.0f);

    lightSegments (*this, segments, segmentCount, mark, [&] (int i) { return level >= (float) (i - 1) / segmentCount; });
}

void MagnitudeMeter::resized()
{
    const auto height = (float) getHeight();
    const juce::ColourGradient gradient (levelLowColour, 0.0f, height, levelHighColour, 0.0f, 0.0f, false);

    rebuildSegments (*this, segments, pictures, segmentCount, [&] (int i)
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
GainReductionMeter::GainReductionMeter() : pictures (*this, reductionUnlitColour)
{
    startTimer (peakTimerMs);
}

GainReductionMeter::~GainReductionMeter() = default;

void GainReductionMeter::refresh()
{
    peak = juce::jmin (peak, 0.0f);

    // -60 .. +1 dB onto 0 .. 1; lit from the top down to the reduction.
    const auto reduction = (value + 60.0f) / 61.0f;
    const auto mark = peakMark (segments.size(), segmentCount, (peak + 60.0f) / 61.0f);

    lightSegments (*this, segments, segmentCount, mark, [&] (int i) { return (float) (i - 1) / segmentCount >= reduction; });
}

void GainReductionMeter::resized()
{
    rebuildSegments (*this, segments, pictures, segmentCount, [] (int) { return reductionSegmentColour; });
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
    : shownPeaks { leftLevelMeter.peak, rightLevelMeter.peak, gainReductionMeter.peak }
{
    addAndMakeVisible (gainReductionMeter);
    addAndMakeVisible (leftLevelMeter);
    addAndMakeVisible (rightLevelMeter);
}

Meter::~Meter() = default;

void Meter::refresh()
{
    gainReductionMeter.refresh();
    leftLevelMeter.refresh();
    rightLevelMeter.refresh();

    const auto areas = labelAreas();
    const float peaks[] = { leftLevelMeter.peak, rightLevelMeter.peak, gainReductionMeter.peak };
    const juce::Rectangle<float> where[] = { areas.left, areas.right, areas.middle };

    for (size_t i = 0; i < 3; ++i)
    {
        if (labelKey (peaks[i]) != labelKey (shownPeaks[i]))
            repaint (where[i].getSmallestIntegerContainer().expanded (2, 0));

        shownPeaks[i] = peaks[i];
    }
}

void Meter::setPeakTimersRunning (bool shouldRun)
{
    runTimer (gainReductionMeter, shouldRun);
    runTimer (leftLevelMeter, shouldRun);
    runTimer (rightLevelMeter, shouldRun);
}

Meter::LabelAreas Meter::labelAreas() const
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // The header band above the columns, less 4 px at its top, holds the peak texts; the scale
    // column takes the rest of it.
    auto band = juce::Rectangle<float> (0.0f, 4.0f, w, juce::jmax (0.0f, h / 18.0f - 4.0f));
    LabelAreas areas;

    if (levelOnly)
    {
        band.removeFromRight ((float) ((double) w / 2.7));
        areas.left = band.removeFromLeft (band.getWidth() / 2.0f);
        areas.right = band.translated (2.0f, 0.0f);
        return areas;
    }

    band.removeFromLeft (w / 3.0f);
    areas.left = band.removeFromLeft (band.getWidth() / 3.0f);
    areas.right = band.removeFromRight (band.getWidth() / 2.0f);
    areas.middle = band;
    return areas;
}

void Meter::paint (juce::Graphics& g)
{
    const auto scale = KeptImage::scaleOf (g);

    if (background.isStale (getWidth(), getHeight(), scale) || backgroundMadeWith != backgroundColour
        || textMadeWith != textColour || levelOnlyMadeWith != levelOnly)
        makeBackground (scale);

    background.draw (g, {});

    const auto areas = labelAreas();
    drawValueLabel (g, areas.left, shownPeaks[0]);
    drawValueLabel (g, areas.right, shownPeaks[1]);

    if (! levelOnly)
        drawValueLabel (g, areas.middle, shownPeaks[2]);
}

void Meter::makeBackground (float scale)
{
    backgroundMadeWith = backgroundColour;
    textMadeWith = textColour;
    levelOnlyMadeWith = levelOnly;

    const auto g = background.make (getWidth(), getHeight(), scale, backgroundColour.isOpaque());
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g->setColour (backgroundColour);
    g->fillRect (getLocalBounds().toFloat());

    // The scale: -60 .. +1 dB from the bottom edge up to the header, written from -48 dB up to
    // 0 dB (-12 dB beside the level columns only), in the right part of the header band beside
    // two level columns, else in its left third.
    const auto top = h / 18.0f;
    const auto bottom = h;
    const auto columnWidth = levelOnly ? (float) ((double) w / 2.7) : w / 3.0f;
    const auto columnX = levelOnly ? w - columnWidth : 0.0f;
    const int lastMark = levelOnly ? 4 : 5;

    g->setFont (plainFont (11.0f));
    g->setColour (textColour);

    for (int k = 1; k <= lastMark; ++k)
    {
        const auto markDb = scaleFloorDb + scaleStepDb * (float) k;
        const auto y = heightOf (markDb, top, bottom);

        g->drawText (juce::String ((int) markDb),
                     juce::Rectangle<int> ((int) (columnX - 1.0f), (int) y, (int) columnWidth, 1),
                     juce::Justification::centred,
                     true);
    }
}

void Meter::resized()
{
    background.forget();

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
    if (! g.clipRegionIntersects (area.getSmallestIntegerContainer()))
        return;

    const auto label = peakLabelFor (valueDb, textColour);
    g.setFont (plainFont (label.fontHeight));
    g.setColour (label.colour);
    g.drawText (label.text, area, juce::Justification::centredTop, true);
}
} // namespace Gui
