// The segment meter columns of the advanced face: which segments light for a level and a held
// peak, the peak's text, the hold and fall of the peaks, the layout, and sizes with no room.

#include "EditorHelpers.h"

#include "gui/Meter.h"
#include "gui/lookandfeel/Palette.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
std::set<int> range (int first, int last)
{
    std::set<int> indices;

    for (int i = first; i <= last; ++i)
        indices.insert (i);

    return indices;
}

template <typename Column>
std::set<int> litSegments (const Column& column)
{
    std::set<int> lit;

    for (size_t i = 0; i < column.segments.size(); ++i)
        if (column.segments[i]->lit)
            lit.insert ((int) i);

    return lit;
}

bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance
        && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

/** The output column at the advanced face's size (54 x 319: columns 301 px high, 4 px segments). */
struct OutputColumn
{
    OutputColumn()
    {
        meter.backgroundColour = panelColour;
        meter.textColour = juce::Colours::grey;
        meter.setSize (54, 319);
    }

    /** The colour at the centre of a segment, inside its outline. */
    template <typename Column>
    juce::Colour centreOf (const juce::Image& image, const Column& column, int segment)
    {
        const auto bounds = column.segments[(size_t) segment]->getBounds() + column.getPosition();
        return image.getPixelAt (bounds.getCentreX(), bounds.getY() + bounds.getHeight() / 2);
    }

    Gui::Meter meter;
};

struct SegmentCase
{
    float value;
    float peak;
    std::set<int> lit;
    const char* text;
};
} // namespace

TEST (SegmentMeter, levelLightsSegmentsFromTheBottomAndMarksTheHeldPeak)
{
    const SegmentCase cases[] = {
        { -60.0f, -60.0f, { 0 }, "inf" },         // the peak rests at the floor: bottom segment
        { -58.0f, -58.0f, { 0, 1 }, "inf" },
        { -30.0f, -30.0f, range (0, 36), "-30" }, // the mark (36) is already lit by the level
        { -0.5f, -0.5f, range (0, 74), "0" },     // above the last mark: no mark, every segment
        { 0.0f, 0.0f, range (0, 74), "0" },
        { 2.0f, 2.0f, range (0, 74), "Clip" },
        { -60.0f, -30.0f, { 36 }, "-30" },        // a held peak over silence: its mark alone
        { -12.9f, -12.9f, range (0, 58), "-12" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "value " << c.value << ", peak " << c.peak);

        OutputColumn column;
        auto& level = column.meter.leftLevelMeter;
        level.value = c.value;
        level.peak = c.peak;
        column.meter.refresh();

        const auto image = snapshotOf (column.meter);

        EXPECT_EQ (litSegments (level), c.lit);
        EXPECT_GE (level.peak, -58.0f);
        EXPECT_LE (level.peak, 1.0f);
        EXPECT_EQ (Gui::peakLabelFor (level.peak, juce::Colours::grey).text, juce::String (c.text));

        // What the segments painted in the same pass.
        for (int i = 0; i < 75; ++i)
        {
            const auto expected = c.lit.count (i) > 0 ? level.segments[(size_t) i]->colour : controlColour;
            EXPECT_TRUE (near (column.centreOf (image, level, i), expected)) << "segment " << i;
        }
    }
}

TEST (SegmentMeter, gainReductionLightsSegmentsFromTheTopAndMarksTheHeldPeak)
{
    const SegmentCase cases[] = {
        { 0.0f, 0.0f, {}, "0" },                 // a new meter: nothing lit
        { -0.5f, -0.5f, {}, "0" },               // less than the top segment's step
        { -1.0f, -1.0f, { 73, 74 }, "-1" },      // 74 by the level, 73 as the mark
        { -30.0f, -30.0f, range (37, 74), "-30" },
        { -60.0f, -60.0f, range (0, 74), "inf" }, // all but 0 by the level, 0 as the mark
        { 0.0f, -30.0f, { 37 }, "-30" },         // a held reduction alone
        { 0.0f, 3.0f, {}, "0" },                 // a peak above 0 is limited to 0
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "value " << c.value << ", peak " << c.peak);

        OutputColumn column;
        auto& reduction = column.meter.gainReductionMeter;
        reduction.value = c.value;
        reduction.peak = c.peak;
        column.meter.refresh();

        const auto image = snapshotOf (column.meter);

        EXPECT_EQ (litSegments (reduction), c.lit);
        EXPECT_LE (reduction.peak, 0.0f);
        EXPECT_EQ (Gui::peakLabelFor (reduction.peak, juce::Colours::grey).text, juce::String (c.text));

        for (int i = 0; i < 75; ++i)
        {
            const auto expected = c.lit.count (i) > 0 ? reductionSegmentColour : reductionUnlitColour;
            EXPECT_TRUE (near (column.centreOf (image, reduction, i), expected)) << "segment " << i;
        }
    }
}

