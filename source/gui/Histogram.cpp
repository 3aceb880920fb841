#include "gui/Histogram.h"

#include "gui/LevelScale.h"
#include "gui/lookandfeel/Palette.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Gui
{
namespace
{
constexpr float silenceDb = -60.0f;
constexpr float noReductionDb = 0.0f;
constexpr float cornerSize = 5.0f;

/** How many columns away a value of a curve still shows: a mitred joint of the 2 px stroke
    may stick out 6 px past its point, and its anti-aliased edge one more. */
constexpr int curveReach = 10;

/** Narrower than this, the history is simply drawn in full at every paint. */
constexpr int narrowestKeptWidth = 96;

/** A history value as it is drawn: NaN as the ring's empty value, and infinities limited, so
    that every coordinate stays finite. */
float drawableDb (float db, float emptyDb)
{
    return std::isnan (db) ? emptyDb : juce::jlimit (-1000.0f, 1000.0f, db);
}

/** A ring read as the columns show it: columns 0 and 1 show the oldest value, column x the
    value x - 1 places after it; the newest value is not shown. */
struct ColumnValues
{
    ColumnValues (const Histogram::HistoryBuffer& history, float emptyDbValue)
        : values (history.values), count ((int) values.size()), oldest (history.writeIndex.load()), emptyDb (emptyDbValue)
    {
        if (oldest < 0 || oldest >= count)
            oldest = 0;
    }

    float at (int x) const { return drawableDb (values[(size_t) ((oldest + juce::jmax (0, x - 1)) % count)], emptyDb); }

    const std::vector<float>& values;
    int count;
    int oldest;
    float emptyDb;
};

/** Builds the open curve of the columns [first, last] of a ring into path and, when asked, the
    area under it into closed: down to the bottom at last (or, at the histogram's last column,
    to its right edge) and back along the bottom. False when the ring has no values. */
bool buildCurve (juce::Path& path, juce::Path* closed, const ColumnValues& ring, int first, int last,
                 int lastColumn, float top, float bottom)
{
    path.clear();

    if (closed != nullptr)
        closed->clear();

    if (ring.count == 0 || last < first)
        return false;

    const auto start = juce::Point<float> ((float) first, heightOf (ring.at (first), top, bottom));
    path.startNewSubPath (start);

    if (closed != nullptr)
        closed->startNewSubPath (start);

    for (int x = first + 1; x <= last; ++x)
    {
        const auto point = juce::Point<float> ((float) x, heightOf (ring.at (x), top, bottom));
        path.lineTo (point);

        if (closed != nullptr)
            closed->lineTo (point);
    }

    if (closed != nullptr)
    {
        closed->lineTo (last == lastColumn ? (float) (lastColumn + 1) : (float) last, bottom);
        closed->lineTo ((float) first, bottom);
        closed->closeSubPath();
    }

    return true;
}

/** The lowest and highest points of a ring's curve over the columns [0, width), from its
    loudest and quietest values (the scale runs downward). */
juce::Range<float> heightsOf (const ColumnValues& ring, int width, float top, float bottom)
{
    auto quietest = ring.at (0);
    auto loudest = quietest;
    auto index = ring.oldest;

    for (int x = 1; x < width; ++x)
    {
        const auto db = drawableDb (ring.values[(size_t) index], ring.emptyDb);
        quietest = juce::jmin (quietest, db);
        loudest = juce::jmax (loudest, db);

        if (++index == ring.count)
            index = 0;
    }

    return { heightOf (loudest, top, bottom), heightOf (quietest, top, bottom) };
}

/** The lowest point of a ring's curve over the columns [first, last]. */
float lowestPointOf (const ColumnValues& ring, int first, int last, float top, float bottom)
{
    auto quietest = ring.at (first);

    for (int x = first + 1; x <= last; ++x)
        quietest = juce::jmin (quietest, ring.at (x));

    return heightOf (quietest, top, bottom);
}

bool isWholeNumber (float scale)
{
    return scale >= 1.0f && scale == std::floor (scale);
}

const juce::Colour panelGrey = juce::Colours::grey.withAlpha (0.2f);
const juce::Colour inputArea = juce::Colours::grey.darker (0.8f).withAlpha (0.5f);
const juce::Colour inputLine = juce::Colours::grey.withAlpha (0.3f);
const juce::Colour compressedArea = juce::Colours::grey.darker (1.0f).withAlpha (0.5f);
const juce::Colour compressedLine = juce::Colours::grey.withAlpha (0.7f);

/** The transfer panel's grey over an opaque pixel, channel by channel: for each channel value
    what the renderer makes of it when it blends the grey over it, taken from the renderer
    itself. (It blends each channel alone, and the grey has the same value in each.) */
const juce::uint8 (&panelTint())[256]
{
    static const auto table = []
    {
        juce::Image probe (juce::Image::RGB, 256, 1, false);

        for (int v = 0; v < 256; ++v)
            probe.setPixelAt (v, 0, juce::Colour ((juce::uint8) v, (juce::uint8) v, (juce::uint8) v));

        {
            juce::Graphics g (probe);
            g.setColour (panelGrey);
            g.fillRect (0, 0, 256, 1);
        }

        struct Table
        {
            juce::uint8 values[256];
        } tinted {};

        for (int v = 0; v < 256; ++v)
            tinted.values[v] = probe.getPixelAt (v, 0).getRed();

        return tinted;
    }();

    return table.values;
}

/** Black, and the grid lines at every 12 dB: what lies behind the histories. */
void drawGrid (juce::Graphics& g, float width, float height)
{
    g.fillAll (juce::Colours::black);
    g.setColour (juce::Colours::grey.withAlpha (0.5f));

    for (const auto db : { -12.0f, -24.0f, -36.0f, -48.0f, -60.0f })
    {
        const auto y = heightOf (db, 0.0f, height);
        g.drawLine (0.0f, y, width, y, 1.0f);
    }
}

/** The transfer panel covers the left two thirds of the histogram. */
float transferPanelWidth (float width)
{
    return width / 3.0f + width / 3.0f;
}

/** The corners the rounded outline cuts, at the top-left, top-right, bottom-left and
    bottom-right. */
std::array<juce::Rectangle<int>, 4> cornerSquares (int width, int height)
{
    const auto side = (int) std::ceil (cornerSize);
    return { { { 0, 0, side, side }, { width - side, 0, side, side },
               { 0, height - side, side, side }, { width - side, height - side, side, side } } };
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
    ++pushes;
}

bool Histogram::Extent::drawsTheSame (const Extent& other) const noexcept
{
    return input == other.input && compressed == other.compressed && reductionCurve == other.reductionCurve;
}

bool Histogram::Settings::operator== (const Settings& other) const noexcept
{
    // Compared as they are drawn: a setting that is not a number is the same as itself.
    const auto same = [] (float a, float b) { return a == b || (std::isnan (a) && std::isnan (b)); };
    return same (thresholdDb, other.thresholdDb) && same (kneeWidthDb, other.kneeWidthDb) && same (ratio, other.ratio)
        && showKnee == other.showKnee;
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
    keptHistoryValid = false;
    paintedValid = false;
    measuredValid = false;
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

    keptHistoryValid = false;
    paintedValid = false;
    measuredValid = false;

    for (auto* picture : { &background, &plainHistory, &tintedHistory, &thresholdLine, &panelEdge })
        picture->forget();

    strokedCurveValid = false;
    outlinePath.clear();
}

Histogram::Extent Histogram::measure() const
{
    const auto w = getWidth();
    const auto h = (float) getHeight();
    const auto y0 = heightOf (noReductionDb, 0.0f, h);
    Extent extent;

    // A curve needs two columns at least; below that there is only the flat line.
    if (w > 1)
    {
        // A level history is drawn unless it lies at the floor (or below) all across; a
        // reduction history is drawn as a curve unless it shows no reduction all across.
        const ColumnValues input (inputHistory, silenceDb), compressed (compressedHistory, silenceDb),
            reduction (gainReductionHistory, noReductionDb);
        float lowest = y0 + 1.0f;

        if (input.count > 0)
        {
            const auto heights = heightsOf (input, w, 0.0f, h);
            extent.input = heights.getLength() > 0.0f || heights.getStart() < h;

            if (extent.input)
                lowest = juce::jmax (lowest, heights.getEnd());
        }

        if (compressed.count > 0)
        {
            const auto heights = heightsOf (compressed, w, 0.0f, h);
            extent.compressed = heights.getLength() > 0.0f || heights.getStart() < h;

            if (extent.compressed)
                lowest = juce::jmax (lowest, heights.getEnd());
        }

        if (reduction.count > 0)
        {
            const auto heights = heightsOf (reduction, w, 0.0f, h);
            extent.reductionCurve = heights.getLength() > 0.0f || heights.getStart() != y0;

            if (extent.reductionCurve)
                lowest = juce::jmax (lowest, heights.getEnd());
        }

        extent.curveRows = std::isfinite (lowest) ? juce::jlimit (0, getHeight(), (int) std::ceil (lowest) + curveReach) : getHeight();
    }
    else
    {
        extent.curveRows = getHeight();
    }

    return extent;
}

Histogram::Extent Histogram::measured()
{
    // Measured again only when a value was pushed since (the rings are scanned once a tick).
    const std::int64_t pushes[] = { inputHistory.pushes, gainReductionHistory.pushes, compressedHistory.pushes };

    if (! measuredValid || ! std::equal (std::begin (pushes), std::end (pushes), std::begin (measuredPushes)))
    {
        lastMeasured = measure();
        std::copy (std::begin (pushes), std::end (pushes), std::begin (measuredPushes));
        measuredValid = true;
    }

    return lastMeasured;
}

void Histogram::repaintChanges()
{
    const auto extent = measured();

    // What is drawn changes: everything.
    if (! paintedValid || ! extent.drawsTheSame (paintedExtent) || ! (settings() == paintedSettings))
    {
        repaint();
        changesAskedFor = true;
        return;
    }

    // Nothing but the flat line and the background, which look the same all across: scrolling
    // changes nothing.
    if (! extent.drawsAnyCurve())
        return;

    // The rows the curves reach, before and after. In the first columns the kept picture
    // brings the curves in from values that have already scrolled out of the rings: the rows
    // they reached count until they are a curve's reach past the left edge.
    recentCurveRows[recentMeasures++ % std::size (recentCurveRows)] = extent.curveRows;
    auto rows = paintedExtent.curveRows;

    for (const auto recent : recentCurveRows)
        rows = juce::jmax (rows, recent);

    repaint (0, 0, getWidth(), rows);

    // And the bottom-right corner, where the areas' closing edge in the last column shows
    // through the rounded outline.
    repaint (cornerSquares (getWidth(), getHeight())[3]);
    changesAskedFor = true;
}

//==============================================================================
void Histogram::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto bounds = getLocalBounds().toFloat();
    const auto scale = KeptImage::scaleOf (g);

    if (w <= 0 || h <= 0)
        return;

    const auto extent = measured();

    // A paint that follows repaintChanges has painted all that changed; any other may have
    // painted a part only, and what lies outside it is still the older picture.
    if (changesAskedFor)
    {
        paintedExtent = extent;
        paintedSettings = settings();
        paintedValid = true;
        changesAskedFor = false;
    }
    else if (paintedValid)
    {
        paintedValid = extent.drawsTheSame (paintedExtent) && settings() == paintedSettings;
        paintedExtent.curveRows = juce::jmax (paintedExtent.curveRows, extent.curveRows);
    }

    // Behind the rounded corners: the colour the owner gave, if any (the kept drawing below
    // paints it over its own first pass).
    const auto fillCorners = [&]
    {
        if (backgroundColour.isTransparent())
            return;

        g.setColour (backgroundColour);

        for (const auto& square : cornerSquares (w, h))
            g.fillRect (square);
    };

    juce::Path rounded;
    rounded.addRoundedRectangle (bounds, cornerSize);

    const bool keepHistory = isWholeNumber (scale) && w >= narrowestKeptWidth && h >= 4 * (int) cornerSize
                          && (int) inputHistory.values.size() == w && (int) gainReductionHistory.values.size() == w
                          && (int) compressedHistory.values.size() == w;

    if (! keepHistory)
    {
        // Everything drawn afresh, in the order of the layers.
        keptHistoryValid = false;
        fillCorners();
        g.reduceClipRegion (rounded);
        drawHistoryColumns (g, 0, w, extent, false);
        drawThresholdLine (g);

        if (showKnee)
        {
            drawTransferPanel (g, 0);
            drawTransferCurve (g, scale);
        }

        drawOutline (g, scale);
        return;
    }

    updateKeptHistory (scale, extent);

    if (! backgroundColour.isOpaque())
        fillCorners();

    // The rounded edge is cut only in the corners: the rest is drawn with a rectangular clip,
    // then each corner again over the colour behind it, through the rounded edge. (Without a
    // colour behind them the corners are left out of the first pass instead.)
    const auto corners = cornerSquares (w, h);
    const bool overwriteCorners = backgroundColour.isOpaque();

    {
        const juce::Graphics::ScopedSaveState savedState (g);

        if (! overwriteCorners)
            for (const auto& square : corners)
                g.excludeClipRegion (square);

        drawKeptLayers (g, scale, false);
    }

    for (const auto& square : corners)
    {
        if (! g.clipRegionIntersects (square))
            continue;

        const juce::Graphics::ScopedSaveState savedState (g);
        g.reduceClipRegion (square);

        if (overwriteCorners)
        {
            g.setColour (backgroundColour);
            g.fillRect (square);
        }

        g.reduceClipRegion (rounded);
        drawKeptLayers (g, scale, true);
    }
}

void Histogram::drawKeptLayers (juce::Graphics& g, float scale, bool inCorner)
{
    drawKeptHistory (g);

    // The transfer panel's grey is in the kept history already; over it, in the order of the
    // layers: the threshold line (the same grey as the panel, so which of the two comes first
    // makes no difference), the panel's edge, the curve and the outline.
    drawThresholdLineFromPicture (g, scale);

    if (showKnee)
    {
        drawPanelEdge (g, scale);
        drawTransferCurve (g, scale);
    }

    // Outside the corners the outline's inner half is a line of whole pixels along each edge.
    if (inCorner)
        drawOutline (g, scale);
    else
        drawOutlineEdges (g);
}

void Histogram::drawHistoryColumns (juce::Graphics& g, int first, int end, const Extent& extent, bool overKeptBackground)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const juce::Graphics::ScopedSaveState savedState (g);

    if (end <= first || ! g.reduceClipRegion (first, 0, end - first, getHeight()))
        return;

    if (! overKeptBackground)
        drawGrid (g, w, h);

    // The curves from the points that reach into the columns.
    const auto lastColumn = getWidth() - 1;
    const auto from = juce::jmax (0, first - curveReach);
    const auto to = juce::jmin (lastColumn, end + curveReach);
    const auto scale = KeptImage::scaleOf (g);
    const ColumnValues input (inputHistory, silenceDb), compressed (compressedHistory, silenceDb),
        reduction (gainReductionHistory, noReductionDb);

    // Over the kept background only the rows the curves reach in these columns are drawn as
    // shapes, and the bottom rows, where the last column's areas show through the rounded
    // corner; between them every column (but the last, which the outline covers there) lies
    // under the areas, which are filled as rectangles.
    auto shapeRows = getHeight();
    const auto cornerRows = (int) std::ceil (cornerSize) + 1;

    if (overKeptBackground)
    {
        auto lowest = heightOf (noReductionDb, 0.0f, h) + 1.0f;

        if (extent.input && input.count > 0)
            lowest = juce::jmax (lowest, lowestPointOf (input, from, to, 0.0f, h));

        if (extent.compressed && compressed.count > 0)
            lowest = juce::jmax (lowest, lowestPointOf (compressed, from, to, 0.0f, h));

        if (extent.reductionCurve && reduction.count > 0)
            lowest = juce::jmax (lowest, lowestPointOf (reduction, from, to, 0.0f, h));

        if (std::isfinite (lowest))
            shapeRows = juce::jlimit (0, getHeight(), (int) std::ceil (lowest) + curveReach);
    }

    const auto areaRows = juce::jmax (0, getHeight() - cornerRows - shapeRows);

    const auto drawLevel = [&] (const ColumnValues& ring, juce::Colour area, juce::Colour line, float thickness)
    {
        if (! buildCurve (levelPath, &closedLevelPath, ring, from, to, lastColumn, 0.0f, h))
            return;

        g.setColour (area);
        g.fillPath (closedLevelPath);

        if (thickness > 0.0f)
        {
            g.setColour (line);
            juce::PathStrokeType (thickness).createStrokedPath (strokedHistory, levelPath, {}, scale);
            g.fillPath (strokedHistory);
        }
    };

    const auto drawShapes = [&] (bool areasOnly)
    {
        if (extent.input)
            drawLevel (input, inputArea, inputLine, areasOnly ? 0.0f : 1.0f);

        if (extent.compressed)
            drawLevel (compressed, compressedArea, compressedLine, areasOnly ? 0.0f : 2.0f);

        if (areasOnly)
            return;

        g.setColour (reductionRedColour);

        if (extent.reductionCurve && buildCurve (gainReductionPath, nullptr, reduction, from, to, lastColumn, 0.0f, h))
        {
            juce::PathStrokeType (2.0f).createStrokedPath (strokedHistory, gainReductionPath, {}, scale);
            g.fillPath (strokedHistory);
        }
        else
        {
            // No reduction: the flat line at the 0 dB height.
            const auto y0 = heightOf (noReductionDb, 0.0f, h);
            g.drawLine (1.0f, y0, w - 1.0f, y0, 2.0f);
        }
    };

    if (areaRows <= 0)
    {
        drawShapes (false);
        return;
    }

    // Under the curves, in each column alike: the areas as rectangles.
    if (extent.input)
    {
        g.setColour (inputArea);
        g.fillRect (first, shapeRows, end - first, areaRows);
    }

    if (extent.compressed)
    {
        g.setColour (compressedArea);
        g.fillRect (first, shapeRows, end - first, areaRows);
    }

    // The rows the curves reach, then the bottom rows (where only the areas reach), each with a
    // clip of their own, so that the shapes are traced over those rows alone.
    {
        const juce::Graphics::ScopedSaveState curveRows (g);

        if (g.reduceClipRegion (first, 0, end - first, shapeRows))
            drawShapes (false);
    }

    if (g.reduceClipRegion (first, shapeRows + areaRows, end - first, cornerRows))
        drawShapes (true);
}

