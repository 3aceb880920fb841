#pragma once

#include "gui/TempoBox.h"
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
    which lives in the "bpm" parameter. A typed edit takes effect when the user commits it
    (return, leaving the box, or closing the editor); a vertical drag or the mouse wheel on the
    box sets the tempo as it goes. Every write of "bpm" is a change gesture for the host: one per
    commit, per drag, per wheel step. The advanced panel decides which controls are enabled.

    The group takes the keyboard focus from a click on it or on its buttons or note values
    (none of which takes it) and handles no key itself; only the tempo box takes keys. */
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
    TempoBox bpmEditor;

private:
    void setUpButton (juce::Button* button);
    void createAttachments();
    void applyBpmEditorColours();

    /** Checks whether the tempo to show changed (tempo in use, "bpm" automation). */
    void timerCallback() override;

    /** Shows the engine's tempo text, unless the user has an edit in progress (or `force`). */
    void refreshTempoText (bool force);

    /** Return, focus lost or the group closing: a changed, non-empty typed tempo goes to the
        engine. */
    void commitTypedTempo();

    /** A tempo from a drag or a wheel step: to the engine ("bpm"), inside the change gesture
        the box holds, and into the box at once. */
    void setTypedTempo (float bpm);

    /** The whole tempo a drag or the wheel starts from: the box's digits, else "bpm". */
    int tempoShown() const;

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
