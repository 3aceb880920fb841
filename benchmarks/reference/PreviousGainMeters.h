#pragma once

// The level arc and the reduction bar as they drew before (the arc's track drawn on every
// repaint): part of the face benchmark's reference (PreviousFaces.h), kept as the plug-in had
// them and compiled only into the benchmark.

#include <juce_gui_basics/juce_gui_basics.h>

namespace Previous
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

/** The simple panel's gain-reduction bar: it hangs from the top edge over 0 to 30 dB of
    reduction, with a short marker at the held peak. The peak hold advances once per paint. */
class LinearGainReductionMeter : public juce::Component
{
public:
    LinearGainReductionMeter();
    ~LinearGainReductionMeter() override;

    void paint (juce::Graphics& g) override;

    float value = 0.0f;
    float peak = 0.0f;
    int holdCount = 0;
};
} // namespace Previous