//==============================================================================
void Histogram::updateKeptHistory (float scale, const Extent& extent)
{
    const auto w = getWidth();
    const auto h = getHeight();

    if (background.isStale (w, h, scale))
        drawGrid (*background.make (w, h, scale, true), (float) w, (float) h);

    const std::int64_t pushes[] = { inputHistory.pushes, gainReductionHistory.pushes, compressedHistory.pushes };
    const auto newValues = pushes[0] - keptPushes[0];

    // Scrolling keeps the picture when the three rings moved on together by fewer values than
    // it has columns (less the ones drawn again), and it draws the same histories; anything
    // else draws it all again.
    const bool scrolls = keptHistoryValid && extent.drawsTheSame (keptExtent)
                      && ! plainHistory.isStale (w, h, scale) && ! tintedHistory.isStale (w, h, scale)
                      && newValues >= 0 && newValues < w - 2 * curveReach
                      && pushes[1] - keptPushes[1] == newValues && pushes[2] - keptPushes[2] == newValues;

    std::copy (std::begin (pushes), std::end (pushes), std::begin (keptPushes));
    keptExtent = extent;
    keptHistoryValid = true;

    if (! scrolls)
    {
        for (auto* picture : { &plainHistory, &tintedHistory })
            if (picture->isStale (w, h, scale))
                picture->make (w, h, scale, true);

        scroll = 0;
        drawIntoKeptHistory (0, w, extent);
        return;
    }

    // Nothing drawn but the background and the flat line: the picture drawn afresh is the same
    // for every value pushed, and stays as it is.
    if (newValues == 0 || ! extent.drawsAnyCurve())
        return;

    // The columns that came in, and the ones before them that the old end of the curves (its
    // last joint, the closing edge of the areas) reached into.
    scroll = (int) ((scroll + newValues) % w);
    drawIntoKeptHistory (juce::jmax (0, w - 1 - (int) newValues - curveReach), w, extent);
}

