#pragma once

#include "gui/lookandfeel/ButtonLooks.h"
#include "gui/lookandfeel/MenuLooks.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class OrvCompressorAudioProcessor;

namespace Gui
{
/** The release-mode block of the advanced panel (150 x 100): "Sync" (release from the host
    tempo), "Hold" (release held on a beat grid), "Shift" (the other half of the grid), "Bpm"
    (release from a typed tempo), the note value and the tempo box.

    The box shows the tempo in use; in typed-tempo mode it is editable and shows the typed tempo,
    which lives in the "bpm" parameter. An edit takes effect when the user commits it (return or
    leaving the box). The advanced panel decides which controls are enabled. */
class SyncGroup : public juce::Component,
                  public juce::Button::Listener,
                  private juce::Timer
{
public:
    explicit SyncGroup (OrvCompressorAudioProcessor& processor);
    ~SyncGroup() override;

    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** The four mode switches: "Sync", "Hold", "Shift", "Bpm". */
    const juce::Array<juce::TextButton*>& getButtons() const noexcept { return buttons; }

    juce::TextButton syncButton;
    juce::TextButton holdButton;
    juce::TextButton shiftButton;
    juce::TextButton bpmButton;
    juce::ComboBox noteValueBox { juce::String() };
    juce::TextEditor bpmEditor { juce::String(), 0 };

private:
    void setUpButton (juce::Button* button);
    void createAttachments();
    void applyBpmEditorColours();

    /** Checks whether the tempo to show changed (tempo in use, "bpm" automation). */
    void timerCallback() override;

    /** Shows the engine's tempo text, unless the user has an edit in progress (or `force`). */
    void refreshTempoText (bool force);

    /** Return or focus lost: a changed, non-empty typed tempo goes to the engine. */
    void commitTypedTempo();

    OrvCompressorAudioProcessor* audioProcessor;

    TextButtonLAF textButtonLAF;
    ComboBoxLAF comboBoxLAF;
    TextEditorLAF textEditorLAF;

    juce::Array<juce::TextButton*> buttons;

    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> syncAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> holdAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> shiftAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bpmAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> noteValueAttachment;

    /** What the box last showed from the engine: a different text is the user's edit. */
    juce::String shownText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SyncGroup)
};
} // namespace Gui
