#include "engine/PluginProcessor.h"

// Runs on whichever thread changed the parameter: the message thread for the editor, the host's
// threads for automation, the audio thread when the per-block update writes the simple
// interface's parameters. Writes single 32-bit fields without a lock; the next block's
// per-block update writes the gain computer's fields again in any case.
void OrvCompressorAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    auto& stage = compressor.reductionStage;

    if (parameterID == "ratio")
        stage.setRatio (newValue);
    else if (parameterID == "threshold")
        stage.setThreshold (newValue);
    else if (parameterID == "attack")
        stage.setAttackMs (newValue);
    else if (parameterID == "release")
        stage.setReleaseMs (newValue);
    else if (parameterID == "output")
        outputGain.setGainDecibels (newValue);
    else if (parameterID == "knee")
        stage.setKneeWidth (newValue);
    else if (parameterID == "mix")
        compressor.setMix (newValue);
    else if (parameterID == "limitGr")
        stage.reductionLimitDb = newValue;
    else if (parameterID == "autoRelease")
        compressor.applyAutoRelease();
    else if (parameterID == "autoAttack")
        compressor.applyAutoAttack();
    else if (parameterID == "autoKnee")
        compressor.applyAutoKnee();
}

// Serves the editor's request to rebuild the oversampler at the 4x or 8x choice of the last
// processed block. A request with neither choice on waits for a later tick.
void OrvCompressorAudioProcessor::timerCallback()
{
    if (! oversamplingChangeRequested)
        return;

    int order = 0;

    if (compressor.use4xOversampling)
        order = 2;
    else if (compressor.use8xOversampling)
        order = 3;
    else
        return;

    suspendProcessing (true);
    compressor.rebuildOversampler (order);
    suspendProcessing (false);

    oversamplingChangeRequested = false;
}
