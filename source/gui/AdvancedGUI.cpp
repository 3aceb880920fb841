#include "gui/AdvancedGUI.h"

#include "engine/PluginProcessor.h"
#include "gui/lookandfeel/Palette.h"

namespace Gui
{
AdvancedGUI::AdvancedGUI (OrvCompressorAudioProcessor& processor) : audioProcessor (&processor) {}

AdvancedGUI::~AdvancedGUI() = default;

void AdvancedGUI::paint (juce::Graphics& g)
{
    g.fillAll (panelColour);
}

void AdvancedGUI::resized() {}

void AdvancedGUI::buttonClicked (juce::Button*) {}
} // namespace Gui
