#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace Gui
{
/** One editor's five meter levels in dB: the overall input level (the threshold knob's arc) and
    the input and output levels of each channel (the meter columns).

    The editor's 5 ms tick updates them once per tick with the levels it read. A meter rises at
    once to a higher level and falls along a ramp of floor (0.3 x sample rate) steps, 256 of
    which each tick takes; while bypassed it falls toward -60 dB, twice as fast. Until the
    first prepare there is no ramp, and every level is taken at once. They start at the floor,
    -60 dB: an editor opened on silence shows nothing lit.

    Each editor owns its own, so that two open editors never advance each other's meters.
    Message thread only. */
class MeterSmoothers
{
public:
    MeterSmoothers();

    /** The ramp for a sample rate (a prepareToPlay of the processor); each level jumps to its
        target. */
    void prepare (double sampleRate);

    void updateOverallInputLevel (float levelDb, bool bypassed);
    void updateInputLevel (float levelDb, int channel, bool bypassed);
    void updateOutputLevel (float levelDb, int channel, bool bypassed);

    juce::LinearSmoothedValue<float> outputLevelLeft, outputLevelRight, inputLevelLeft,
        inputLevelRight, overallInputLevel;
};
} // namespace Gui
