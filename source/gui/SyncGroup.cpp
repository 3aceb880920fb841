#include "gui/SyncGroup.h"

#include "engine/PluginProcessor.h"
#include "gui/lookandfeel/Fonts.h"
#include "gui/lookandfeel/Palette.h"

namespace Gui
{
namespace
{
// The tempo to show changes with the host's tempo or "bpm" automation: looked at a few times a
// second, and the box is touched only when its text changes.
constexpr int tempoCheckIntervalMs = 100;

// The items of the note-value box, in the order of the choices of "syncChoices".
const char* const noteValueItems[] = { "1/32 Notes", "1/16 Notes", "1/8 Notes", "1/4 Notes", "1/2 Notes", "1/1 Notes" };
} // namespace

SyncGroup::SyncGroup (OrvCompressorAudioProcessor& processor)
    : audioProcessor (&processor),
      textButtonLAF (accentColour, panelColour, false, false),
      buttons ({ &syncButton, &holdButton, &shiftButton, &bpmButton })
{
    addAndMakeVisible (bpmEditor);
    addAndMakeVisible (noteValueBox);

    int itemId = 1;

    for (auto* item : noteValueItems)
        noteValueBox.addItem (item, itemId++);

    noteValueBox.setTextWhenNothingSelected ("Sync Time");

    noteValueBox.setLookAndFeel (&comboBoxLAF);
    bpmEditor.setLookAndFeel (&textEditorLAF);

    applyBpmEditorColours();
    // The framework's text-box font, in the face of the other plain texts.
    bpmEditor.setFont (withPlainTypeface (bpmEditor.getFont()));

    // Set up once; from here on the box's text changes only when the tempo shown changes or
    // the user edits it.
    processor.compressor.configureBpmEditor (bpmEditor);
    shownText = bpmEditor.getText();

    bpmEditor.onReturnKey = [this] { commitTypedTempo(); };
    bpmEditor.onFocusLost = [this] { commitTypedTempo(); };
    bpmEditor.onEscapeKey = [this] { refreshTempoText (true); };

    auto& bpm = *processor.compressor.bpmParam;
    bpmEditor.currentTempo = [this] { return tempoShown(); };
    bpmEditor.onChangeStarted = [&bpm] { bpm.beginChangeGesture(); };
    bpmEditor.onTempoChosen = [this] (int tempo) { setTypedTempo ((float) tempo); };
    bpmEditor.onChangeEnded = [&bpm] { bpm.endChangeGesture(); };

    // A click on the group, its buttons or its note values leaves the focus with the group, which
    // handles no key: no key can then switch a button or step the note value.
    setWantsKeyboardFocus (true);
    noteValueBox.setWantsKeyboardFocus (false);

    for (auto* button : buttons)
        setUpButton (button);

    syncButton.setButtonText ("Sync");
    holdButton.setButtonText ("Hold");
    shiftButton.setButtonText ("Shift");
    bpmButton.setButtonText ("Bpm");

    createAttachments();

    startTimer (tempoCheckIntervalMs);
}

SyncGroup::~SyncGroup()
{
    stopTimer();

    // Closing the editor commits what the user left typed in the box, and ends a drag.
    bpmEditor.finishDrag();
    commitTypedTempo();

    bpmEditor.onReturnKey = nullptr;
    bpmEditor.onFocusLost = nullptr;
    bpmEditor.onEscapeKey = nullptr;
    bpmEditor.currentTempo = nullptr;
    bpmEditor.onChangeStarted = nullptr;
    bpmEditor.onTempoChosen = nullptr;
    bpmEditor.onChangeEnded = nullptr;

    for (auto* button : buttons)
        button->setLookAndFeel (nullptr);

    noteValueBox.setLookAndFeel (nullptr);
    bpmEditor.setLookAndFeel (nullptr);
}

void SyncGroup::setUpButton (juce::Button* button)
{
    button->addListener (this);
    button->setWantsKeyboardFocus (false);
    button->setToggleable (true);
    button->setClickingTogglesState (true);
    addAndMakeVisible (button);
    button->setLookAndFeel (&textButtonLAF);
}

void SyncGroup::createAttachments()
{
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    auto& parameters = audioProcessor->mainParameters;

    syncAttachment = std::make_unique<ButtonAttachment> (parameters, "syncReleaseToBpm", syncButton);
    holdAttachment = std::make_unique<ButtonAttachment> (parameters, "holdReleaseSync", holdButton);
    shiftAttachment = std::make_unique<ButtonAttachment> (parameters, "shiftSyncHoldPosition", shiftButton);
    bpmAttachment = std::make_unique<ButtonAttachment> (parameters, "setManualBPM", bpmButton);
    noteValueAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (parameters, "syncChoices", noteValueBox);
}

void SyncGroup::applyBpmEditorColours()
{
    bpmEditor.setColour (juce::TextEditor::textColourId, juce::Colour (0xff959595));
    bpmEditor.setColour (juce::TextEditor::backgroundColourId, panelColour);
    bpmEditor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff3a3a3a));
    bpmEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xffaaaaaa));
}

