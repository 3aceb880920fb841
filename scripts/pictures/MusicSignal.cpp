#include "MusicSignal.h"

#include <cmath>

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;
constexpr double beatsPerSecond = 2.0; // 120 bpm

/** A tone with a handful of harmonics falling off as 1/n: a soft saw. */
double softSaw (double phase)
{
    double sum = 0.0;

    for (int harmonic = 1; harmonic <= 6; ++harmonic)
        sum += std::sin (phase * harmonic) / harmonic;

    return sum * 0.6;
}
} // namespace

MusicSignal::MusicSignal (double rate) : sampleRate (rate) {}

float MusicSignal::noise() noexcept
{
    noiseState = noiseState * 1664525u + 1013904223u;
    return (float) (noiseState >> 8) / (float) (1u << 24) * 2.0f - 1.0f;
}

void MusicSignal::render (juce::AudioBuffer<float>& block, int numSamples)
{
    const int channels = juce::jmin (2, block.getNumChannels());

    for (int i = 0; i < numSamples; ++i, ++position)
    {
        const double t = (double) position / sampleRate;
        const double beats = t * beatsPerSecond;
        const double beatTime = (beats - std::floor (beats)) / beatsPerSecond;     // seconds since the beat
        const double eighth = beats * 2.0;
        const double eighthTime = (eighth - std::floor (eighth)) / (2.0 * beatsPerSecond);
        const int beatIndex = (int) std::floor (beats);
        const bool offBeat = ((int) std::floor (eighth) % 2) == 1;

        // Kick: a falling sine on every beat.
        const double kickPhase = twoPi * (45.0 * beatTime + 65.0 * 0.03 * (1.0 - std::exp (-beatTime / 0.03)));
        const double kick = 0.85 * std::sin (kickPhase) * std::exp (-beatTime / 0.16);

        // Snare on beats two and four: noise and a short tone.
        const float white = noise();
        double snare = 0.0;

        if (beatIndex % 2 == 1)
            snare = (0.32 * white + 0.25 * std::sin (twoPi * 190.0 * beatTime)) * std::exp (-beatTime / 0.09);

        // Hats on the off-beat eighths: the noise's difference is bright.
        const float bright = white - lastNoise;
        lastNoise = white;
        const double hat = offBeat ? 0.12 * bright * std::exp (-eighthTime / 0.025) : 0.0;

        // Bass: A, then F, a bar each, plucked on every eighth.
        const double bassHz = ((int) std::floor (beats / 4.0) % 2 == 0) ? 55.0 : 43.65;
        const double bass = 0.3 * softSaw (twoPi * bassHz * t) * (0.35 + 0.65 * std::exp (-eighthTime / 0.12));

        // A sustained chord, slightly apart in the two channels.
        const double chordHz[] = { 220.0, 261.63, 329.63, 392.0 };

        for (int channel = 0; channel < channels; ++channel)
        {
            double chord = 0.0;

            for (const auto hz : chordHz)
                chord += std::sin (twoPi * hz * (1.0 + 0.0015 * channel) * t + channel);

            const double sample = kick + snare + hat + bass + 0.045 * chord * (1.0 + 0.3 * std::sin (twoPi * 0.25 * t));
            block.setSample (channel, i, (float) std::tanh (sample));
        }
    }
}
