#pragma once

#include "gui/Histogram.h"
#include "gui/Meter.h"
#include "gui/ThresholdSlider.h"

class OrvCompressorAudioProcessor;

namespace Gui
{
/** The advanced face of the editor (650 x 546): meter columns, histogram, every control of the
    main parameter tree but "lookahead", and the release-sync group. */
class AdvancedGUI : public juce::Component,
                    public juce::Button::Listener
{
public:
    explicit AdvancedGUI (OrvCompressorAudioProcessor& processor);
    ~AdvancedGUI() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** One editor tick's values: the five smoothed levels, then the block levels and the
        deepest gain reduction. */
    void updateMeters (float overallInputDb,
                       float inputLeftDb,
                       float inputRightDb,
                       float outputLeftDb,
                       float outputRightDb,
                       float inputDb,
                       float gainReductionDb,
                       float compressedDb);

private:
    OrvCompressorAudioProcessor* audioProcessor;

    Meter outputMeter;
    Meter inputMeter;
    Histogram histogram { "Gain Reduction" };
    ThresholdSlider thresholdSlider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdvancedGUI)
};
} // namespace Gui
