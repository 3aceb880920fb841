#include "gui/LinearSlider.h"
#include "gui/ThresholdSlider.h"

namespace Gui
{
ThresholdSlider::ThresholdSlider()
{
    addAndMakeVisible (meter);
    addAndMakeVisible (slider);
}

ThresholdSlider::~ThresholdSlider()
{
    slider.setLookAndFeel (nullptr);
}

void ThresholdSlider::setName (const juce::String& newName)
{
    slider.setName (newName);
}

void ThresholdSlider::setFont (juce::Font newFont)
{
    lookAndFeel.font = newFont;
}

void ThresholdSlider::paint (juce::Graphics&) {}

void ThresholdSlider::resized()
{
    slider.setBounds (getLocalBounds().reduced (12));
    meter.setBounds (getLocalBounds());
}
} // namespace Gui

LinearSlider::LinearSlider() : font (12.0f), suffix (" dB")
{
    addAndMakeVisible (slider);
    addAndMakeVisible (label);
}

LinearSlider::~LinearSlider()
{
    slider.setLookAndFeel (nullptr);
}

void LinearSlider::setName (const juce::String& newName)
{
    slider.setName (newName);
}

void LinearSlider::paint (juce::Graphics&) {}

void LinearSlider::resized() {}
