// The advanced face's histogram: its three history rings, the curves drawn from them, the
// threshold line and the transfer curve, flat histories, and sizes and settings at the edges.

#include "EditorHelpers.h"
#include "WindowFrames.h"

#include "gui/Histogram.h"
#include "gui/lookandfeel/Palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
void fill (Gui::Histogram::HistoryBuffer& ring, float db)
{
    for (size_t i = 0; i < ring.values.size(); ++i)
        ring.push (db);
}

/** The points of a path, in order (the end point of each element). */
std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;

    for (juce::Path::Iterator it (path); it.next();)
    {
        using E = juce::Path::Iterator::PathElementType;

        if (it.elementType == E::startNewSubPath || it.elementType == E::lineTo)
            points.push_back ({ it.x1, it.y1 });
        else if (it.elementType == E::cubicTo)
            points.push_back ({ it.x3, it.y3 });
    }

    return points;
}

bool isFinite (juce::Rectangle<float> r)
{
    return std::isfinite (r.getX()) && std::isfinite (r.getY()) && std::isfinite (r.getWidth()) && std::isfinite (r.getHeight());
}

bool isRed (juce::Colour c)
{
    return c.getRed() > 150 && c.getGreen() < 90 && c.getBlue() < 90;
}

int brightness (juce::Colour c)
{
    return juce::jmax (c.getRed(), c.getGreen(), c.getBlue());
}

void click (Gui::Histogram& histogram)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> where (10.0f, 10.0f);
    const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), where, juce::ModifierKeys::leftButtonModifier,
                                  juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &histogram, &histogram, now, where, now, 1, false);
    histogram.mouseDown (event);
}

/** The transfer-curve panel's example: 600 x 305, so that the level scale is y = 5 (1 - dB). */
struct ExampleHistogram
{
    explicit ExampleHistogram (bool showKnee = false)
    {
        histogram.showKnee = showKnee;
        histogram.thresholdDb = -20.0f;
        histogram.kneeWidthDb = 12.0f;
        histogram.ratio = 4.0f;
        histogram.setSize (600, 305);
    }

    Gui::Histogram histogram { "Gain Reduction" };
};
} // namespace

TEST (Histogram, ringsTakeOneValuePerColumnAndWrap)
{
    Gui::Histogram histogram ("Gain Reduction");
    EXPECT_EQ (histogram.inputHistory.values, std::vector<float> { -60.0f });
    EXPECT_EQ (histogram.gainReductionHistory.values, std::vector<float> { 0.0f });

    histogram.setSize (4, 61);

    EXPECT_EQ (histogram.inputHistory.values, std::vector<float> (4, -60.0f));
    EXPECT_EQ (histogram.gainReductionHistory.values, std::vector<float> (4, 0.0f));
    EXPECT_EQ (histogram.compressedHistory.values, std::vector<float> (4, -60.0f));

    auto& ring = histogram.inputHistory;
    const float written[] = { -1.0f, -2.0f, -3.0f };

    for (const auto db : written)
        ring.push (db);

    EXPECT_EQ (ring.writeIndex.load(), 3);
    ring.push (-4.0f);
    EXPECT_EQ (ring.writeIndex.load(), 0);   // wrapped: the oldest value is at 0 again
    ring.push (-5.0f);
    EXPECT_EQ (ring.writeIndex.load(), 1);
    EXPECT_EQ (ring.values, (std::vector<float> { -5.0f, -2.0f, -3.0f, -4.0f }));
    EXPECT_EQ (newest (ring), -5.0f);
}

TEST (Histogram, curvesScrollFromTheOldestValueAndLeaveTheNewestOut)
{
    // Height 61: a level of v dB lies at y = 1 - v.
    Gui::Histogram histogram ("Gain Reduction");
    histogram.setSize (6, 61);

    // Eight writes (0, -1, ..., -7) into six columns: the ring holds -6 -7 -2 -3 -4 -5 and
    // writes next at position 2, where the oldest value (-2) sits.
    for (int i = 0; i < 8; ++i)
    {
        histogram.compressedHistory.push ((float) -i);
        histogram.gainReductionHistory.push ((float) -i);
    }

    snapshotOf (histogram);

    // Oldest is -2 (at write position 2): columns 0 and 1 show it, column x the value x - 1 places
    // later, and the newest (-7) is not shown.
    const std::vector<juce::Point<float>> expected = { { 0, 3 }, { 1, 3 }, { 2, 4 }, { 3, 5 }, { 4, 6 }, { 5, 7 } };
    EXPECT_EQ (pointsOf (histogram.levelPath), expected);
    EXPECT_EQ (pointsOf (histogram.gainReductionPath), expected);
}

