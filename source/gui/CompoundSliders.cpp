#include "gui/LinearSlider.h"
#include "gui/ThresholdSlider.h"

#include "gui/lookandfeel/Fonts.h"
#include "gui/lookandfeel/Palette.h"

namespace Gui
{
ThresholdSlider::ThresholdSlider()
{
    // The knob lies in front of the arc meter.
    addAndMakeVisible (meter);
    addAndMakeVisible (slider);

    slider.setMouseDragSensitivity (1000);
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setLookAndFeel (&lookAndFeel);

    // The arc behind the knob moves with the level all the time: the knob is drawn once and
    // kept, and drawn again only when it changes.
    slider.setBufferedToImage (true);
}

ThresholdSlider::~ThresholdSlider()
{
    slider.setLookAndFeel (nullptr);
}

void ThresholdSlider::setName (const juce::String& newName)
{
    // The look draws the knob's name; the outer component stays unnamed.
    slider.setName (newName);
}

void ThresholdSlider::setFont (juce::Font newFont)
{
    // The look gives it its bold typeface.
    lookAndFeel.setFont (newFont);
}

void ThresholdSlider::paint (juce::Graphics&) {}

void ThresholdSlider::resized()
{
    slider.setBounds (12, 12, juce::jmax (0, getWidth() - 24), juce::jmax (0, getHeight() - 24));
    meter.setBounds (getLocalBounds());
}
} // namespace Gui

//==============================================================================
LinearSlider::LinearSlider() : font (12.0f), suffix (" dB")
{
    addAndMakeVisible (slider);
    addAndMakeVisible (label);

    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setLookAndFeel (&lookAndFeel);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);

    font = withLookTypeface (font, "Bold");
    label.setFont (font);

    label.setColour (juce::Label::textColourId, labelColour);
    label.setJustificationType (juce::Justification::centred);
}

LinearSlider::~LinearSlider()
{
    slider.setLookAndFeel (nullptr);
}

void LinearSlider::setName (const juce::String& newName)
{
    slider.setName (newName);
}

void LinearSlider::paint (juce::Graphics&)
{
    // The label shows the value while the user drags the slider, its name otherwise. The slider
    // is not opaque, so each of its repaints during a drag repaints this component too.
    const bool dragging = slider.isMouseButtonDown() && slider.isEnabled();
    const auto text = dragging ? juce::String (slider.getValue(), 1) + suffix : slider.getName();

    label.setText (text, juce::dontSendNotification);
}

void LinearSlider::resized()
{
    const auto height = getHeight();
    const auto labelHeight = juce::jmin (height, (int) ((float) height * 0.6f));

    slider.setBounds (0, labelHeight, getWidth(), height - labelHeight);
    label.setBounds (0, 0, getWidth(), labelHeight);
}
