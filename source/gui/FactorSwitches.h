#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Gui
{
/** Keeps a panel's "4x" and "8x" switches exclusive on the user's clicks only.

    The framework's radio group would also switch one of them off when the host or a restored
    state turns both on, and so write a parameter by itself. This listener is added to both
    switches after their attachments, so it hears a change before the attachment passes it on: a
    switch whose state differs from its parameter was clicked by the user, one that matches it
    follows its parameter and is left alone. Clicking the factor in force leaves it on. */
class FactorSwitches final : public juce::Button::Listener
{
public:
    FactorSwitches (juce::Button& fourTimesButton,
                    juce::Button& eightTimesButton,
                    const juce::AudioParameterBool& fourTimesParameter,
                    const juce::AudioParameterBool& eightTimesParameter);
    ~FactorSwitches() override;

    void buttonClicked (juce::Button* button) override;

private:
    juce::Button& fourTimes;
    juce::Button& eightTimes;
    const juce::AudioParameterBool& fourTimesParam;
    const juce::AudioParameterBool& eightTimesParam;

    JUCE_DECLARE_NON_COPYABLE (FactorSwitches)
};
} // namespace Gui