TEST (SegmentMeter, peakLabels)
{
    const auto grey = juce::Colours::grey;
    const auto clipRed = juce::Colour (0xffff5555);

    struct LabelCase
    {
        float peak;
        const char* text;
        float height;
        juce::Colour colour;
    };

    const LabelCase cases[] = {
        { -80.0f, "inf", 9.0f, grey },  { -58.0f, "inf", 9.0f, grey },   { -57.9f, "-57", 9.0f, grey },
        { -12.9f, "-12", 9.0f, grey },  { -0.4f, "0", 9.0f, grey },      { 0.0f, "0", 9.0f, grey },
        { 0.01f, "Clip", 8.0f, clipRed }, { 1.0f, "Clip", 8.0f, clipRed },
    };

    for (const auto& c : cases)
    {
        const auto label = Gui::peakLabelFor (c.peak, grey);
        EXPECT_EQ (label.text, juce::String (c.text)) << c.peak;
        EXPECT_EQ (label.fontHeight, c.height) << c.peak;
        EXPECT_EQ (label.colour, c.colour) << c.peak;
    }
}

namespace
{
struct HoldStep
{
    int tick;      // timer ticks since the peak was raised
    int holdCount;
    int falls;     // how often the peak has fallen by then
};

// Held for 29 ticks, falling from the 30th to the 119th, a pause from the 120th, falling again
// from the 150th.
const HoldStep holdTimeline[] = {
    { 29, 29, 0 }, { 30, 30, 1 }, { 119, 119, 90 }, { 120, 0, 90 }, { 150, 30, 91 },
};

/** Raises the peak to raisedDb with one tick, then ticks with restingDb (far enough from the
    peak that the falling peak never meets it) and checks the timeline. */
template <typename Column, typename Fall>
void checkHoldTimeline (Column& column, float raisedDb, float restingDb, Fall fall)
{
    column.value = raisedDb;
    column.timerCallback();
    ASSERT_EQ (column.peak, raisedDb);
    ASSERT_EQ (column.holdCount, 0);

    column.value = restingDb;
    int tick = 0;

    for (const auto& step : holdTimeline)
    {
        while (tick < step.tick)
        {
            column.timerCallback();
            ++tick;
        }

        auto expected = raisedDb;

        for (int i = 0; i < step.falls; ++i)
            expected = fall (expected);

        EXPECT_EQ (column.holdCount, step.holdCount) << "tick " << step.tick;
        EXPECT_EQ (column.peak, expected) << "tick " << step.tick;
    }
}

/** Once the falling peak has passed the value, the next tick takes the value as the new peak. */
template <typename Column, typename Passed>
void checkPeakTakesTheValueAgain (Column& column, float raisedDb, float valueDb, Passed passed)
{
    column.value = raisedDb;
    column.timerCallback();
    column.value = valueDb;

    int ticks = 0;

    while (! passed (column.peak) && ticks < 119)
    {
        column.timerCallback();
        ++ticks;
    }

    ASSERT_TRUE (passed (column.peak));
    column.timerCallback();
    EXPECT_EQ (column.peak, valueDb);
    EXPECT_EQ (column.holdCount, 0);
}
} // namespace

TEST (SegmentMeter, levelPeakHoldsThenFallsByPointEightDecibels)
{
    Gui::MagnitudeMeter level;
    checkHoldTimeline (level, 0.0f, -100.0f, [] (float peak) { return (float) ((double) peak - 0.8); });

    Gui::MagnitudeMeter again;
    checkPeakTakesTheValueAgain (again, 0.0f, -10.0f, [] (float peak) { return peak < -10.0f; });
}

TEST (SegmentMeter, gainReductionPeakHoldsThenShrinksByFivePercent)
{
    Gui::GainReductionMeter reduction;
    checkHoldTimeline (reduction, -40.0f, 0.0f, [] (float peak) { return peak * 0.95f; });

    Gui::GainReductionMeter again;
    checkPeakTakesTheValueAgain (again, -40.0f, -5.0f, [] (float peak) { return peak > -5.0f; });
}

