#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Gui
{
/** The level arc around the threshold knob: a thin track over 288 degrees and a coloured band
    along it whose length shows a level from -60 to 0 dB. The owner writes value and repaints. */
class CircularGainMeter : public juce::Component
{
public:
    CircularGainMeter();
    ~CircularGainMeter() override;

    void paint (juce::Graphics& g) override;

    juce::Colour startColour;
    juce::Colour endColour;
    float value = 0.0f;
};
} // namespace Gui