TEST (Histogram, aClickClearsTheHistory)
{
    ExampleHistogram example;
    auto& histogram = example.histogram;

    fill (histogram.inputHistory, -10.0f);
    fill (histogram.compressedHistory, -20.0f);
    fill (histogram.gainReductionHistory, -6.0f);
    histogram.inputHistory.push (-3.0f);
    histogram.compressedHistory.push (-3.0f);
    histogram.gainReductionHistory.push (-3.0f);

    click (histogram);

    for (auto* ring : { &histogram.inputHistory, &histogram.compressedHistory })
    {
        EXPECT_EQ (ring->values, std::vector<float> (600, -60.0f));
        EXPECT_EQ (ring->writeIndex.load(), 0);
    }

    EXPECT_EQ (histogram.gainReductionHistory.values, std::vector<float> (600, 0.0f));
    EXPECT_EQ (histogram.gainReductionHistory.writeIndex.load(), 0);

    // Drawn like silence: no level area, the red line at the 0 dB height (y = 5).
    const auto image = snapshotOf (histogram);
    EXPECT_EQ (brightness (image.getPixelAt (500, 200)), 0);
    EXPECT_TRUE (isRed (image.getPixelAt (500, 5)));
    EXPECT_FALSE (isRed (image.getPixelAt (500, 35)));
}

TEST (Histogram, resizingKeepsTheStartOfEachRing)
{
    Gui::Histogram histogram ("Gain Reduction");
    histogram.setSize (100, 61);

    for (int i = 0; i < 100; ++i)
    {
        histogram.inputHistory.push ((float) -i / 10.0f);
        histogram.gainReductionHistory.push ((float) -i / 10.0f);
        histogram.compressedHistory.push ((float) -i / 10.0f);
    }

    histogram.inputHistory.push (-50.0f); // position 0 again, write position 1

    for (const auto width : { 150, 50, 120 })
    {
        SCOPED_TRACE (width);
        const auto before = histogram.inputHistory.values;
        const auto reductionBefore = histogram.gainReductionHistory.values;

        histogram.setSize (width, 61);

        for (auto* ring : { &histogram.inputHistory, &histogram.gainReductionHistory, &histogram.compressedHistory })
        {
            ASSERT_EQ (ring->values.size(), (size_t) width);
            EXPECT_EQ (ring->writeIndex.load(), 0);
        }

        for (int i = 0; i < width; ++i)
        {
            const auto kept = (size_t) i < before.size();
            EXPECT_EQ (histogram.inputHistory.values[(size_t) i], kept ? before[(size_t) i] : -60.0f) << i;
            EXPECT_EQ (histogram.gainReductionHistory.values[(size_t) i], kept ? reductionBefore[(size_t) i] : 0.0f) << i;
        }
    }
}

TEST (Histogram, thresholdLineAtTheThresholdHeight)
{
    // y = 5 (1 - threshold); the line is 1 px thick on that height, in dashes of 4 and gaps of 2.
    struct ThresholdCase
    {
        float thresholdDb;
        int y;
    };

    const ThresholdCase cases[] = { { -20.0f, 105 }, { -40.0f, 205 }, { -5.0f, 30 }, { -51.0f, 260 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.thresholdDb);

        ExampleHistogram example;
        example.histogram.thresholdDb = c.thresholdDb;
        const auto image = snapshotOf (example.histogram);

        // x = 451 lies in a dash (450 .. 454), x = 455 in a gap.
        EXPECT_GT (brightness (image.getPixelAt (451, c.y - 1)), 30);
        EXPECT_GT (brightness (image.getPixelAt (451, c.y)), 30);
        EXPECT_EQ (brightness (image.getPixelAt (451, c.y - 3)), 0);
        EXPECT_EQ (brightness (image.getPixelAt (451, c.y + 2)), 0);
        EXPECT_EQ (brightness (image.getPixelAt (455, c.y)), 0);
    }
}