TEST (SegmentMeter, columnLayout)
{
    struct LayoutCase
    {
        bool levelOnly;
        int width, height;
        juce::Rectangle<int> left, reduction, right;
        int segmentHeight;
    };

    const LayoutCase cases[] = {
        // The advanced face's output and input columns.
        { false, 54, 319, { 18, 17, 12, 301 }, { 31, 17, 9, 301 }, { 41, 17, 12, 301 }, 4 },
        { true, 54, 319, { 2, 17, 14, 301 }, {}, { 21, 17, 14, 301 }, 4 },
        // 300 px high: header 16.67, columns 283 px high, 3 px segments, 58 px above them.
        { false, 54, 300, { 18, 16, 12, 283 }, { 31, 16, 9, 283 }, { 41, 16, 12, 283 }, 3 },
        // The input column while the editor shows its small face.
        { true, 25, 175, { 2, 9, 6, 165 }, {}, { 13, 9, 6, 165 }, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.width << " x " << c.height << (c.levelOnly ? " level only" : ""));

        Gui::Meter meter;
        meter.levelOnly = c.levelOnly;
        meter.setSize (c.width, c.height);

        EXPECT_EQ (meter.leftLevelMeter.getBounds(), c.left);
        EXPECT_EQ (meter.gainReductionMeter.getBounds(), c.reduction);
        EXPECT_EQ (meter.rightLevelMeter.getBounds(), c.right);

        const auto& level = meter.leftLevelMeter;
        ASSERT_EQ (level.segments.size(), 75u);

        for (int i = 0; i < 75; ++i)
        {
            const auto& segment = *level.segments[(size_t) i];
            EXPECT_EQ (segment.getParentComponent(), &level);
            EXPECT_TRUE (segment.isVisible());
            EXPECT_EQ (segment.getBounds(),
                       juce::Rectangle<int> (0, c.left.getHeight() - (i + 1) * c.segmentHeight, c.left.getWidth(), c.segmentHeight))
                << "segment " << i;
        }

        // The level segments run from the low to the high colour; the reduction ones are alike.
        EXPECT_EQ (level.segments.front()->colour, levelLowColour);
        EXPECT_EQ (level.segments[74]->colour, levelLowColour.interpolatedWith (levelHighColour, (float) (74.0 / 75.0)));

        for (const auto& segment : meter.gainReductionMeter.segments)
            EXPECT_EQ (segment->colour, reductionSegmentColour);
    }
}

TEST (SegmentMeter, resizingRebuildsTheSegmentsUnlit)
{
    OutputColumn column;
    auto& level = column.meter.leftLevelMeter;
    level.value = 0.0f;
    column.meter.refresh();
    ASSERT_EQ (litSegments (level).size(), 75u);

    column.meter.setSize (54, 200);

    EXPECT_EQ (level.segments.size(), 75u);
    EXPECT_TRUE (litSegments (level).empty());
    EXPECT_EQ (level.getNumChildComponents(), 75);
}

TEST (SegmentMeter, sizesWithNoRoomAndPaintsBeforeLayout)
{
    // A column painted before it was ever laid out has no segments and lights nothing.
    {
        Gui::MagnitudeMeter level;
        Gui::GainReductionMeter reduction;
        level.value = 0.0f;
        reduction.value = -60.0f;

        juce::Image image (juce::Image::ARGB, 4, 4, true);
        juce::Graphics g (image);
        level.paint (g);
        reduction.paint (g);

        EXPECT_TRUE (level.segments.empty());
        EXPECT_TRUE (reduction.segments.empty());
    }

    const juce::Point<int> sizes[] = { { 0, 0 }, { 1, 1 }, { 0, 319 }, { 54, 0 }, { 3, 40 }, { 54, 10 } };

    for (const auto levelOnly : { false, true })
    {
        for (const auto size : sizes)
        {
            SCOPED_TRACE (testing::Message() << size.x << " x " << size.y);

            Gui::Meter meter;
            meter.levelOnly = levelOnly;
            meter.leftLevelMeter.value = 0.0f;
            meter.gainReductionMeter.value = -60.0f;
            meter.setSize (54, 319);
            meter.setSize (size.x, size.y);

            juce::Image image (juce::Image::ARGB, juce::jmax (1, size.x), juce::jmax (1, size.y), true);
            juce::Graphics g (image);
            meter.paintEntireComponent (g, true);

            // Every segment exists and lies within its column, however little room there is.
            const auto& level = meter.leftLevelMeter;
            ASSERT_EQ (level.segments.size(), 75u);

            for (const auto& segment : level.segments)
            {
                EXPECT_GE (segment->getY(), 0);
                EXPECT_LE (segment->getBottom(), level.getHeight());
            }
        }
    }

    // No segments at all to share the height between.
    Gui::MagnitudeMeter none;
    none.segmentCount = 0.0f;
    none.setSize (10, 100);
    none.value = 0.0f;
    juce::Image image (juce::Image::ARGB, 10, 100, true);
    juce::Graphics g (image);
    none.paintEntireComponent (g, true);
    EXPECT_TRUE (none.segments.empty());
}
