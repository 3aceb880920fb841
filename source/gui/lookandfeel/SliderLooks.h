#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The threshold knob of both panels: a dark disc with a gold pointer and its name, or its value
    while it is dragged. */
class ThresholdSliderLAF : public juce::LookAndFeel_V4
{
public:
    ThresholdSliderLAF();
    ~ThresholdSliderLAF() override;

    juce::Font font;
    juce::String suffix { " dB" };
};

/** The advanced panel's rotary knobs: the threshold knob's drawing with its own font and suffix. */
class GeneralSliderLAF : public juce::LookAndFeel_V4
{
public:
    GeneralSliderLAF();
    ~GeneralSliderLAF() override;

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
};