void SyncGroup::buttonClicked (juce::Button*)
{
    // The group hears its buttons after their attachments, so "setManualBPM" already holds the
    // new mode here, whether the user clicked or the host changed it. Entering or leaving
    // typed-tempo mode switches the box between editable and read-only and shows that mode's
    // tempo; an edit in progress is dropped.
    const bool typedTempoMode = audioProcessor->compressor.setManualBPMParam->get();

    if (bpmEditor.isReadOnly() == typedTempoMode)
    {
        bpmEditor.setReadOnly (! typedTempoMode);
        refreshTempoText (true);
    }
}

void SyncGroup::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    bpmEditor.setBounds (w / 2 - 25, h / 2 - 15, 50, 50);
    noteValueBox.setBounds (w / 2 - 50, h / 2 - 40, 100, 20);

    const auto box = bpmEditor.getBounds();
    syncButton.setBounds (box.getX() - box.getWidth(), box.getY(), box.getWidth(), box.getHeight() / 2);
    bpmButton.setBounds (syncButton.getX(), syncButton.getBottom(), box.getWidth(), box.getHeight() / 2);
    holdButton.setBounds (box.getRight(), box.getY(), box.getWidth(), box.getHeight() / 2);
    shiftButton.setBounds (holdButton.getX(), holdButton.getBottom(), box.getWidth(), box.getHeight() / 2);
}

void SyncGroup::timerCallback()
{
    refreshTempoText (false);
}

void SyncGroup::refreshTempoText (bool force)
{
    const bool editInProgress = bpmEditor.getText() != shownText;

    if (editInProgress && ! force)
        return;

    const auto text = audioProcessor->compressor.bpmEditorText();

    if (text == shownText && ! editInProgress)
        return;

    bpmEditor.setText (text, false);
    shownText = text;
}

void SyncGroup::commitTypedTempo()
{
    const auto text = bpmEditor.getText();

    if (text == shownText)
        return;

    auto& compressor = audioProcessor->compressor;

    // A cleared box, or an edit left over from typed-tempo mode, sets nothing.
    if (! bpmEditor.isReadOnly() && compressor.setManualBPMParam->get() && text.trim().isNotEmpty())
    {
        compressor.bpmParam->beginChangeGesture();
        compressor.setManualBpm (static_cast<float> (text.getDoubleValue()));
        compressor.bpmParam->endChangeGesture();
    }

    refreshTempoText (true);
}

void SyncGroup::setTypedTempo (float bpm)
{
    audioProcessor->compressor.setManualBpm (bpm);
    refreshTempoText (true);
}

int SyncGroup::tempoShown() const
{
    const auto typed = bpmEditor.getText().trim();

    if (typed.isNotEmpty() && typed.getIntValue() > 0)
        return typed.getIntValue();

    return juce::roundToInt (audioProcessor->compressor.bpmParam->get());
}
} // namespace Gui
