#pragma once

#include "gui/FactorSwitches.h"
#include "gui/Histogram.h"
#include "gui/LinearSlider.h"
#include "gui/Meter.h"
#include "gui/SyncGroup.h"
#include "gui/ThresholdSlider.h"
#include "gui/lookandfeel/ButtonLooks.h"
#include "gui/lookandfeel/SliderLooks.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class OrvCompressorAudioProcessor;

namespace Gui
{
/** The advanced face of the editor (650 x 546): meter columns, histogram, every control of the
    main parameter tree but "lookahead", and the release-sync group.

    Each control is attached to its parameter. The panel keeps the controls enabled according to
    the switch states (bypass, release mode, automatic settings, oversampling). Message thread
    only. */
class AdvancedGUI : public juce::Component,
                    public juce::Button::Listener
{
public:
    explicit AdvancedGUI (OrvCompressorAudioProcessor& processor);
    ~AdvancedGUI() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;
    void buttonClicked (juce::Button* button) override;

    /** One editor tick's values: the five smoothed levels, then the block levels and the
        deepest gain reduction, and whether the plug-in or the host bypasses the processing.
        Also copies the gain computer's threshold, knee width and ratio into the histogram.
        Repaints only what changed: the segments and peak texts of the meter columns, the arc's
        stretch around the knob, and the histogram, which scrolls; nothing while the panel is
        hidden (it shows its values when shown again). */
    void updateMeters (float overallInputDb,
                       float inputLeftDb,
                       float inputRightDb,
                       float outputLeftDb,
                       float outputRightDb,
                       float inputDb,
                       float gainReductionDb,
                       float compressedDb,
                       bool bypassed);

    /** Starts or stops the meter columns' peak timers (stopped while nothing can be seen). */
    void setPeakTimersRunning (bool shouldRun);

private:
    OrvCompressorAudioProcessor* audioProcessor;

public:
    // The controls, public like the release-sync group's (the editor's tick and tests reach them).
    Meter outputMeter;
    Meter inputMeter;
    Histogram histogram { "Gain Reduction" };
    juce::ToggleButton simpleButton { "Basic" };
    SyncGroup syncGroup;
    ThresholdSlider thresholdSlider;
    juce::Slider ratioSlider;
    juce::Slider attackSlider;
    juce::Slider releaseSlider;
    juce::Slider outputSlider;
    juce::Slider mixSlider;
    LinearSlider limitSlider;
    LinearSlider kneeSlider;
    LinearSlider releaseHoldSlider;
    juce::ToggleButton autoKneeButton;
    juce::ToggleButton autoMakeupButton;
    juce::ToggleButton autoThresholdButton;
    juce::ToggleButton bypassButton;
    juce::ToggleButton sidechainButton;
    juce::ToggleButton showKneeButton;
    juce::ToggleButton oversamplingButton;
    juce::ToggleButton os4xButton;
    juce::ToggleButton os8xButton;
    juce::TextButton autoReleaseButton;
    juce::TextButton autoAttackButton;

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    /** Re-derives the release mode when the hold-release time crosses 1 ms. */
    struct HoldReleaseTime final : public juce::Slider::Listener
    {
        explicit HoldReleaseTime (AdvancedGUI& owner) : panel (owner) {}
        void sliderValueChanged (juce::Slider* slider) override;

        AdvancedGUI& panel;
        bool holding = false;
    };

    /** The histogram's copy of the curve in force. */
    void copyCurveSettings();

    /** Repaints what the meter values written since change: the segments, peak texts, arc
        stretch and histogram rows. */
    void showMeterValues();

    void setUpSliders();
    void setUpButtons();
    void createAttachments();
    void updateEnablement();

    juce::Array<juce::Slider*> sliders;
    juce::Array<juce::Button*> buttons;

    GeneralSliderLAF knobLAF;
    GeneralSliderLAF attackLAF;
    GeneralSliderLAF releaseLAF;
    GeneralSliderLAF mixLAF;
    GeneralSliderLAF outputLAF;
    TextButtonLAF autoAttackLAF;
    TextButtonLAF autoReleaseLAF;
    SimpleAndAdvancedGUIToggleButtonLAF simpleButtonLAF { true };
    PowerButtonLAF powerButtonLAF;
    SideChainButtonLAF sideChainButtonLAF;
    OnlyTextButtonLAF onlyTextButtonLAF;
    AutoToggleButtonLAF autoToggleButtonLAF;

    std::unique_ptr<SliderAttachment> thresholdAttachment;
    std::unique_ptr<SliderAttachment> outputAttachment;
    std::unique_ptr<SliderAttachment> ratioAttachment;
    std::unique_ptr<SliderAttachment> attackAttachment;
    std::unique_ptr<SliderAttachment> releaseAttachment;
    std::unique_ptr<SliderAttachment> kneeAttachment;
    std::unique_ptr<SliderAttachment> limitAttachment;
    std::unique_ptr<SliderAttachment> mixAttachment;
    std::unique_ptr<SliderAttachment> releaseHoldAttachment;
    std::unique_ptr<ButtonAttachment> bypassAttachment;
    std::unique_ptr<ButtonAttachment> makeupAttachment;
    std::unique_ptr<ButtonAttachment> autoReleaseAttachment;
    std::unique_ptr<ButtonAttachment> autoAttackAttachment;
    std::unique_ptr<ButtonAttachment> autoKneeAttachment;
    std::unique_ptr<ButtonAttachment> autoThresholdAttachment;
    std::unique_ptr<ButtonAttachment> sidechainAttachment;
    std::unique_ptr<ButtonAttachment> simpleButtonAttachment;
    std::unique_ptr<ButtonAttachment> showKneeAttachment;
    std::unique_ptr<ButtonAttachment> oversamplingAttachment;
    std::unique_ptr<ButtonAttachment> os4xAttachment;
    std::unique_ptr<ButtonAttachment> os8xAttachment;

    std::unique_ptr<FactorSwitches> factorSwitches;
    HoldReleaseTime holdReleaseTime { *this };

    std::unique_ptr<juce::Drawable> logo;
    std::unique_ptr<juce::Drawable> nameArtwork;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdvancedGUI)
};
} // namespace Gui
