#include "gui/FactorSwitches.h"

namespace Gui
{
FactorSwitches::FactorSwitches (juce::Button& fourTimesButton,
                                juce::Button& eightTimesButton,
                                const juce::AudioParameterBool& fourTimesParameter,
                                const juce::AudioParameterBool& eightTimesParameter)
    : fourTimes (fourTimesButton),
      eightTimes (eightTimesButton),
      fourTimesParam (fourTimesParameter),
      eightTimesParam (eightTimesParameter)
{
    fourTimes.addListener (this);
    eightTimes.addListener (this);
}

FactorSwitches::~FactorSwitches()
{
    fourTimes.removeListener (this);
    eightTimes.removeListener (this);
}

void FactorSwitches::buttonClicked (juce::Button* button)
{
    const bool isFourTimes = button == &fourTimes;
    const auto& parameter = isFourTimes ? fourTimesParam : eightTimesParam;
    auto& partner = isFourTimes ? eightTimes : fourTimes;
    const bool on = button->getToggleState();

    if (on == parameter.get())
        return; // following its parameter

    if (on)
    {
        // The other factor goes off (its attachment tells the host, the panel hears the click).
        if (partner.getToggleState())
            partner.setToggleState (false, juce::sendNotificationSync);
    }
    else if (! partner.getToggleState())
    {
        // Clicking the factor in force leaves it on; the attachment then has nothing to write.
        button->setToggleState (true, juce::dontSendNotification);
    }
}
} // namespace Gui
