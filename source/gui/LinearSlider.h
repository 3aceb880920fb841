#pragma once

#include "gui/lookandfeel/SliderLooks.h"

/** A horizontal slider with a label above it that shows its name, or its value and unit while
    the user drags it. The outer slider is only a container; owners attach and name `slider`. */
class LinearSlider : public juce::Slider
{
public:
    LinearSlider();
    ~LinearSlider() override;

    void setName (const juce::String& newName) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Slider slider;
    LinearSliderLAF lookAndFeel;
    juce::Label label;
    juce::Font font;
    juce::String suffix;
};
