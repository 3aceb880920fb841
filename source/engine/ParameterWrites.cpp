#include "engine/ParameterWrites.h"

#include <cmath>
#include <limits>

namespace
{
bool nearlyEqual (float a, float b) noexcept
{
    const auto difference = std::abs (a - b);
    return difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b))
        || difference < std::numeric_limits<float>::min();
}
} // namespace

void writePlainValue (juce::AudioParameterFloat& parameter, float newValue)
{
    const auto normalised = parameter.convertTo0to1 (newValue);

    // What the parameter would hold after the write, snapped to its step.
    if (! nearlyEqual (parameter.get(), parameter.convertFrom0to1 (normalised)))
        parameter.setValueNotifyingHost (normalised);
}

void writeSwitch (juce::AudioParameterBool& parameter, bool on)
{
    if (parameter.get() != on)
        parameter.setValueNotifyingHost (on ? 1.0f : 0.0f);
}
