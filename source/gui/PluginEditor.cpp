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
    startTimer (tickMs);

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
bool OrvCompressorAudioProcessorEditor::watchViewability()
{
    // Seen, the window is asked about every 20 ticks; unseen, the tick comes only every 100 ms
    // (waking the host's event loop for the meter feed alone), and asks every time.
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
    const bool seen = watchViewability();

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

    // Unseen, the editor keeps its place in the feed and its meter levels moving (one step for
    // each 5 ms its slower tick stands for), so that it shows the current levels when seen
    // again, and does nothing else.
    for (int step = 0; step < (seen ? 1 : unseenTickMs / tickMs); ++step)
    {
        smoothers.updateOverallInputLevel (inputDb, bypassed);
        smoothers.updateOutputLevel (outputLeftDb, 0, bypassed);
        smoothers.updateOutputLevel (outputRightDb, 1, bypassed);
        smoothers.updateInputLevel (inputLeftDb, 0, bypassed);
        smoothers.updateInputLevel (inputRightDb, 1, bypassed);
    }

    if (! seen)
        return;

    advancedGui.updateMeters (smoothers.overallInputLevel.getCurrentValue(),
                              smoothers.inputLevelLeft.getCurrentValue(),
                              smoothers.inputLevelRight.getCurrentValue(),
                              smoothers.outputLevelLeft.getCurrentValue(),
                              smoothers.outputLevelRight.getCurrentValue(),
                              inputDb,
                              gainReductionDb,
                              compressedDb,
                              bypassed);

    // The simple face, shown or not.
    simpleGui.updateMeters (smoothers.overallInputLevel.getCurrentValue(), bypassed ? 0.0f : gainReductionDb);
}
