#include "gui/PluginEditor.h"

#include "engine/PluginProcessor.h"

OrvCompressorAudioProcessorEditor::OrvCompressorAudioProcessorEditor (OrvCompressorAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner), audioProcessor (owner)
{
    setSize (300, 300);
}

OrvCompressorAudioProcessorEditor::~OrvCompressorAudioProcessorEditor() = default;

void OrvCompressorAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
    g.setColour (juce::Colours::white);
    g.setFont (18.0f);
    g.drawFittedText (audioProcessor.getName(), getLocalBounds(), juce::Justification::centred, 1);
}
