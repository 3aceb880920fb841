#pragma once

#include "EditorHelpers.h"

#include <vector>

/** The advanced face of the editor, driven as its window and timers drive it: the processor's
    editor, opened with "simpleInterface" off, and closed at the end of the scope. */
class AdvancedFace
{
public:
    explicit AdvancedFace (OrvCompressorAudioProcessor& processor);

    /** One 5 ms tick of the editor. */
    void tick() { editor.tick(); }

    /** The 33 ms timers of every segment meter in the face, once each. */
    void tickMeterTimers();

    /** Paints the whole face into the image, as a repaint of its window would. */
    void paint (juce::Image& image);

    /** The histogram and the meter columns shown in the face. */
    Gui::Histogram& histogram() { return panel.histogram; }
    std::vector<Gui::Meter*> meters() { return { &panel.outputMeter, &panel.inputMeter }; }

    static constexpr int width = OrvCompressorAudioProcessorEditor::advancedWidth;
    static constexpr int height = OrvCompressorAudioProcessorEditor::advancedHeight;

private:
    OpenEditor editor;
    Gui::AdvancedGUI& panel;
};
