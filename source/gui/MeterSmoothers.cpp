/*
 * Turns each tick's levels in dB into the smoothed values the meters show, five
 * LinearSmoothedValue ramps in all. Each update first advances its smoother by one tick's worth of
 * steps and then sets the new target, so every call moves the shown value, even with no new level.
 * At 44100 Hz the ramp is floor(0.3 x 44100) = 13230 steps, which the 256 steps of each tick cover
 * in about 52 ticks. Until prepare gives the smoothers a ramp length, each new target is taken at
 * once.
 */
#include "gui/MeterSmoothers.h"

namespace Gui
{
namespace
{
constexpr int stepsPerTick = 256;
constexpr float floorDb = -60.0f;
constexpr double meterRampSeconds = 0.3;

using Smoother = juce::LinearSmoothedValue<float>;

/** A higher level is taken at once; a lower one starts a ramp down to it. */
void followLevel (Smoother& smoother, float levelDb)
{
    // A new lower target starts a full-length ramp from the current value. A level equal to the
    // current one counts as higher and is set directly.
    if (smoother.getCurrentValue() > levelDb)
        smoother.setTargetValue (levelDb);
    else
        smoother.setCurrentAndTargetValue (levelDb);
}

void updateChannelPair (Smoother& left, Smoother& right, float levelDb, int channel, bool bypassed)
{
    // One call advances both smoothers while bypassed. The editor calls once per channel each
    // tick, so each smoother takes 512 steps a tick. Repeating the same floor target does not
    // restart the ramp.
    if (bypassed)
    {
        left.skip (stepsPerTick);
        right.skip (stepsPerTick);
        left.setTargetValue (floorDb);
        right.setTargetValue (floorDb);
        return;
    }

    // Any other channel is ignored; only the bypass case above uses neither channel.
    if (channel != 0 && channel != 1)
        return;

    auto& smoother = channel == 0 ? left : right;
    // The step comes before the new target, so the first step of this tick still moves toward the
    // previous target.
    smoother.skip (stepsPerTick);
    followLevel (smoother, levelDb);
}
} // namespace

MeterSmoothers::MeterSmoothers()
{
    for (auto* smoother : { &outputLevelLeft, &outputLevelRight, &overallInputLevel, &inputLevelLeft, &inputLevelRight })
        smoother->setCurrentAndTargetValue (floorDb);
}

void MeterSmoothers::prepare (double sampleRate)
{
    // A ramp of floor (0.3 x rate) steps, each value moved to its target.
    for (auto* smoother : { &outputLevelLeft, &outputLevelRight, &overallInputLevel, &inputLevelLeft, &inputLevelRight })
        smoother->reset (sampleRate, meterRampSeconds);
}

void MeterSmoothers::updateOverallInputLevel (float levelDb, bool bypassed)
{
    // The step comes before the bypass test, so a bypassed tick takes this step and the one below:
    // twice the steps of a normal tick.
    overallInputLevel.skip (stepsPerTick);

    if (bypassed)
    {
        overallInputLevel.skip (stepsPerTick);
        overallInputLevel.setTargetValue (floorDb);
        return;
    }

    followLevel (overallInputLevel, levelDb);
}

void MeterSmoothers::updateInputLevel (float levelDb, int channel, bool bypassed)
{
    updateChannelPair (inputLevelLeft, inputLevelRight, levelDb, channel, bypassed);
}

void MeterSmoothers::updateOutputLevel (float levelDb, int channel, bool bypassed)
{
    updateChannelPair (outputLevelLeft, outputLevelRight, levelDb, channel, bypassed);
}
} // namespace Gui
