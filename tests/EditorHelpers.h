#pragma once

// The editor as a host opens it, off screen: created through createEditor, ticked and painted,
// its controls found among its children as a user sees them, and closed as a host closes it;
// and what tests of its parts share: a panel of its own, a user's click, a painted image.

#include "MessageLoop.h"
#include "ProcessorHarness.h"

#include "gui/PluginEditor.h"

#include <functional>
#include <memory>

/** Paints the component and its children into an image of its size, as a paint of its window
    would. */
inline juce::Image snapshotOf (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds());
}

/** An editor opened by createEditor and closed (editorBeingDeleted, then deleted) at the end of
    the scope. */
class OpenEditor
{
public:
    explicit OpenEditor (OrvCompressorAudioProcessor& processorToOpen)
        : processor (processorToOpen), editor (processor.createEditor())
    {
    }

    ~OpenEditor() { close(); }

    void close()
    {
        if (editor == nullptr)
            return;

        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    juce::AudioProcessorEditor& operator*() const { return *editor; }
    juce::AudioProcessorEditor* operator->() const { return editor.get(); }

    /** One run of the editor's 5 ms timer. */
    void tick() { dynamic_cast<juce::Timer&> (*editor).timerCallback(); }

    /** Paints the whole editor into an image, as a paint of its window would. */
    juce::Image paint() { return snapshotOf (*editor); }

    OrvCompressorAudioProcessor& processor;

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

/** The first component of the given type below root (depth first) that passes the test. */
template <typename ComponentType>
ComponentType* findComponent (juce::Component& root, const std::function<bool (ComponentType&)>& test = {})
{
    for (auto* child : root.getChildren())
    {
        if (auto* typed = dynamic_cast<ComponentType*> (child))
            if (! test || test (*typed))
                return typed;

        if (auto* found = findComponent<ComponentType> (*child, test))
            return found;
    }

    return nullptr;
}

/** The panel of the given type that is the editor's visible child, or null. */
template <typename Panel>
Panel* visiblePanel (juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* panel = dynamic_cast<Panel*> (child); panel != nullptr && panel->isVisible())
            return panel;

    return nullptr;
}

/** The simple face's controls, found as a user finds them: by their kind and their text. */
struct SimpleFaceControls
{
    explicit SimpleFaceControls (Gui::SimpleGUI& panel)
        : face (panel),
          threshold (*findComponent<Gui::ThresholdSlider> (panel)),
          knob (threshold.slider),
          output (*findComponent<juce::Slider> (panel, [] (juce::Slider& s) { return s.getSliderStyle() == juce::Slider::LinearVertical; })),
          advanced (button ("Advanced")),
          autoMakeup (button ("A")),
          bypass (button ("")),
          oversampling (button ("OS")),
          os4x (button ("4x")),
          os8x (button ("8x")),
          presets (*findComponent<juce::ComboBox> (panel)),
          meter (*findComponent<Gui::LinearGainReductionMeter> (panel))
    {
    }

    juce::ToggleButton& button (const juce::String& text) const
    {
        auto* found = findComponent<juce::ToggleButton> (face, [&] (juce::ToggleButton& b) { return b.getButtonText() == text; });
        jassert (found != nullptr);
        return *found;
    }

    Gui::SimpleGUI& face;
    Gui::ThresholdSlider& threshold;
    juce::Slider& knob;
    juce::Slider& output;
    juce::ToggleButton& advanced;
    juce::ToggleButton& autoMakeup;
    juce::ToggleButton& bypass;
    juce::ToggleButton& oversampling;
    juce::ToggleButton& os4x;
    juce::ToggleButton& os8x;
    juce::ComboBox& presets;
    Gui::LinearGainReductionMeter& meter;
};

/** The simple face of an open editor that has shown it (a face once shown stays a child). */
inline Gui::SimpleGUI& simpleFaceOf (juce::AudioProcessorEditor& editor)
{
    auto* face = findComponent<Gui::SimpleGUI> (editor);
    jassert (face != nullptr);
    return *face;
}

/** A pixel of an image as ARGB. */
inline juce::uint32 argbAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getARGB();
}

/** An advanced panel of its own for the processor, at the editor's advanced size. */
inline std::unique_ptr<Gui::AdvancedGUI> openAdvancedPanel (OrvCompressorAudioProcessor& processor)
{
    auto panel = std::make_unique<Gui::AdvancedGUI> (processor);
    panel->setSize (OrvCompressorAudioProcessorEditor::advancedWidth, OrvCompressorAudioProcessorEditor::advancedHeight);
    return panel;
}

/** A click as the user makes it: the button's own click path, delivered by the message loop. */
inline void click (juce::Button& button)
{
    button.triggerClick();
    dispatchPendingMessages();
}

/** Types over the box's text, key by key, as the user does after selecting it. */
inline void typeOver (juce::TextEditor& box, const juce::String& text)
{
    box.setHighlightedRegion ({ 0, box.getTotalNumChars() });

    if (text.isEmpty())
        box.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));

    for (auto character : text)
        box.keyPressed (juce::KeyPress ((int) character, juce::ModifierKeys(), character));
}

/** The newest value of a histogram ring: the one just before its write position. */
inline float newest (const Gui::Histogram::HistoryBuffer& ring)
{
    const auto count = (int) ring.values.size();
    return ring.values[(size_t) ((ring.writeIndex.load() + count - 1) % count)];
}