TEST (Histogram, transferCurvePoints)
{
    struct CurveCase
    {
        float thresholdDb, kneeDb, ratio;
        std::vector<juce::Point<float>> points; // start, knee start, threshold, knee end, end
    };

    const CurveCase cases[] = {
        { -20.0f, 12.0f, 4.0f, { { 0, 305 }, { 248.36f, 115.62f }, { 262.30f, 105 }, { 275.35f, 102.51f }, { 400, 78.75f } } },
        // A knee of 1 dB is a hard corner.
        { -20.0f, 1.0f, 4.0f, { { 0, 305 }, { 262.30f, 105 }, { 262.30f, 105 }, { 262.30f, 105 }, { 400, 78.75f } } },
        // A ratio of 1 ends the curve at the panel's top edge.
        { -20.0f, 1.0f, 1.0f, { { 0, 305 }, { 262.30f, 105 }, { 262.30f, 105 }, { 262.30f, 105 }, { 400, 0 } } },
        // The lowest threshold puts the threshold point in the bottom-left corner.
        { -60.0f, 1.0f, 4.0f, { { 0, 305 }, { 0, 305 }, { 0, 305 }, { 0, 305 }, { 400, 228.75f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "T " << c.thresholdDb << " K " << c.kneeDb << " R " << c.ratio);

        ExampleHistogram example (true);
        auto& histogram = example.histogram;
        histogram.thresholdDb = c.thresholdDb;
        histogram.kneeWidthDb = c.kneeDb;
        histogram.ratio = c.ratio;
        const auto image = snapshotOf (histogram);

        std::vector<juce::Point<float>> points;
        std::vector<juce::Path::Iterator::PathElementType> kinds;

        for (juce::Path::Iterator it (histogram.curvePath); it.next();)
        {
            kinds.push_back (it.elementType);

            if (it.elementType == juce::Path::Iterator::cubicTo)
            {
                EXPECT_EQ (juce::Point<float> (it.x1, it.y1), juce::Point<float> (it.x2, it.y2)); // both controls on the threshold point
                points.push_back ({ it.x1, it.y1 });
                points.push_back ({ it.x3, it.y3 });
            }
            else
            {
                points.push_back ({ it.x1, it.y1 });
            }
        }

        using E = juce::Path::Iterator::PathElementType;
        EXPECT_EQ (kinds, (std::vector<E> { E::startNewSubPath, E::lineTo, E::cubicTo, E::lineTo }));
        ASSERT_EQ (points.size(), c.points.size());

        for (size_t i = 0; i < points.size(); ++i)
        {
            EXPECT_NEAR (points[i].x, c.points[i].x, 0.01f) << "point " << i;
            EXPECT_NEAR (points[i].y, c.points[i].y, 0.01f) << "point " << i;
        }

        // The panel over the left two thirds is lighter than the rest of the empty display.
        EXPECT_GT (brightness (image.getPixelAt (100, 40)), brightness (image.getPixelAt (500, 40)));
    }
}

TEST (Histogram, flatHistoriesDrawAtTheirOwnHeight)
{
    // Level y = 5 (1 - dB): -20 dB at 105; reduction -10 dB at 55, 0 dB at 5.
    struct FlatCase
    {
        const char* name;
        float inputDb, compressedDb, reductionDb;
        float oneColumnReductionDb; // a single column that differs, or the same value
        bool levelArea;             // grey below the level at (500, 200)
        int redRow;
    };

    const FlatCase cases[] = {
        { "silence", -60.0f, -60.0f, 0.0f, 0.0f, false, 5 },
        { "a sustained tone", -20.0f, -20.0f, 0.0f, 0.0f, true, 5 },
        { "a steady reduction", -20.0f, -30.0f, -10.0f, -10.0f, true, 55 },
        { "one column differs", -20.0f, -30.0f, -10.0f, -11.0f, true, 55 },
        { "a tone on its own, no reduction", -20.0f, -60.0f, 0.0f, 0.0f, true, 5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        ExampleHistogram example;
        auto& histogram = example.histogram;
        histogram.thresholdDb = -45.0f; // the dashed line out of the way, at y = 230

        fill (histogram.inputHistory, c.inputDb);
        fill (histogram.compressedHistory, c.compressedDb);
        fill (histogram.gainReductionHistory, c.reductionDb);
        histogram.gainReductionHistory.values[300] = c.oneColumnReductionDb;

        const auto image = snapshotOf (histogram);

        EXPECT_EQ (brightness (image.getPixelAt (500, 200)) > 0, c.levelArea);
        EXPECT_EQ (brightness (image.getPixelAt (500, 100)), 0); // above every level

        EXPECT_TRUE (isRed (image.getPixelAt (500, c.redRow - 1)));
        EXPECT_TRUE (isRed (image.getPixelAt (500, c.redRow)));

        for (const auto otherRow : { 5, 55 })
        {
            if (otherRow != c.redRow)
            {
                EXPECT_FALSE (isRed (image.getPixelAt (500, otherRow))) << "row " << otherRow;
            }
        }
    }
}

TEST (Histogram, sizesAndSettingsAtTheEdgesDrawFiniteShapes)
{
    struct Settings
    {
        float thresholdDb, kneeDb, ratio;
    };

    // Every corner of the parameters' ranges, and the copies before an owner has set them.
    const Settings settings[] = {
        { -60.0f, 1.0f, 1.0f }, { 0.0f, 60.0f, 20.0f }, { -60.0f, 60.0f, 1.0f }, { 0.0f, 1.0f, 20.0f },
        { -15.0f, 12.0f, 5.0f }, { 0.0f, 0.0f, 0.0f },
    };

    const juce::Point<int> sizes[] = { { 0, 0 }, { 1, 1 }, { 1, 305 }, { 2, 305 }, { 600, 0 }, { 600, 1 }, { 542, 302 } };

    for (const auto size : sizes)
    {
        for (const auto& s : settings)
        {
            SCOPED_TRACE (testing::Message() << size.x << " x " << size.y << ", T " << s.thresholdDb << " K " << s.kneeDb << " R " << s.ratio);

            Gui::Histogram histogram ("Gain Reduction");
            histogram.thresholdDb = s.thresholdDb;
            histogram.kneeWidthDb = s.kneeDb;
            histogram.ratio = s.ratio;
            histogram.setSize (542, 302);
            histogram.setSize (size.x, size.y);

            for (auto* ring : { &histogram.inputHistory, &histogram.gainReductionHistory, &histogram.compressedHistory })
            {
                EXPECT_EQ (ring->values.size(), (size_t) size.x);
                ring->push (-12.0f); // a ring of no columns takes nothing
                ring->push (-30.0f);
            }

            juce::Image image (juce::Image::ARGB, juce::jmax (1, size.x), juce::jmax (1, size.y), true);
            juce::Graphics g (image);
            histogram.paintEntireComponent (g, true);

            EXPECT_TRUE (isFinite (histogram.levelPath.getBounds()));
            EXPECT_TRUE (isFinite (histogram.gainReductionPath.getBounds()));
            EXPECT_TRUE (isFinite (histogram.curvePath.getBounds()));
        }
    }

    // Painted before any layout: no size, one value in each ring.
    {
        Gui::Histogram histogram ("Gain Reduction");
        histogram.inputHistory.push (-12.0f);
        juce::Image image (juce::Image::ARGB, 1, 1, true);
        juce::Graphics g (image);
        histogram.paint (g);
        EXPECT_TRUE (isFinite (histogram.levelPath.getBounds()));
        EXPECT_EQ (histogram.inputHistory.writeIndex.load(), 0);
    }

    // A ratio not yet copied in (0) leaves the curve out; the panel stays.
    ExampleHistogram example (true);
    example.histogram.ratio = 0.0f;
    const auto image = snapshotOf (example.histogram);
    EXPECT_TRUE (example.histogram.curvePath.isEmpty());
    EXPECT_GT (brightness (image.getPixelAt (100, 40)), 0);
}

TEST (Histogram, valuesThatAreNotNumbersDrawFiniteCurves)
{
    ExampleHistogram example;
    auto& histogram = example.histogram;

    const float odd[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), -20.0f };

    for (size_t i = 0; i < histogram.inputHistory.values.size(); ++i)
    {
        const auto db = odd[i % 4];
        histogram.inputHistory.push (db);
        histogram.compressedHistory.push (db);
        histogram.gainReductionHistory.push (db);
    }

    histogram.thresholdDb = std::numeric_limits<float>::quiet_NaN();
    histogram.showKnee = true;
    snapshotOf (histogram);

    EXPECT_TRUE (isFinite (histogram.levelPath.getBounds()));
    EXPECT_TRUE (isFinite (histogram.gainReductionPath.getBounds()));
    EXPECT_TRUE (histogram.curvePath.isEmpty());
}

namespace
{
/** Pixels of two pictures that differ by more than a few levels in a channel, from the column
    from on (a level or two moves where a clip cuts through a smoothed edge). */
int differingPixelsFrom (const juce::Image& a, const juce::Image& b, int from)
{
    int differing = 0;

    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = from; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);

            if (std::abs (p.getRed() - q.getRed()) > 4 || std::abs (p.getGreen() - q.getGreen()) > 4
                || std::abs (p.getBlue() - q.getBlue()) > 4)
                ++differing;
        }
    }

    return differing;
}

