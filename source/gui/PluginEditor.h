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
    meters on a 5 ms tick. It never offers resizing; where a host gives it more room than its
    face, the face keeps its size and layout at the top-left and the editor fills the rest with
    the panel colour.

    Each editor reads the processor's meter feed with a reader of its own and keeps its own meter
    smoothers, so that a host that opens two views of one instance gets two full sets of meters.

    While its window cannot be seen (hidden, minimised, or inside a hidden window, as a host may
    leave a "closed" plug-in window), the tick comes every 100 ms and only reads the feed and
    moves the meter smoothers on: no face is touched, nothing is painted, the meters' peak
    timers stop. Shown again, it picks up at the next tick with the current levels.
*/
class OrvCompressorAudioProcessorEditor : public juce::AudioProcessorEditor,
                                          public juce::Timer,
                                          public juce::Button::Listener
{
public:
    explicit OrvCompressorAudioProcessorEditor (OrvCompressorAudioProcessor& owner);
    ~OrvCompressorAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    /** The tick: takes the levels of every block processed since the last tick (the loudest
        peaks, the deepest reduction), advances the meter smoothers and hands the values to both
        faces. With no new block, the last levels are shown again. While the window cannot be
        seen, it hands nothing to the faces. */
    void timerCallback() override;

    /** Follows "simpleInterface": the attached face switch reports every change of it here. */
    void buttonClicked (juce::Button* button) override;

    static constexpr int simpleWidth = 300, simpleHeight = 300;
    static constexpr int advancedWidth = 650, advancedHeight = 546;

private:
    /** Shows one face, takes its size and, only where the parameter holds something else,
        tells the host. */
    void showFace (bool simple);

    /** Whether the window can be seen, asked of the window system every 20 ticks while it can,
        and at every tick while it cannot (a paint then brings the next tick forward, as a
        window shown again is painted); on a change the faces stop or start, the tick slows
        down to 100 ms or back to 5 ms, and a face shown again is painted afresh. */
    bool watchViewability();

    static constexpr int tickMs = 5, unseenTickMs = 100;
    static constexpr int ticksBetweenViewabilityChecks = 20;
    bool viewable = true;
    int ticksUntilViewabilityCheck = 0;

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
