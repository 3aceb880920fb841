#pragma once

// Helpers shared by the saved-state tests and the fuzz corpus writer: parameter values by id,
// instances set away from their defaults, and the binary XML wrapper around a text.

#include "ExpectedParameters.h"
#include "engine/PluginProcessor.h"

#include <cmath>
#include <map>
#include <string>

namespace statehelpers
{
inline juce::RangedAudioParameter& parameterOf (OrvCompressorAudioProcessor& processor, const juce::String& id)
{
    auto* found = processor.mainParameters.getParameter (id);

    if (found == nullptr)
        found = processor.smallUIParameters.getParameter (id);

    jassert (found != nullptr);
    return *found;
}

inline float plainValueOf (OrvCompressorAudioProcessor& processor, const juce::String& id)
{
    auto& p = parameterOf (processor, id);
    return p.convertFrom0to1 (p.getValue());
}

inline void setPlainValue (OrvCompressorAudioProcessor& processor, const juce::String& id, float plainValue)
{
    auto& p = parameterOf (processor, id);
    p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
}

/** The plain values of all 50 parameters, by id. */
inline std::map<std::string, float> valuesOf (OrvCompressorAudioProcessor& processor)
{
    std::map<std::string, float> values;

    for (const auto& expected : reference::parameters)
        values[expected.id] = plainValueOf (processor, expected.id);

    return values;
}

/** A value of the parameter's range other than its default, on its step grid: `variant` picks
    one of several (0, 1, 2, ... give different values where the range allows it). */
inline float nonDefaultValue (const reference::Expected& p, int variant)
{
    using reference::Kind;

    if (p.kind == Kind::toggle)
        return p.defaultValue >= 0.5f ? 0.0f : 1.0f;

    if (p.kind == Kind::choice)
    {
        const auto items = (int) p.end + 1;
        return (float) (((int) p.defaultValue + 1 + variant) % items);
    }

    const float proportions[] = { 0.37f, 0.81f, 0.13f, 0.59f };
    const auto proportion = proportions[variant % 4];
    const auto steps = std::round ((p.end - p.start) * proportion / p.step);
    auto value = p.start + steps * p.step;

    if (std::abs (value - p.defaultValue) < p.step)
        value = p.start + std::round ((p.end - p.start) * 0.5f / p.step) * p.step + p.step;

    return value;
}

/** Sets every parameter to nonDefaultValue (variant). */
inline void setAllAwayFromDefaults (OrvCompressorAudioProcessor& processor, int variant)
{
    for (const auto& expected : reference::parameters)
        setPlainValue (processor, expected.id, nonDefaultValue (expected, variant));
}

inline juce::MemoryBlock stateOf (OrvCompressorAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

/** The framework's binary XML around a text: magic, length, text, zero byte. */
inline juce::MemoryBlock wrapText (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

/** The same around raw bytes, which need not be UTF-8. */
inline juce::MemoryBlock wrapBytes (const std::string& bytes)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) bytes.size());
    out.write (bytes.data(), bytes.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

/** The XML text of a state's bytes (offset 8, L bytes). */
inline juce::String textOf (const juce::MemoryBlock& state)
{
    const auto length = (int) juce::ByteOrder::littleEndianInt (static_cast<const char*> (state.getData()) + 4);
    return juce::String::fromUTF8 (static_cast<const char*> (state.getData()) + 8, length);
}
} // namespace statehelpers
