#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace Gui
{
// A control shows its parameter's value before its panel listens to it. Where an attachment
// hands its control the value at once, this changes nothing; where the framework delivers it
// later (a VST3 host on Linux builds the editor off the message thread), the control already
// holds it, so the delivery is no change of state and reaches no handler of the panel.
inline void showValue (juce::RangedAudioParameter& parameter, juce::Button& button)
{
    button.setToggleState (parameter.getValue() >= 0.5f, juce::dontSendNotification);
}

inline void showValue (juce::RangedAudioParameter& parameter, juce::Slider& slider)
{
    slider.setValue (parameter.convertFrom0to1 (parameter.getValue()), juce::dontSendNotification);
}

inline void showValue (juce::RangedAudioParameter& parameter, juce::ComboBox& comboBox)
{
    const auto index = juce::roundToInt (parameter.getValue() * (float) (comboBox.getNumItems() - 1));
    comboBox.setSelectedItemIndex (index, juce::dontSendNotification);
}

/** Attaches the control to the parameter of the tree and shows the parameter's value in it at
    once (see showValue). */
template <typename Attachment, typename Control>
std::unique_ptr<Attachment> attach (juce::AudioProcessorValueTreeState& tree, const char* parameterId, Control& control)
{
    auto attachment = std::make_unique<Attachment> (tree, parameterId, control);

    if (auto* parameter = tree.getParameter (parameterId))
        showValue (*parameter, control);

    return attachment;
}
} // namespace Gui