void Histogram::drawIntoKeptHistory (int first, int end, const Extent& extent)
{
    const auto w = getWidth();

    for (int x = first; x < end;)
    {
        const auto column = (x + scroll) % w;
        const auto run = juce::jmin (end - x, w - column);

        plainHistory.copyColumns (background, x, column, run);

        {
            const auto g = plainHistory.drawInto();
            g->setOrigin ({ column - x, 0 });
            drawHistoryColumns (*g, x, x + run, extent, true);
        }

        // The same columns under the transfer panel's grey.
        tintedHistory.copyColumns (plainHistory, column, column, run);
        tintedHistory.mapColumns (column, run, panelTint());

        x += run;
    }
}

void Histogram::drawKeptHistory (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto panelColumns = showKnee ? juce::jlimit (0, w, (int) transferPanelWidth ((float) w)) : 0;

    const auto drawColumns = [&] (const KeptImage& picture, int first, int end)
    {
        for (int x = first; x < end;)
        {
            const auto column = (x + scroll) % w;
            const auto run = juce::jmin (end - x, w - column);
            picture.drawColumns (g, column, column + run, x);
            x += run;
        }
    };

    drawColumns (tintedHistory, 0, panelColumns);
    drawColumns (plainHistory, panelColumns, w);
}

//==============================================================================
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

