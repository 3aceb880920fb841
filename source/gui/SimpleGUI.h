#pragma once

#include "gui/FactorSwitches.h"
#include "gui/LinearGainReductionMeter.h"
#include "gui/ThresholdSlider.h"
#include "gui/lookandfeel/ButtonLooks.h"
#include "gui/lookandfeel/MenuLooks.h"
#include "gui/lookandfeel/SliderLooks.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class OrvCompressorAudioProcessor;

namespace Gui
{
/** The simple face of the editor (300 x 300): the threshold knob with its level arc, the output
    slider with the gain-reduction bar and readout beside it, the automatic make-up switch, the
    preset menu, bypass, oversampling and the switch to the advanced face.

    Its controls are attached to the simple interface's parameters and to "simpleInterface" and
    "bypass" of the main tree. The editor's tick hands it the arc's and the bar's values
    (updateMeters); everything else is the panel's own. It paints its whole area (opaque).
*/
class SimpleGUI : public juce::Component,
                  public juce::Button::Listener
{
public:
    explicit SimpleGUI (OrvCompressorAudioProcessor& processor);
    ~SimpleGUI() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void buttonClicked (juce::Button* button) override;

    /** One editor tick's values: the overall input level for the arc around the knob and the
        reduction for the bar. Repaints only what they change: the arc's stretch between the
        old level and the new, the bar while it shows a reduction or a held peak, and the
        readout when its number changes. */
    void updateMeters (float overallInputDb, float gainReductionDb);

private:
    /** Where the readout is written, above the bar. */
    juce::Rectangle<int> readoutArea() const;

    OrvCompressorAudioProcessor& audioProcessor;

    juce::Slider outputSlider;

public:
    // Written by the editor's tick.
    ThresholdSlider thresholdSlider;
    LinearGainReductionMeter gainReductionMeter;
    float gainReductionReadout = 0.0f;

private:
    ThresholdSliderLAF thresholdSliderLAF;
    LinearSliderLAF linearSliderLAF;
    SimpleAndAdvancedGUIToggleButtonLAF advancedButtonLAF { false };
    ToggleButtonLAF toggleButtonLAF;
    ComboBoxLAF comboBoxLAF;
    PowerButtonLAF powerButtonLAF;
    OnlyTextButtonLAF onlyTextButtonLAF;

    juce::ToggleButton advancedButton;
    juce::ToggleButton autoMakeupButton { "A" };
    juce::ToggleButton bypassButton;
    juce::ToggleButton oversamplingButton { "OS" };
    juce::ToggleButton os4xButton { "4x" };
    juce::ToggleButton os8xButton { "8x" };

    juce::ComboBox presetBox;

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    std::unique_ptr<SliderAttachment> thresholdAttachment, outputAttachment;
    std::unique_ptr<ButtonAttachment> advancedButtonAttachment, bypassAttachment, makeupAttachment,
        oversamplingAttachment, os4xAttachment, os8xAttachment;
    std::unique_ptr<ComboBoxAttachment> presetAttachment;
    std::unique_ptr<FactorSwitches> factorSwitches;

    juce::Array<juce::Slider*> sliders;
    juce::Array<juce::Button*> buttons;

    std::unique_ptr<juce::Drawable> logo;

    void createAttachments();
    void updateEnablement();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleGUI)
};
} // namespace Gui
