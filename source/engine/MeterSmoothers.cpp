#include "engine/PluginProcessor.h"

// The editor's timer drives these once per 5 ms tick with the levels it measured. A meter rises
// at once and falls along its 0.3 s ramp; while bypassed it falls toward -60 dB, twice as fast.
// Only the tick touches the smoothers: a prepareToPlay on a host thread leaves its sample rate
// for the next update to reset them with, so the two never meet inside a smoother.

namespace
{
constexpr int stepsPerTick = 256;
constexpr float bypassedLevelDb = -60.0f;
constexpr double meterRampSeconds = 0.3;

using Smoother = juce::LinearSmoothedValue<float>;

/** A higher level is taken at once; a lower one starts a ramp down to it. */
void followLevel (Smoother& smoother, float levelDb)
{
    if (smoother.getCurrentValue() > levelDb)
        smoother.setTargetValue (levelDb);
    else
        smoother.setCurrentAndTargetValue (levelDb);
}

void updateChannelPair (Smoother& left, Smoother& right, float levelDb, int channel, bool bypassed)
{
    if (bypassed)
    {
        left.skip (stepsPerTick);
        right.skip (stepsPerTick);
        left.setTargetValue (bypassedLevelDb);
        right.setTargetValue (bypassedLevelDb);
        return;
    }

    if (channel != 0 && channel != 1)
        return;

    auto& smoother = channel == 0 ? left : right;
    smoother.skip (stepsPerTick);
    followLevel (smoother, levelDb);
}
} // namespace

void OrvCompressorAudioProcessor::takeMeterReset()
{
    const auto sampleRate = meterResetRate.exchange (-1.0);

    if (sampleRate < 0.0)
        return;

    // A ramp of floor (0.3 x rate) steps, each value moved to its target.
    for (auto* smoother : { &outputLevelLeft, &outputLevelRight, &overallInputLevel, &inputLevelLeft, &inputLevelRight })
        smoother->reset (sampleRate, meterRampSeconds);
}

void OrvCompressorAudioProcessor::updateOverallInputLevel (float levelDb)
{
    takeMeterReset();
    overallInputLevel.skip (stepsPerTick);

    if (compressor.bypassParam->get())
    {
        overallInputLevel.skip (stepsPerTick);
        overallInputLevel.setTargetValue (bypassedLevelDb);
        return;
    }

    followLevel (overallInputLevel, levelDb);
}

void OrvCompressorAudioProcessor::updateInputLevel (float levelDb, int channel)
{
    takeMeterReset();
    updateChannelPair (inputLevelLeft, inputLevelRight, levelDb, channel, compressor.bypassParam->get());
}

void OrvCompressorAudioProcessor::updateOutputLevel (float levelDb, int channel)
{
    takeMeterReset();
    updateChannelPair (outputLevelLeft, outputLevelRight, levelDb, channel, compressor.bypassParam->get());
}
