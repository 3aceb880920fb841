/*
 * Opens the processor's editor on its advanced panel and drives it by hand for tests: the
 * interface switch is cleared first, then the shown panel is found, and timers and painting are
 * called directly.
 */
#include "AdvancedFace.h"

namespace
{
OrvCompressorAudioProcessor& withAdvancedInterface (OrvCompressorAudioProcessor& processor)
{
    // Called in the editor's initialiser, so the editor opens on the advanced face.
    processor.mainParameters.getParameter ("simpleInterface")->setValueNotifyingHost (0.0f);
    return processor;
}

Gui::AdvancedGUI& shownAdvancedPanel (juce::Component& editor)
{
    auto* panel = visiblePanel<Gui::AdvancedGUI> (editor);
    jassert (panel != nullptr);
    return *panel;
}
} // namespace

AdvancedFace::AdvancedFace (OrvCompressorAudioProcessor& processor)
    : editor (withAdvancedInterface (processor)),
      panel (shownAdvancedPanel (*editor))
{
}

void AdvancedFace::tickMeterTimers()
{
    for (auto* meter : meters())
    {
        meter->leftLevelMeter.timerCallback();
        meter->rightLevelMeter.timerCallback();
        meter->gainReductionMeter.timerCallback();
    }
}

void AdvancedFace::paint (juce::Image& image)
{
    juce::Graphics g (image);
    editor->paintEntireComponent (g, true);
}