/** The advanced face's histogram, opaque over the panel colour. */
void setUpLikeThePanel (Gui::Histogram& histogram)
{
    histogram.backgroundColour = panelColour;
    histogram.setOpaque (true);
    histogram.setSize (542, 302);
}
} // namespace

TEST (Histogram, aScrolledPictureShowsWhatAPictureDrawnAfreshShows)
{
    Gui::Histogram histogram ("Gain Reduction");
    setUpLikeThePanel (histogram);
    histogram.thresholdDb = -20.0f;
    histogram.kneeWidthDb = 6.0f;
    histogram.ratio = 4.0f;

    WindowFrames frames (histogram);
    frames.paintWhole();

    juce::Random random (7);
    float level = -30.0f;

    struct Phase
    {
        const char* name;
        int values;
        std::function<void (float& input, float& reduction, float& compressed)> next;
        std::function<void()> change;
    };

    const auto silence = [] (float& input, float& reduction, float& compressed) { input = -60.0f; reduction = 0.0f; compressed = -60.0f; };
    const auto music = [&] (float& input, float& reduction, float& compressed)
    {
        // A random walk with jumps and one-column spikes both ways.
        level = juce::jlimit (-55.0f, 0.0f, level + (random.nextFloat() - 0.5f) * 6.0f);
        input = random.nextInt (9) == 0 ? juce::jlimit (-60.0f, 1.0f, level + (random.nextFloat() - 0.5f) * 60.0f) : level;
        reduction = juce::jmin (0.0f, (input + 20.0f) * -0.75f);
        compressed = input + reduction;
    };

    // Loud and steady: the curves keep to the upper rows, so that the rows below them stop
    // changing once quieter values have scrolled out.
    const auto loud = [&] (float& input, float& reduction, float& compressed)
    {
        input = -8.0f + 2.0f * random.nextFloat();
        reduction = -6.0f + random.nextFloat();
        compressed = input + reduction;
    };

    const Phase phases[] = {
        { "silence", 200, silence, {} },
        { "music comes in", 400, music, {} },
        { "loud, until the music has scrolled out", 700, loud, {} },
        { "music again", 300, music, {} },
        { "the threshold, knee and ratio move", 120, music, [&] { histogram.thresholdDb = -35.0f; histogram.kneeWidthDb = 20.0f; histogram.ratio = 2.0f; } },
        { "the transfer curve hidden", 150, music, [&] { histogram.showKnee = false; } },
        { "and shown again", 150, music, [&] { histogram.showKnee = true; } },
        { "silence again, all across", 700, silence, {} },
        { "a reduction alone", 300, [&] (float& input, float& reduction, float& compressed) { silence (input, reduction, compressed); reduction = -10.0f + 8.0f * random.nextFloat(); }, {} },
        { "music after a click", 250, music, [&] { histogram.mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &histogram, &histogram, {}, {}, {}, 1, false }); } },
    };

    for (const auto& phase : phases)
    {
        SCOPED_TRACE (phase.name);

        if (phase.change)
        {
            phase.change();
            histogram.repaintChanges();
        }

        // A tick pushes a value into each ring and asks for a repaint; a frame comes every
        // one to four ticks.
        for (int pushed = 0; pushed < phase.values;)
        {
            for (int ticks = 1 + random.nextInt (4); ticks > 0; --ticks, ++pushed)
            {
                float input, reduction, compressed;
                phase.next (input, reduction, compressed);
                histogram.inputHistory.push (input);
                histogram.gainReductionHistory.push (reduction);
                histogram.compressedHistory.push (compressed);
                histogram.repaintChanges();
            }

            frames.paintFrame();
        }

        // Nothing painted earlier is left standing: the frames show what a paint of the whole
        // histogram shows now.
        EXPECT_EQ (differingPixelsFrom (frames.picture(), frames.paintedWhole(), 0), 0);

        // The same values and settings in a histogram of its own, drawn at once.
        Gui::Histogram afresh ("Gain Reduction");
        setUpLikeThePanel (afresh);
        afresh.thresholdDb = histogram.thresholdDb;
        afresh.kneeWidthDb = histogram.kneeWidthDb;
        afresh.ratio = histogram.ratio;
        afresh.showKnee = histogram.showKnee;

        for (auto [from, to] : { std::pair { &histogram.inputHistory, &afresh.inputHistory }, std::pair { &histogram.gainReductionHistory, &afresh.gainReductionHistory },
                                 std::pair { &histogram.compressedHistory, &afresh.compressedHistory } })
        {
            to->values = from->values;
            to->writeIndex = from->writeIndex.load();
        }

        WindowFrames afreshFrames (afresh);
        afreshFrames.paintWhole();

        // In its first columns the scrolled picture brings the curves in from the values that
        // scrolled out, where a picture drawn afresh starts them flat on the oldest value.
        EXPECT_EQ (differingPixelsFrom (frames.picture(), afreshFrames.picture(), 12), 0);
    }
}
