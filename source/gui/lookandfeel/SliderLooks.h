#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The looks only draw: they never change the slider they paint. Whatever a knob needs besides
// its drawing (its drag sensitivity, its text box) its owner sets once, where it sets it up.

/** The rotary knobs: a dark disc with a gold pointer and the knob's name, or its value while it
    is dragged, in the font and with the suffix kept here. */
class KnobLAF : public juce::LookAndFeel_V4
{
public:
    /** The knob text's font starts at this height in the looks' bold typeface. */
    explicit KnobLAF (float defaultFontHeight);
    ~KnobLAF() override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider&) override;

    /** Makes the font, with the looks' typeface and its bold style, the knob text's font. */
    void setFont (juce::Font newFont);

    /** The knob text's font, in the looks' bold typeface. Assign through setFont, which gives it
        that typeface. */
    juce::Font font;
    juce::String suffix { " dB" };
};

/** The threshold knob of both panels: the knob's drawing with a 22 px font. */
class ThresholdSliderLAF : public KnobLAF
{
public:
    ThresholdSliderLAF();
    ~ThresholdSliderLAF() override;
};

/** The advanced panel's rotary knobs: the knob's drawing with a 13 px font. The owner sets each
    knob's drag sensitivity (1000 px for the full range) at set-up. */
class GeneralSliderLAF : public KnobLAF
{
public:
    GeneralSliderLAF();
    ~GeneralSliderLAF() override;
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
