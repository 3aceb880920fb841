// The bar and arc meters and the compound sliders, painted off screen: shapes sampled by pixel.

#include "EditorHelpers.h"

#include "gui/LinearSlider.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr juce::uint32 barColour = 0xff9d4646;  // indianred darker by 0.3
constexpr juce::uint32 peakColour = 0xff713333; // indianred darker by 0.8

bool isBand (juce::Colour c)
{
    return c.getAlpha() == 255 && c.getGreen() > c.getRed() && c.getRed() > c.getBlue();
}

/** The point of the arc meter's band at the given angle (0 at twelve o'clock, clockwise). */
juce::Point<int> onBand (float centre, float radius, float angle)
{
    return { juce::roundToInt (centre + radius * std::sin (angle)), juce::roundToInt (centre - radius * std::cos (angle)) };
}
} // namespace

TEST (GainReductionBar, HangsFromTheTopWithItsPeakMarker)
{
    const struct
    {
        float valueDb;
        int barBottom;     // exclusive, in a 150 px bar
        int markerTop;     // where the 3 px marker starts; beyond 150: clipped away
    } cases[] = {
        { 0.0f, 0, 0 },
        { -10.0f, 50, 50 },
        { -15.0f, 75, 75 },
        { -45.0f, 150, 225 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.valueDb);
        Gui::LinearGainReductionMeter meter;
        meter.setSize (20, 150);
        meter.value = c.valueDb;

        const auto image = snapshotOf (meter);
        EXPECT_EQ (meter.peak, c.valueDb);

        if (c.barBottom > 0)
        {
            EXPECT_EQ (argbAt (image, 10, 1), barColour);
            EXPECT_EQ (argbAt (image, 10, c.barBottom - 1), barColour);
        }

        if (c.markerTop < 150)
        {
            for (int y = c.markerTop; y < c.markerTop + 3; ++y)
                EXPECT_EQ (argbAt (image, 10, y), peakColour) << y;

            EXPECT_EQ (image.getPixelAt (10, c.markerTop + 4).getAlpha(), 0);
        }
        else
        {
            EXPECT_EQ (argbAt (image, 10, 149), barColour);
        }
    }
}

TEST (GainReductionBar, HoldsItsPeakForAWhileThenLetsItGo)
{
    Gui::LinearGainReductionMeter meter;
    meter.setSize (7, 150);

    meter.value = -10.0f;
    snapshotOf (meter);
    meter.value = 0.0f;

    for (int paint = 1; paint <= 119; ++paint)
    {
        snapshotOf (meter);
        ASSERT_EQ (meter.peak, -10.0f) << paint;
    }

    // From the 120th paint on it shrinks by 5 % per paint...
    snapshotOf (meter);
    EXPECT_FLOAT_EQ (meter.peak, -9.5f);
    snapshotOf (meter);
    EXPECT_FLOAT_EQ (meter.peak, -9.025f);

    // ... and at the 350th it is gone.
    for (int paint = 122; paint < 350; ++paint)
        snapshotOf (meter);

    EXPECT_LT (meter.peak, 0.0f);
    snapshotOf (meter);
    EXPECT_EQ (meter.peak, 0.0f);
    EXPECT_EQ (meter.holdCount, 0);

    // A constant reduction keeps the peak: on the 120th paint after the one that took it, it
    // shrinks, and the next paint takes the value again.
    meter.value = -6.0f;

    for (int paint = 0; paint <= 120; ++paint)
        snapshotOf (meter);

    EXPECT_FLOAT_EQ (meter.peak, -5.7f);
    snapshotOf (meter);
    EXPECT_EQ (meter.peak, -6.0f);
    EXPECT_EQ (meter.holdCount, 0);
}