void Histogram::drawThresholdLineFromPicture (juce::Graphics& g, float scale)
{
    const auto y = heightOf (thresholdDb, 0.0f, (float) getHeight());

    if (! std::isfinite (y))
        return;

    // A strip of rows around the line, drawn once for each threshold.
    const auto top = (int) std::floor (y) - 2;
    constexpr int rows = 5;

    if (thresholdLine.isStale (getWidth(), rows, scale) || thresholdLineDb != thresholdDb || thresholdLineTop != top)
    {
        thresholdLineDb = thresholdDb;
        thresholdLineTop = top;

        const auto lineGraphics = thresholdLine.make (getWidth(), rows, scale, false);
        lineGraphics->setOrigin ({ 0, -top });
        drawThresholdLine (*lineGraphics);
    }

    thresholdLine.draw (g, { 0, top });
}

void Histogram::drawTransferPanel (juce::Graphics& g, int fromColumn)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // The panel, closed by a line on its right.
    const auto panelWidth = transferPanelWidth (w);

    if (panelWidth > (float) fromColumn)
    {
        g.setColour (panelGrey);
        g.fillRect ((float) fromColumn, 0.0f, panelWidth - (float) fromColumn, h);
    }

    g.setColour (juce::Colours::whitesmoke.withAlpha (0.2f));
    g.drawLine (panelWidth, 0.0f, panelWidth, h, 2.0f);
}

