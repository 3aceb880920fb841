#pragma once

#include "gui/CircularGainMeter.h"
#include "gui/lookandfeel/SliderLooks.h"

namespace Gui
{
/** The threshold knob: a rotary slider in front of the arc level meter. The outer slider is only
    a container; owners attach and name the inner `slider`. */
class ThresholdSlider : public juce::Slider
{
public:
    ThresholdSlider();
    ~ThresholdSlider() override;

    /** Names the knob (the look draws the inner slider's name). */
    void setName (const juce::String& newName) override;

    /** The knob text's font. */
    void setFont (juce::Font newFont);

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Slider slider;
    CircularGainMeter meter;
    ThresholdSliderLAF lookAndFeel;
};
} // namespace Gui
