#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The looks only draw: they never change the slider they paint. Whatever a knob needs besides
// its drawing (its drag sensitivity, its text box) its owner sets once, where it sets it up.

/** The threshold knob of both panels: a dark disc with a gold pointer and its name, or its value
    while it is dragged. */
class ThresholdSliderLAF : public juce::LookAndFeel_V4
{
public:
    ThresholdSliderLAF();
    ~ThresholdSliderLAF() override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider&) override;

    /** Makes the font, with the looks' typeface and its bold style, the knob text's font. */
    void setFont (juce::Font newFont);

    /** The knob text's font: 22 px in the looks' bold typeface. Assign through setFont, which
        gives it that typeface. */
    juce::Font font;
    juce::String suffix { " dB" };
};

/** The advanced panel's rotary knobs: the threshold knob's drawing with its own font and suffix.
    The owner sets each knob's drag sensitivity (1000 px for the full range) at set-up. */
class GeneralSliderLAF : public juce::LookAndFeel_V4
{
public:
    GeneralSliderLAF();
    ~GeneralSliderLAF() override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider&) override;

    /** Makes the font, with the looks' typeface and its bold style, the knob text's font. */
    void setFont (juce::Font newFont);

    juce::Font font;
    juce::String suffix { " dB" };
};

/** The flat sliders: a dark rounded track with a filled part, gold while the mouse is down. */
class LinearSliderLAF : public juce::LookAndFeel_V4
{
public:
    LinearSliderLAF();
    ~LinearSliderLAF() override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
};

/** The text in the middle of a knob: while the enabled knob is being dragged its value with one
    decimal and the suffix (-15.0 dB), otherwise the knob's name. */
juce::String knobText (const juce::Slider& knob, const juce::String& suffix);