void Histogram::drawPanelEdge (juce::Graphics& g, float scale)
{
    // The columns around the panel's right edge: the part of its grey that the kept history
    // does not have, and the line that closes it; drawn once.
    const auto panelColumns = juce::jlimit (0, getWidth(), (int) transferPanelWidth ((float) getWidth()));
    const auto first = juce::jmax (0, panelColumns - 2);

    if (panelEdge.isStale (5, getHeight(), scale))
    {
        const auto edge = panelEdge.make (5, getHeight(), scale, false);
        edge->setOrigin ({ -first, 0 });
        drawTransferPanel (*edge, panelColumns);
    }

    panelEdge.draw (g, { first, 0 });
}

bool Histogram::buildCurvePath()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    curvePath.clear();

    const float t = thresholdDb;
    const float knee = kneeWidthDb;
    const float r = ratio;

    // Until a ratio has been copied in there is no curve to draw.
    if (! (r > 0.0f))
        return false;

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
            return false;

    curvePath.startNewSubPath (0.0f, h);
    curvePath.lineTo (xS, yS);
    curvePath.cubicTo (xT, yT, xT, yT, xN, yN);
    curvePath.lineTo (xE, yE);
    return true;
}

void Histogram::drawTransferCurve (juce::Graphics& g, float scale)
{
    // The curve is drawn once for each setting (and size and scale), and kept as its outline.
    const float settings[] = { thresholdDb, kneeWidthDb, ratio, scale };

    if (! strokedCurveValid || ! std::equal (std::begin (settings), std::end (settings), std::begin (curveMadeWith)))
    {
        std::copy (std::begin (settings), std::end (settings), std::begin (curveMadeWith));
        strokedCurveValid = true;
        strokedCurve.clear();

        if (buildCurvePath())
            juce::PathStrokeType (2.0f).createStrokedPath (strokedCurve, curvePath, {}, scale);
    }

    if (strokedCurve.isEmpty())
        return;

    g.setColour (juce::Colours::whitesmoke.withAlpha (0.8f));
    g.fillPath (strokedCurve);
}

void Histogram::drawOutline (juce::Graphics& g, float scale)
{
    // Inside the rounded clip only its inner half shows. Kept for the size and the scale.
    if (outlinePath.isEmpty() || outlineScale != scale)
    {
        outlineScale = scale;
        juce::Path rounded;
        rounded.addRoundedRectangle (getLocalBounds().toFloat(), cornerSize);
        juce::PathStrokeType (2.0f).createStrokedPath (outlinePath, rounded, {}, scale);
    }

    g.setColour (juce::Colours::grey);
    g.fillPath (outlinePath);
}

void Histogram::drawOutlineEdges (juce::Graphics& g)
{
    // Between the corners, the inner half of the 2 px outline covers exactly the outermost
    // row or column of pixels.
    const auto w = getWidth();
    const auto h = getHeight();
    const auto side = (int) std::ceil (cornerSize);

    g.setColour (juce::Colours::grey);
    g.fillRect (side, 0, w - 2 * side, 1);
    g.fillRect (side, h - 1, w - 2 * side, 1);
    g.fillRect (0, side, 1, h - 2 * side);
    g.fillRect (w - 1, side, 1, h - 2 * side);
}
} // namespace Gui
