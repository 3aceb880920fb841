#include "reference/PreviousHistogram.h"

#include "gui/LevelScale.h"
#include "gui/lookandfeel/Palette.h"

#include <algorithm>
#include <cmath>

namespace Previous
{
using Gui::heightOf;

namespace
{
constexpr float silenceDb = -60.0f;
constexpr float noReductionDb = 0.0f;

/** A history value as it is drawn: NaN as the ring's empty value, and infinities limited, so
    that every coordinate stays finite. */
float drawableDb (float db, float emptyDb)
{
    return std::isnan (db) ? emptyDb : juce::jlimit (-1000.0f, 1000.0f, db);
}

/** Builds the open curve of a ring into path: columns 0 and 1 show the oldest value, column x
    the value x - 1 places after it; the newest value is not shown. Returns false when there is
    no curve of two points or more (an empty ring, or an area at most 1 pixel wide). */
bool buildCurve (juce::Path& path, const Histogram::HistoryBuffer& history, float emptyDb, float areaWidth, float top, float bottom)
{
    path.clear();

    const auto& values = history.values;
    const auto count = (int) values.size();

    if (count == 0)
        return false;

    auto index = history.writeIndex.load();

    if (index < 0 || index >= count)
        index = 0;

    auto yOf = [&] (int i) { return heightOf (drawableDb (values[(size_t) i], emptyDb), top, bottom); };

    path.startNewSubPath (0.0f, yOf (index));

    for (int x = 1; (float) x < areaWidth; ++x)
    {
        path.lineTo ((float) x, yOf (index));

        if (++index == count)
            index = 0;
    }

    return areaWidth > 1.0f;
}

/** True when the curve has points at more than one height. */
bool hasRise (const juce::Path& path)
{
    return path.getBounds().getHeight() > 0.0f;
}
} // namespace

void Histogram::HistoryBuffer::push (float value) noexcept
{
    const auto count = (int) values.size();

    if (count == 0)
        return;

    auto index = writeIndex.load();

    if (index < 0 || index >= count)
        index = 0;

    values[(size_t) index] = value;
    writeIndex.store (index + 1 >= count ? 0 : index + 1);
}

Histogram::Histogram (const juce::String& histogramName) : name (histogramName) {}

Histogram::~Histogram() = default;

void Histogram::mouseDown (const juce::MouseEvent&)
{
    std::fill (inputHistory.values.begin(), inputHistory.values.end(), silenceDb);
    std::fill (gainReductionHistory.values.begin(), gainReductionHistory.values.end(), noReductionDb);
    std::fill (compressedHistory.values.begin(), compressedHistory.values.end(), silenceDb);

    inputHistory.writeIndex = 0;
    gainReductionHistory.writeIndex = 0;
    compressedHistory.writeIndex = 0;
}

void Histogram::resized()
{
    const auto columns = (size_t) getWidth();

    inputHistory.values.resize (columns, silenceDb);
    gainReductionHistory.values.resize (columns, noReductionDb);
    compressedHistory.values.resize (columns, silenceDb);

    inputHistory.writeIndex = 0;
    gainReductionHistory.writeIndex = 0;
    compressedHistory.writeIndex = 0;
}

void Histogram::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto w = bounds.getWidth();
    const auto h = bounds.getHeight();

    juce::Path rounded;
    rounded.addRoundedRectangle (bounds, 5.0f);
    g.reduceClipRegion (rounded);

    g.fillAll (juce::Colours::black);

    g.setColour (juce::Colours::grey.withAlpha (0.5f));

    for (const auto db : { -12.0f, -24.0f, -36.0f, -48.0f, -60.0f })
    {
        const auto y = heightOf (db, 0.0f, h);
        g.drawLine (0.0f, y, w, y, 1.0f);
    }

    drawHistory (g, bounds);
    drawThresholdLine (g);

    if (showKnee)
        drawTransferCurve (g);

    g.setColour (juce::Colours::grey);
    g.drawRoundedRectangle (bounds, 5.0f, 2.0f);
}

