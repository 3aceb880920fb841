#include "gui/PluginEditor.h"

#include "engine/PluginProcessor.h"
#include "gui/Attachments.h"
#include "gui/WindowViewability.h"
#include "gui/lookandfeel/Palette.h"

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

/** The largest absolute sample over every channel of the block, in dB. */
float blockDb (const juce::AudioBuffer<float>& block)
{
    return peakDb (block.getMagnitude (0, block.getNumSamples()));
}

/** One channel's level in whole dB (truncated toward zero); a missing channel is silent. */
float channelDb (const juce::AudioBuffer<float>& block, int channel)
{
    if (channel >= block.getNumChannels())
        return floorDb;

    return std::trunc (peakDb (block.getMagnitude (channel, 0, block.getNumSamples())));
}

/** Left and right levels in whole dB: a mono block gives its one channel's level twice. */
std::pair<float, float> channelPairDb (const juce::AudioBuffer<float>& block)
{
    const auto left = channelDb (block, 0);
    return { left, block.getNumChannels() == 1 ? left : channelDb (block, 1) };
}
} // namespace

OrvCompressorAudioProcessorEditor::OrvCompressorAudioProcessorEditor (OrvCompressorAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      audioProcessor (owner),
      advancedGui (owner),
      simpleGui (owner)
{
    startTimer (tickMs);

    const auto numChannels = audioProcessor.getTotalNumOutputChannels();
    const auto blockSize = audioProcessor.getBlockSize();

    for (auto* block : { &inputBlock, &compressedBlock, &outputBlock })
    {
        block->setSize (numChannels, juce::jmax (0, blockSize));
        block->clear();
    }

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

void OrvCompressorAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Only where the shown face does not reach: the faces paint all of their own areas.
    g.fillAll (panelColour);
}

void OrvCompressorAudioProcessorEditor::paintOverChildren (juce::Graphics&)
{
    // A window shown again is painted: look at the next tick, in 5 ms rather than 100 ms.
    if (! viewable)
        startTimer (tickMs);
}

void OrvCompressorAudioProcessorEditor::resized()
{
    // Each face at its own size at the top-left, whatever room the host gives.
    advancedGui.setBounds (0, 0, advancedWidth, advancedHeight);
    simpleGui.setBounds (0, 0, simpleWidth, simpleHeight);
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
void OrvCompressorAudioProcessorEditor::drainBlocks()
{
    audioProcessor.inputFifo.pull (inputBlock);
    audioProcessor.compressedFifo.pull (compressedBlock);
    audioProcessor.outputFifo.pull (outputBlock);
}

bool OrvCompressorAudioProcessorEditor::watchViewability()
{
    // Seen, the window is asked about every 20 ticks; unseen, the tick comes only every 100 ms
    // (waking the host's event loop for the hand-over alone), and asks every time.
    if (viewable && --ticksUntilViewabilityCheck > 0)
        return true;

    ticksUntilViewabilityCheck = ticksBetweenViewabilityChecks;

    const bool nowViewable = Gui::isInViewableWindow (*this);

    if (nowViewable != viewable)
    {
        viewable = nowViewable;
        advancedGui.setPeakTimersRunning (viewable);

        if (viewable)
            repaint();
    }

    if (const auto interval = viewable ? tickMs : unseenTickMs; getTimerInterval() != interval)
        startTimer (interval);

    return viewable;
}

void OrvCompressorAudioProcessorEditor::timerCallback()
{
    // Unseen, the editor keeps the hand-over moving and nothing else.
    if (! watchViewability())
    {
        drainBlocks();
        return;
    }

    drainBlocks();

    const auto inputDb = blockDb (inputBlock);
    const auto [inputLeftDb, inputRightDb] = channelPairDb (inputBlock);
    const auto gainReductionDb = audioProcessor.compressor.reductionStage.deepestReductionDb.load();
    const auto compressedDb = blockDb (compressedBlock);
    const auto [outputLeftDb, outputRightDb] = channelPairDb (outputBlock);

    audioProcessor.updateOverallInputLevel (inputDb);
    audioProcessor.updateOutputLevel (outputLeftDb, 0);
    audioProcessor.updateOutputLevel (outputRightDb, 1);
    audioProcessor.updateInputLevel (inputLeftDb, 0);
    audioProcessor.updateInputLevel (inputRightDb, 1);

    advancedGui.updateMeters (audioProcessor.overallInputLevel.getCurrentValue(),
                              audioProcessor.inputLevelLeft.getCurrentValue(),
                              audioProcessor.inputLevelRight.getCurrentValue(),
                              audioProcessor.outputLevelLeft.getCurrentValue(),
                              audioProcessor.outputLevelRight.getCurrentValue(),
                              inputDb,
                              gainReductionDb,
                              compressedDb);

    // The simple face, shown or not.
    simpleGui.updateMeters (audioProcessor.overallInputLevel.getCurrentValue(),
                            audioProcessor.compressor.bypassParam->get() ? 0.0f : gainReductionDb);
}
