/*
 * Writes plain values into float parameters and on/off states into switch parameters, notifying
 * the host only when the value the parameter would hold differs from its current one.
 * PlainValueWrites makes the same comparison as writePlainValue, but keeps each parameter's last
 * value and its normalised and snapped forms in eight slots, refilled in turn.
 */
#include "engine/ParameterWrites.h"

#include <cmath>
#include <limits>

namespace
{
// Relative tolerance of one float epsilon of the larger magnitude. The second test counts two
// zeros, or two values closer than the smallest normal float, as equal.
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

void PlainValueWrites::write (juce::AudioParameterFloat& parameter, float newValue)
{
    Known* entry = nullptr;

    for (auto& k : known)
        if (k.parameter == &parameter)
            entry = &k;

    // The conversions depend on the value and the parameter's fixed range alone.
    if (entry == nullptr || ! (entry->value == newValue))
    {
        if (entry == nullptr)
        {
            // No slot holds this parameter, so the slots are overwritten in turn. With nine
            // parameters alternating, each write finds its slot taken and converts again.
            entry = &known[nextToReplace];
            nextToReplace = (nextToReplace + 1) % known.size();
        }

        const auto normalised = parameter.convertTo0to1 (newValue);
        *entry = { &parameter, newValue, normalised, parameter.convertFrom0to1 (normalised) };
    }

    if (! nearlyEqual (parameter.get(), entry->held))
        parameter.setValueNotifyingHost (entry->normalised);
}

void writeSwitch (juce::AudioParameterBool& parameter, bool on)
{
    // Stays silent when the switch already holds the requested state.
    if (parameter.get() != on)
        parameter.setValueNotifyingHost (on ? 1.0f : 0.0f);
}