TEST (ArcMeter, ShowsTheLevelAlongTwoHundredAndEightyEightDegrees)
{
    // 180 x 180: side 160, band of radius 80 and 8 px around (90, 90).
    const float pi = juce::MathConstants<float>::pi;

    const struct
    {
        float valueDb;
        float litUpTo; // the band's end angle
    } cases[] = {
        { -60.0f, -0.8f * pi },
        { -30.0f, 0.0f },
        { 0.0f, 0.8f * pi },
        { 12.0f, 0.8f * pi }, // clamped
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.valueDb);
        Gui::CircularGainMeter meter;
        meter.setSize (180, 180);
        meter.value = c.valueDb;

        const auto image = snapshotOf (meter);
        EXPECT_LE (meter.value, 0.0f);
        EXPECT_GE (meter.value, -60.0f);

        for (const auto angle : { -0.7f * pi, -0.5f * pi, -0.2f * pi, 0.2f * pi, 0.5f * pi, 0.7f * pi })
        {
            const auto p = onBand (90.0f, 80.0f, angle);
            EXPECT_EQ (isBand (image.getPixelAt (p.x, p.y)), angle < c.litUpTo) << angle;
        }

        // Inside and outside the band nothing is drawn (the track is a hairline further out).
        EXPECT_EQ (image.getPixelAt (90, 90).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (90, 179).getAlpha(), 0);
    }
}

TEST (ArcMeter, KeepsTheSmallerSideAtTheTopLeftAndVanishesWhenTooSmall)
{
    Gui::CircularGainMeter meter;
    meter.value = 0.0f;

    // 200 x 100: side 80, both arcs around (50, 50).
    meter.setSize (200, 100);
    auto image = snapshotOf (meter);
    const auto left = onBand (50.0f, 40.0f, -0.5f * juce::MathConstants<float>::pi);
    EXPECT_TRUE (isBand (image.getPixelAt (left.x, left.y)));
    EXPECT_EQ (image.getPixelAt (150, 50).getAlpha(), 0);

    meter.setSize (20, 60);
    image = snapshotOf (meter);

    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
}

TEST (ThresholdSliderControl, PutsTheKnobInsideTheArcAndPassesItsName)
{
    const struct
    {
        int width, height;
        juce::Rectangle<int> knob;
    } cases[] = {
        { 100, 100, { 12, 12, 76, 76 } },
        { 180, 180, { 12, 12, 156, 156 } },
        { 20, 30, { 12, 12, 0, 6 } },
    };

    for (const auto& c : cases)
    {
        Gui::ThresholdSlider control;
        control.setSize (c.width, c.height);
        EXPECT_EQ (control.slider.getBounds(), c.knob);
        EXPECT_EQ (control.meter.getBounds(), control.getLocalBounds());
    }

    Gui::ThresholdSlider control;
    control.setName ("Threshold");
    EXPECT_EQ (control.slider.getName(), "Threshold");
    EXPECT_EQ (control.getName(), "");

    // The knob lies in front of the meter, and is a rotary knob without a text box.
    EXPECT_LT (control.getIndexOfChildComponent (&control.meter), control.getIndexOfChildComponent (&control.slider));
    EXPECT_EQ (control.slider.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (control.slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (&control.slider.getLookAndFeel(), &control.lookAndFeel);

    // The knob's text font: the height asked for, bold.
    control.setFont (juce::Font (21.0f));
    EXPECT_EQ (control.lookAndFeel.font.getHeight(), 21.0f);
    EXPECT_TRUE (control.lookAndFeel.font.isBold());
}

TEST (LinearSliderControl, GivesTheLabelTheUpperThreeFifths)
{
    const struct
    {
        int height, labelHeight;
    } cases[] = { { 40, 24 }, { 25, 15 }, { 10, 6 }, { 1, 0 }, { 0, 0 } };

    for (const auto& c : cases)
    {
        LinearSlider control;
        control.setSize (100, c.height);
        EXPECT_EQ (control.label.getBounds(), juce::Rectangle<int> (0, 0, 100, c.labelHeight)) << c.height;
        EXPECT_EQ (control.slider.getBounds(), juce::Rectangle<int> (0, c.labelHeight, 100, c.height - c.labelHeight)) << c.height;
    }

    LinearSlider control;
    control.setSize (100, 40);
    control.setName ("Knee");
    EXPECT_EQ (control.getName(), "");
    snapshotOf (control);
    EXPECT_EQ (control.label.getText(), "Knee");

    EXPECT_EQ (control.suffix, " dB");
    EXPECT_EQ (control.slider.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (control.label.findColour (juce::Label::textColourId), juce::Colour (0xff8b8b8b));
    EXPECT_EQ (control.label.getFont().getHeight(), 12.0f);
    EXPECT_TRUE (control.label.getFont().isBold());
}
