#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Writes a plain value into a float parameter, announcing it to the host only when the value
    really changes. Values that the parameter's step cannot hold exactly (a 25 ms attack on a
    0.001 ms grid) compare with a relative single-precision tolerance, so that writing the same
    value every block stays silent. */
void writePlainValue (juce::AudioParameterFloat& parameter, float newValue);

/** Sets a switch and announces it to the host, only when it is not already in that state. */
void writeSwitch (juce::AudioParameterBool& parameter, bool on);
