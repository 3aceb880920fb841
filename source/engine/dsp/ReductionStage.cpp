#include "engine/dsp/ReductionStage.h"

#include "engine/dsp/DecibelKernels.h"

#include <cmath>

namespace
{
/** Whether a result kept for input a serves input b: the same value with the same sign, so
    that -0 and +0 differ; a NaN matches nothing, and its result is worked out again. */
bool sameInput (float a, float b) noexcept
{
    return a == b && std::signbit (a) == std::signbit (b);
}
} // namespace

float timeConstantCoefficient (float sampleRate, float seconds, float oversamplingFactor) noexcept
{
    const float samples = sampleRate * seconds * oversamplingFactor;
    return 1.0f - static_cast<float> (std::exp (static_cast<double> (-1.0f / samples)));
}

float ReductionStage::coefficientFor (float seconds) const noexcept
{
    // The per-block update sets the attack and the release every block, mostly to the times
    // they had: the last two coefficients are kept with what they were computed from.
    const float rate = static_cast<float> (sampleRate);

    for (const auto& known : knownCoefficients)
        if (sameInput (known.seconds, seconds) && sameInput (known.sampleRate, rate) && sameInput (known.oversamplingFactor, oversamplingFactor))
            return known.coefficient;

    const float coefficient = timeConstantCoefficient (rate, seconds, oversamplingFactor);
    knownCoefficients[1] = knownCoefficients[0];
    knownCoefficients[0] = { rate, seconds, oversamplingFactor, coefficient };
    return coefficient;
}

void ReductionStage::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    attackCoefficient = coefficientFor (attackSeconds);
    releaseCoefficient = coefficientFor (releaseSeconds);
    reset();
}

void ReductionStage::reset() noexcept
{
    smoothedReductionDb = 0.0f;
    deepestReductionDb.store (0.0f);
}

void ReductionStage::setSmoothing (const Smoothing& s) noexcept
{
    smoothedReductionDb = s.reductionDb;
    attackCoefficient = s.attackCoefficient;
    releaseCoefficient = s.releaseCoefficient;
}

ReductionStage::Smoothing ReductionStage::smoothingAtFactor (float factor, float reductionDb) const noexcept
{
    const float rate = static_cast<float> (sampleRate);
    return { reductionDb, timeConstantCoefficient (rate, attackSeconds, factor), timeConstantCoefficient (rate, releaseSeconds, factor) };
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

ReductionStage::BlockSettings ReductionStage::settingsForBlock() const noexcept
{
    BlockSettings block;
    block.curve.thresholdDb = thresholdDb.load (std::memory_order_relaxed);
    block.curve.halfKneeWidthDb = halfKneeWidthDb;
    block.curve.kneeWidthDb = kneeWidthDb.load (std::memory_order_relaxed);
    block.curve.slope = slope;
    block.curve.reductionLimitDb = reductionLimitDb;

    // The bound depends on the threshold and the half knee alone, which mostly stay.
    auto& known = knownKneeBound;

    if (! (sameInput (known.thresholdDb, block.curve.thresholdDb) && sameInput (known.halfKneeWidthDb, block.curve.halfKneeWidthDb)))
        known = { block.curve.thresholdDb, block.curve.halfKneeWidthDb, DecibelKernels::magnitudeBelowKnee (block.curve) };

    block.magnitudeBelowKnee = known.magnitude;
    block.attack = attackCoefficient;
    block.release = releaseCoefficient;

    // With both coefficients finite and non-negative (sign bit clear), a step's two candidate
    // products have the sign of the step, and rounding keeps their order: a deepening step
    // (below 0) gives the attacked value on the side of the larger coefficient, any other
    // step the released value on the side of the smaller one. Equal candidates are equal to
    // the bit, NaN ones too (both come from the same NaN).
    const auto usable = [] (float coefficient)
    {
        return std::isfinite (coefficient) && ! std::signbit (coefficient);
    };

    if (usable (block.attack) && usable (block.release))
        block.choice = block.attack >= block.release ? Choice::lower : Choice::higher;

    return block;
}

void ReductionStage::renderReductionDb (const float* detector, float* output, int numSamples)
{
    NothingAlongside nothing;
    render<false> (detector, output, numSamples, nothing);
}
