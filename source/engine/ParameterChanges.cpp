#include "engine/PluginProcessor.h"

// A listener runs on whichever thread changed the parameter: the message thread for the editor,
// the host's threads for automation, the audio thread for the simple interface's own writes,
// possibly while a block is being processed. So it writes nothing the audio thread uses: every
// change reaches the compressor, the mixer and the output stages through the per-block update,
// on the audio thread, before the block that follows it.
void OrvCompressorAudioProcessor::parameterChanged (const juce::String&, float) {}

// Keeps the oversampler at the factor the switches of the active interface choose (4x wins when
// both are on; with neither on, the factor in force stays), whoever set them: the editor, the
// host or a restored state. The editor's request only says that a switch moved; the switches
// themselves decide. Then the host learns the latency of the path they choose.
void OrvCompressorAudioProcessor::timerCallback()
{
    const auto chosenFactor = compressor.chosenOversamplerFactor();

    if (chosenFactor != 0)
    {
        if (chosenFactor != compressor.getOversamplerFactor())
        {
            suspendProcessing (true);

            {
                const juce::ScopedLock lock (oversamplerLock);

                // A host thread's prepareToPlay may have built the chosen factor meanwhile.
                if (chosenFactor != compressor.getOversamplerFactor())
                    compressor.rebuildOversampler (chosenFactor == 4 ? 2 : 3);
            }

            suspendProcessing (false);
        }

        oversamplingChangeRequested = false;
    }

    updateReportedLatency();
}
