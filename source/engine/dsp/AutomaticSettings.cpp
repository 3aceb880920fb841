#include "engine/dsp/SimpleCompressor.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace
{
constexpr float levelFloorDb = -100.0f;
constexpr float lowestAutoThresholdDb = -45.0f;
constexpr float highestAutoThresholdDb = -8.0f;
} // namespace

// Automatic threshold: a one-second follower, in dB, on the cells' peaks. At the end of each
// cell it moves on by a cell towards the level of the cell before, then turns towards the level
// of the cell that ends; the threshold in force is where it stands, held between -45 and -8 dB.
float SimpleCompressor::autoThresholdDb() const noexcept
{
    return std::max (lowestAutoThresholdDb, std::min (highestAutoThresholdDb, levelSmoother.getCurrentValue()));
}

void SimpleCompressor::advanceLevelFollower (int cellLength) noexcept
{
    const float peak = std::exchange (cellPeak, 0.0f);

    if (simpleInterfaceParam->get())
        return;

    // A silent cell, and a cell with a sample that is not a finite number, count as the floor.
    float levelDb = levelFloorDb;

    if (peak > 0.0f && std::isfinite (peak))
        levelDb = std::max (20.0f * static_cast<float> (std::log10 (static_cast<double> (peak))), levelFloorDb);

    levelSmoother.skip (cellLength);
    levelSmoother.setTargetValue (levelDb);
}

// A low threshold gives a wide knee and a high ratio, a high threshold a narrow knee and a low
// ratio: knee 60 .. 1 dB and ratio 20 .. 1 over thresholds of -60 .. 0 dB.
void SimpleCompressor::applyAutoKnee()
{
    const float heightAboveFloor = reductionStage.thresholdDb.load (std::memory_order_relaxed) - (-60.0f);

    reductionStage.setKneeWidth (60.0f - (heightAboveFloor * 59.0f) / 60.0f);
    reductionStage.setRatio (20.0f - (heightAboveFloor * 19.0f) / 60.0f);
}

// An estimate, from the settings in force, of the gain that makes up for the compression.
float SimpleCompressor::computeAutoMakeupDb() const
{
    const auto& stage = reductionStage;
    const bool simple = simpleInterfaceParam->get();

    const std::array<float, 8> settings { simple ? 1.0f : 0.0f,
                                          simple ? mixSmallUIParam->get() : mixParam->get(),
                                          simple ? kneeSmallUIParam->get() : kneeParam->get(),
                                          stage.attackSeconds,
                                          stage.releaseSeconds,
                                          stage.ratio.load (std::memory_order_relaxed),
                                          stage.thresholdDb.load (std::memory_order_relaxed),
                                          stage.reductionLimitDb };

    // Most blocks have the settings of the block before: the estimate is kept with them.
    if (std::memcmp (settings.data(), knownMakeup.settings.data(), sizeof (settings)) == 0)
        return knownMakeup.makeupDb;

    const float mix = settings[1];
    const float knee = settings[2];

    const float kneeFactor = ((knee - 1.0f) / 59.0f) * 0.29999995f + 1.0f;

    const float attack = settings[3] - 0.0001f;
    const float e = static_cast<float> (std::exp (static_cast<double> ((attack / 0.0999f) * -10.0f)));
    const float attackFactor = std::max (2.0f, 10.0f - (1.0f - e) * 8.0f);

    const float release = (settings[4] - 0.001f) / 1.499f;
    const float b = (attack * 0.1f) / 0.0999f + 0.1f;
    const float releaseFactor = std::min (b, static_cast<float> (std::pow (static_cast<double> (b / 0.1f), static_cast<double> (release))) * 0.1f);

    const float ratioInForce = settings[5];
    const float ratio = ratioInForce > 1.0f ? ratioInForce : 1.0001f;
    const float threshold = std::abs (settings[6]);

    float compression = (threshold - (threshold / ratio - 1.0f)) * 0.5f;

    if (compression <= 1.0f)
        compression = 0.0f;

    compression = static_cast<float> (static_cast<double> (compression) * 0.75);

    const float makeupDb = std::min (-settings[7], compression) * attackFactor * releaseFactor * mix * kneeFactor;
    knownMakeup = { settings, makeupDb };
    return makeupDb;
}

// The crest factor's smoothed times go into the gain computer.
void SimpleCompressor::applyAutoAttack()
{
    reductionStage.setAttackMs (static_cast<float> (crestFactorDetector.smoothedAttackSeconds * 1000.0));
}

void SimpleCompressor::applyAutoRelease()
{
    reductionStage.setReleaseMs (static_cast<float> (crestFactorDetector.smoothedReleaseSeconds * 1000.0));
}