void Histogram::drawHistory (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto input = createLevelPath (levelPath, inputHistory, area);

    if (! input.isEmpty())
    {
        g.setColour (juce::Colours::grey.darker (0.8f).withAlpha (0.5f));
        g.fillPath (input);
        g.setColour (juce::Colours::grey.withAlpha (0.3f));
        g.strokePath (levelPath, juce::PathStrokeType (1.0f));
    }

    const auto compressed = createLevelPath (levelPath, compressedHistory, area);

    if (! compressed.isEmpty())
    {
        g.setColour (juce::Colours::grey.darker (1.0f).withAlpha (0.5f));
        g.fillPath (compressed);
        g.setColour (juce::Colours::grey.withAlpha (0.7f));
        g.strokePath (levelPath, juce::PathStrokeType (2.0f));
    }

    const auto hasReduction = buildGainReductionPath (gainReductionPath, gainReductionHistory, area);
    g.setColour (reductionRedColour);

    if (hasReduction)
    {
        g.strokePath (gainReductionPath, juce::PathStrokeType (2.0f));
    }
    else
    {
        // No reduction: the flat line at the 0 dB height.
        const auto y0 = heightOf (noReductionDb, 0.0f, area.getBottom());
        g.drawLine (area.getX() + 1.0f, y0, area.getRight() - 1.0f, y0, 2.0f);
    }
}

void Histogram::drawThresholdLine (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto y = heightOf (thresholdDb, 0.0f, h);

    if (! std::isfinite (y))
        return;

    const float dashes[] = { 4.0f, 2.0f };
    g.setColour (juce::Colours::grey.withAlpha (0.8f));
    g.drawDashedLine ({ 0.0f, y, w, y }, dashes, 2, 1.0f);
}

void Histogram::drawTransferCurve (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // The panel over the left two thirds, closed by a line on its right.
    const auto panelWidth = w / 3.0f + w / 3.0f;
    g.setColour (juce::Colours::grey.withAlpha (0.2f));
    g.fillRect (0.0f, 0.0f, panelWidth, h);
    g.setColour (juce::Colours::whitesmoke.withAlpha (0.2f));
    g.drawLine (panelWidth, 0.0f, panelWidth, h, 2.0f);

    curvePath.clear();

    const float t = thresholdDb;
    const float knee = kneeWidthDb;
    const float r = ratio;

    // Until a ratio has been copied in there is no curve to draw.
    if (! (r > 0.0f))
        return;

    // Input -60 .. +1 dB runs along x from 0 to the panel's width; the output uses the common
    // vertical scale.
    const auto inputSpan = w - w / 3.0f;
    const auto xT = inputSpan * (t + 60.0f) / 61.0f;
    const auto yT = heightOf (t, 0.0f, h);

    // An input of +1 dB comes out at t + (1 - t) / r.
    const auto xE = inputSpan;
    const auto yE = yT - yT / r;

    // The knee points move away from the threshold point in proportion to the knee width: a
    // knee of 1 dB is a hard corner.
    const auto k = (knee - 1.0f) / 59.0f;
    const auto s = (t - knee / 2.0f + 90.0f) / 89.5f;
    const auto e = (t + knee / 2.0f + 59.5f) / 89.5f;

    const auto xS = xT + k * (s * xT - xT);
    const auto yS = yT + k * ((h + s * (yT - h)) - yT);
    const auto xN = xT + k * e * (xE - xT);
    const auto yN = yT + k * e * (yE - yT);

    for (const auto coordinate : { xT, yT, yE, xS, yS, xN, yN })
        if (! std::isfinite (coordinate))
            return;

    curvePath.startNewSubPath (0.0f, h);
    curvePath.lineTo (xS, yS);
    curvePath.cubicTo (xT, yT, xT, yT, xN, yN);
    curvePath.lineTo (xE, yE);

    g.setColour (juce::Colours::whitesmoke.withAlpha (0.8f));
    g.strokePath (curvePath, juce::PathStrokeType (2.0f));
}

juce::Path Histogram::createLevelPath (juce::Path& path, const HistoryBuffer& history, juce::Rectangle<float> area)
{
    const auto bottom = area.getBottom();
    if (! buildCurve (path, history, silenceDb, area.getWidth(), 0.0f, bottom))
        return {};

    // A level that changes is filled down to the bottom edge; so is a steady one above the
    // floor (a sustained tone). A history at the floor (silence, bypass) has nothing to fill.
    if (! hasRise (path) && ! (path.getBounds().getY() < bottom))
        return {};

    juce::Path closed (path);
    closed.lineTo (area.getRight(), bottom);
    closed.lineTo (area.getX(), bottom);
    closed.closeSubPath();
    return closed;
}

bool Histogram::buildGainReductionPath (juce::Path& path, const HistoryBuffer& history, juce::Rectangle<float> area)
{
    const auto top = area.getY();
    const auto bottom = area.getBottom();
    if (! buildCurve (path, history, noReductionDb, area.getWidth(), top, bottom))
        return false;

    // A steady reduction is drawn at its own height; only a history with no reduction at all
    // leaves the caller its flat line at 0 dB.
    return hasRise (path) || path.getBounds().getY() != heightOf (noReductionDb, top, bottom);
}
} // namespace Previous
