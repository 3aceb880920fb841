#pragma once

#include "gui/KeptImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Gui
{
/** The level arc around the threshold knob: a thin track over 288 degrees and a coloured band
    along it whose length shows a level from -60 to 0 dB. The owner writes value and calls
    refresh, which repaints only the part of the arc between the level shown and the new one.
    The track and the whole band are drawn once and kept; a paint shows the band up to the
    level through a wedge. */
class CircularGainMeter : public juce::Component
{
public:
    CircularGainMeter();
    ~CircularGainMeter() override;

    /** Repaints the stretch of the band between the level last shown and value. */
    void refresh();

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Colour startColour;
    juce::Colour endColour;
    float value = 0.0f;

private:
    /** The part of the component the band covers between two levels (dB, limited to -60 .. 0),
        with a pixel to spare for its smoothed edges. */
    juce::Rectangle<int> bandArea (float fromDb, float toDb) const;

    KeptImage track, band;
    juce::Colour bandColours[2];
    float shownValue = 0.0f;
};
} // namespace Gui
