#include "engine/PluginProcessor.h"

// The latency of the path the switches of the active interface choose reaches the host from
// prepareToPlay, on whichever thread the host prepares, and from the timer when a switch moves
// while the plug-in runs. The two never report at once, and the framework's latency field is
// written only when the latency changes, so a host thread that reads it after preparing does
// not meet the timer's write.
void OrvCompressorAudioProcessor::timerCallback()
{
    updateReportedLatency();

    // The audio uses the simple interface's preset at once; its values reach the parameters,
    // and through them the host and the editor, from here, never from the audio thread.
    compressor.writePresetValues();
}

void OrvCompressorAudioProcessor::updateReportedLatency()
{
    const juce::ScopedLock lock (latencyReportLock);
    const auto latency = compressor.chosenPathLatencySamples();

    if (latency == reportedLatencySamples.load())
        return;

    reportedLatencySamples.store (latency);
    setLatencySamples (latency);
}
