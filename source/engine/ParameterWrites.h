#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

/** Writes a plain value into a float parameter, announcing it to the host only when the value
    really changes. Values that the parameter's step cannot hold exactly (a 25 ms attack on a
    0.001 ms grid) compare with a relative single-precision tolerance, so that writing the same
    value every block stays silent. */
void writePlainValue (juce::AudioParameterFloat& parameter, float newValue);

/** Sets a switch and announces it to the host, only when it is not already in that state. */
void writeSwitch (juce::AudioParameterBool& parameter, bool on);

/** writePlainValue for a caller that writes the same few values again and again (the simple
    interface's per-block update): for each parameter, what the last value written to it
    converts to is kept, so that writing that value again costs no conversion. The same
    decisions and the same writes as writePlainValue. Not shared between threads. */
class PlainValueWrites
{
public:
    void write (juce::AudioParameterFloat& parameter, float newValue);

private:
    struct Known
    {
        const juce::AudioParameterFloat* parameter = nullptr;
        float value = 0.0f;
        float normalised = 0.0f; // the value as a normalised parameter value
        float held = 0.0f;       // and as the parameter would hold it, snapped to its step
    };

    std::array<Known, 8> known {};
    size_t nextToReplace = 0;
};
