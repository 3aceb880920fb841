#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <limits>

/** Smoothing coefficient for a time constant, in single precision:
    1 - exp (-1 / (sampleRate * seconds * oversamplingFactor)).
    The product is formed left to right in float; +infinity seconds gives 0, 0 seconds gives 1. */
float timeConstantCoefficient (float sampleRate, float seconds, float oversamplingFactor) noexcept;

/** The compressor's gain computer.

    Turns a detector signal into per-sample gains: the level of each sample in dB, a static
    soft-knee curve with a floor, and attack/release smoothing of the gain reduction in the dB
    domain. It also keeps the threshold, knee, ratio, floor and time constants in force, which
    the parameter listener, the per-block update and the automatic settings write.
*/
class ReductionStage
{
public:
    ReductionStage() = default;

    void prepare (double newSampleRate);

    void setRatio (float newRatio);
    void setThreshold (float newThresholdDb);
    void setKneeWidth (float newKneeWidthDb);
    void setAttackMs (float milliseconds);
    void setReleaseMs (float milliseconds);

    /** Freezes the release: the reduction can still deepen but does not recover. */
    void holdRelease();

    /** Writes the smoothed gain reduction in dB for each detector sample. */
    void renderReductionDb (const float* detector, float* output, int numSamples);

    /** Like renderReductionDb, then turns each value into a linear gain factor. */
    void renderGains (const float* detector, float* output, int numSamples);

    /** Coefficient for a time in seconds at this stage's sample rate and oversampling factor. */
    float coefficientFor (float seconds) const noexcept;

    double sampleRate = 0.0;
    float oversamplingFactor = 1.0f;

    juce::AudioParameterFloat* limitGrParam = nullptr;
    juce::AudioParameterFloat* limitGrSmallUIParam = nullptr;

    // The curve in force. Written on the audio thread only; the editor reads the knee width,
    // threshold and ratio for its histogram, so those three are atomic.
    std::atomic<float> kneeWidthDb { 0.0f };
    float halfKneeWidthDb = 0.0f;
    std::atomic<float> thresholdDb { 0.0f };
    float attackSeconds = 0.01f;
    float releaseSeconds = 0.15f;
    float slope = -0.8f;
    std::atomic<float> ratio { 5.0f };

    /** Deepest smoothed reduction of the last rendered block (0 dB or below), stored once at the
        end of each block; read by the editor's meters and by the release hold. */
    std::atomic<float> deepestReductionDb { 0.0f };

    float smoothedReductionDb = 0.0f;
    float reductionLimitDb = -60.0f;
    float attackCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;

private:
    /** A coefficient and the inputs it was computed from (NaN inputs never match). */
    struct KnownCoefficient
    {
        float sampleRate = std::numeric_limits<float>::quiet_NaN();
        float seconds = 0.0f;
        float oversamplingFactor = 0.0f;
        float coefficient = 0.0f;
    };

    mutable std::array<KnownCoefficient, 2> knownCoefficients {};
};
