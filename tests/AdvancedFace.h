#pragma once

#include "engine/PluginProcessor.h"
#include "gui/AdvancedGUI.h"

#include <memory>
#include <vector>

/** The advanced face of the editor, driven as its window and timers drive it.

    When the processor's editor has its own tick (a juce::Timer), the face is that editor, opened
    with "simpleInterface" off, and tick() runs the editor's tick. Otherwise the face is an
    advanced panel of its own at the editor's size, its meters and histogram laid out as on the
    editor, and tick() does what the editor's tick does: drain the block FIFOs, measure the
    levels, advance the processor's level smoothers and call updateMeters. */
class AdvancedFace
{
public:
    explicit AdvancedFace (OrvCompressorAudioProcessor& processor);
    ~AdvancedFace();

    /** One 5 ms tick of the editor. */
    void tick();

    /** The 33 ms timers of every segment meter in the face, once each. */
    void tickMeterTimers();

    /** Paints the whole face into the image, as a repaint of its window would. */
    void paint (juce::Image& image);

    /** The component that is painted (the editor, or the panel itself). */
    juce::Component& root();

    /** The histogram and the meter columns shown in the face. */
    Gui::Histogram& histogram();
    std::vector<Gui::Meter*> meters();

    bool drivesEditor() const { return editor != nullptr; }

    static constexpr int width = 650;
    static constexpr int height = 546;

private:
    void tickLikeTheEditor();
    void layOutPanel();
    void copyGainComputerSettings();

    OrvCompressorAudioProcessor& processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Timer* editorTick = nullptr;
    std::unique_ptr<Gui::AdvancedGUI> panel;
    bool standInLayout = false;

    juce::AudioBuffer<float> inputBlock, compressedBlock, outputBlock;
};
