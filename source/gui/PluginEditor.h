#pragma once

#include "engine/MeterFeed.h"
#include "gui/AdvancedGUI.h"
#include "gui/MeterSmoothers.h"
#include "gui/SimpleGUI.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class OrvCompressorAudioProcessor;

/** The plug-in's editor: shows the simple face (300 x 300) or the advanced face (650 x 546) as
    "simpleInterface" says, and carries the levels of the processor's blocks into both faces'
    meters on a 5 ms tick. It draws nothing itself and never offers resizing.

    Each editor reads the processor's meter feed with a reader of its own and keeps its own meter
    smoothers, so that a host that opens two views of one instance gets two full sets of meters.
*/
class OrvCompressorAudioProcessorEditor : public juce::AudioProcessorEditor,
                                          public juce::Timer,
                                          public juce::Button::Listener
{
public:
    explicit OrvCompressorAudioProcessorEditor (OrvCompressorAudioProcessor& owner);
    ~OrvCompressorAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The tick: takes the levels of every block processed since the last tick (the loudest
        peaks, the deepest reduction), advances the meter smoothers and hands the values to both
        faces. With no new block, the last levels are shown again. */
    void timerCallback() override;

    /** Follows "simpleInterface": the attached face switch reports every change of it here. */
    void buttonClicked (juce::Button* button) override;

    static constexpr int simpleWidth = 300, simpleHeight = 300;
    static constexpr int advancedWidth = 650, advancedHeight = 546;

private:
    /** Shows one face, takes its size and, only where the parameter holds something else,
        tells the host. */
    void showFace (bool simple);

    juce::ToggleButton simpleInterfaceToggle;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> simpleInterfaceAttachment;

    OrvCompressorAudioProcessor& audioProcessor;

    Gui::AdvancedGUI advancedGui;
    Gui::SimpleGUI simpleGui;

    MeterFeed::Reader meterReader;
    BlockLevels levels; // of the blocks read at the latest tick that found any
    Gui::MeterSmoothers smoothers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvCompressorAudioProcessorEditor)
};
