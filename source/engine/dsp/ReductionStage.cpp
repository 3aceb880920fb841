#include "engine/dsp/ReductionStage.h"

#include <cmath>

float timeConstantCoefficient (float sampleRate, float seconds, float oversamplingFactor) noexcept
{
    const float samples = sampleRate * seconds * oversamplingFactor;
    return 1.0f - static_cast<float> (std::exp (static_cast<double> (-1.0f / samples)));
}

float ReductionStage::coefficientFor (float seconds) const noexcept
{
    return timeConstantCoefficient (static_cast<float> (sampleRate), seconds, oversamplingFactor);
}

void ReductionStage::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    attackCoefficient = coefficientFor (attackSeconds);
    releaseCoefficient = coefficientFor (releaseSeconds);
}

void ReductionStage::setRatio (float newRatio)
{
    ratio.store (newRatio, std::memory_order_relaxed);
    slope = 1.0f / newRatio - 1.0f;
}

void ReductionStage::setThreshold (float newThresholdDb)
{
    thresholdDb.store (newThresholdDb, std::memory_order_relaxed);
}

void ReductionStage::setKneeWidth (float newKneeWidthDb)
{
    kneeWidthDb.store (newKneeWidthDb, std::memory_order_relaxed);
    halfKneeWidthDb = newKneeWidthDb * 0.5f;
}

void ReductionStage::setAttackMs (float milliseconds)
{
    attackSeconds = milliseconds / 1000.0f;
    attackCoefficient = coefficientFor (attackSeconds);
}

void ReductionStage::setReleaseMs (float milliseconds)
{
    releaseSeconds = milliseconds / 1000.0f;
    releaseCoefficient = coefficientFor (releaseSeconds);
}

void ReductionStage::holdRelease()
{
    releaseSeconds = std::numeric_limits<float>::infinity();
    releaseCoefficient = 0.0f;
}

void ReductionStage::renderReductionDb (const float* detector, float* output, int numSamples)
{
    // One copy of the curve for the whole block. The deepest reduction is published once, at
    // the end: a meter that reads it while a block renders sees the last block's value.
    const float threshold = thresholdDb.load (std::memory_order_relaxed);
    const float halfKnee = halfKneeWidthDb;
    const float kneeWidth = kneeWidthDb.load (std::memory_order_relaxed);
    const float curveSlope = slope;
    const float limit = reductionLimitDb;
    const float attack = attackCoefficient;
    const float release = releaseCoefficient;

    float reduction = smoothedReductionDb;
    float deepest = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        const float levelDb = 20.0f * static_cast<float> (std::log10 (static_cast<double> (std::abs (detector[i]))));
        const float overshoot = levelDb - threshold;

        float curve;

        if (overshoot <= -halfKnee)
            curve = 0.0f;
        else if (overshoot <= halfKnee)
            curve = curveSlope * 0.5f * (overshoot + halfKnee) * (overshoot + halfKnee) / kneeWidth;
        else
            curve = overshoot * curveSlope;

        // A NaN curve (from a NaN detector sample) fails the comparison and lands on the
        // floor: the smoothing state stays finite whatever the input carried.
        const float target = curve >= limit ? curve : limit;

        const float difference = target - reduction;
        reduction += difference * (difference < 0.0f ? attack : release);
        output[i] = reduction;

        if (reduction < deepest)
            deepest = reduction;
    }

    smoothedReductionDb = reduction;
    deepestReductionDb.store (deepest);
}

void ReductionStage::renderGains (const float* detector, float* output, int numSamples)
{
    renderReductionDb (detector, output, numSamples);

    for (int i = 0; i < numSamples; ++i)
        output[i] = static_cast<float> (std::pow (10.0, static_cast<double> (output[i] * 0.05f)));
}
