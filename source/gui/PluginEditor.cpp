#include "gui/PluginEditor.h"

#include "engine/PluginProcessor.h"
#include "gui/Attachments.h"

#include <cmath>
#include <limits>

namespace
{
constexpr float floorDb = -60.0f;

/** A peak in dB with the meters' floor. A block holding an infinite sample measures as the
    loudest finite level, so that the smoothers never see infinity. */
float peakDb (float magnitude)
{
    if (std::isinf (magnitude))
        magnitude = std::numeric_limits<float>::max();

    return juce::Decibels::gainToDecibels (magnitude, floorDb);
}

/** Left and right levels in whole dB (truncated toward zero). */
std::pair<float, float> channelPairDb (const BlockPeaks& peaks)
{
    return { std::trunc (peakDb (peaks.left)), std::trunc (peakDb (peaks.right)) };
}
} // namespace

OrvCompressorAudioProcessorEditor::OrvCompressorAudioProcessorEditor (OrvCompressorAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      audioProcessor (owner),
      advancedGui (owner),
      simpleGui (owner),
      meterReader (owner.meterFeed)
{
    startTimer (5);

    // The first face is the parameter's own value, shown by the toggle at once even where a
    // host builds the editor off the message thread.
    simpleInterfaceAttachment = Gui::attach<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        audioProcessor.mainParameters, "simpleInterface", simpleInterfaceToggle);

    simpleInterfaceToggle.addListener (this);

    showFace (simpleInterfaceToggle.getToggleState());
}

OrvCompressorAudioProcessorEditor::~OrvCompressorAudioProcessorEditor()
{
    stopTimer();
    simpleInterfaceToggle.removeListener (this);
}

void OrvCompressorAudioProcessorEditor::paint (juce::Graphics&) {}

void OrvCompressorAudioProcessorEditor::resized()
{
    advancedGui.setBounds (0, 0, getWidth(), getHeight());
    simpleGui.setBounds (0, 0, getWidth(), getHeight());
}

//==============================================================================
void OrvCompressorAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    if (button == &simpleInterfaceToggle)
        showFace (simpleInterfaceToggle.getToggleState());
}

void OrvCompressorAudioProcessorEditor::showFace (bool simple)
{
    auto& shown = simple ? static_cast<juce::Component&> (simpleGui) : static_cast<juce::Component&> (advancedGui);
    auto& hidden = simple ? static_cast<juce::Component&> (advancedGui) : static_cast<juce::Component&> (simpleGui);

    addAndMakeVisible (shown);

    // A panel that was never added stays out of sight without being touched.
    if (hidden.getParentComponent() == this)
        hidden.setVisible (false);

    // The face follows the parameter; it repeats the value to the host only where the parameter
    // holds another one, so that opening the editor or following the host writes nothing.
    auto& parameter = *audioProcessor.compressor.simpleInterfaceParam;

    if (parameter.get() != simple)
        parameter.setValueNotifyingHost (simple ? 1.0f : 0.0f);

    if (simple)
        setSize (simpleWidth, simpleHeight);
    else
        setSize (advancedWidth, advancedHeight);
}

//==============================================================================
void OrvCompressorAudioProcessorEditor::timerCallback()
{
    if (const auto sampleRate = meterReader.takePreparedSampleRate())
        smoothers.prepare (*sampleRate);

    meterReader.read (levels);

    // The host's bypass is shown as the plug-in's own.
    const bool bypassed = audioProcessor.compressor.bypassParam->get() || levels.bypassed;

    const auto inputDb = peakDb (levels.input.all);
    const auto [inputLeftDb, inputRightDb] = channelPairDb (levels.input);
    const auto gainReductionDb = levels.deepestReductionDb;
    const auto compressedDb = peakDb (levels.compressed.all);
    const auto [outputLeftDb, outputRightDb] = channelPairDb (levels.output);

    smoothers.updateOverallInputLevel (inputDb, bypassed);
    smoothers.updateOutputLevel (outputLeftDb, 0, bypassed);
    smoothers.updateOutputLevel (outputRightDb, 1, bypassed);
    smoothers.updateInputLevel (inputLeftDb, 0, bypassed);
    smoothers.updateInputLevel (inputRightDb, 1, bypassed);

    advancedGui.updateMeters (smoothers.overallInputLevel.getCurrentValue(),
                              smoothers.inputLevelLeft.getCurrentValue(),
                              smoothers.inputLevelRight.getCurrentValue(),
                              smoothers.outputLevelLeft.getCurrentValue(),
                              smoothers.outputLevelRight.getCurrentValue(),
                              inputDb,
                              gainReductionDb,
                              compressedDb,
                              bypassed);

    // The simple face, shown or not; its repaint covers the arc and the bar inside it.
    simpleGui.thresholdSlider.meter.value = smoothers.overallInputLevel.getCurrentValue();
    simpleGui.gainReductionMeter.value = bypassed ? 0.0f : gainReductionDb;
    simpleGui.gainReductionReadout = simpleGui.gainReductionMeter.peak;
    simpleGui.repaint();
}
