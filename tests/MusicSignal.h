#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>
#include <functional>

/** White noise from -1 to 1 as a function of an index: the same numbers on every run. */
inline float hashedNoise (std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return (float) (x & 0xffffff) / (float) 0x800000 - 1.0f;
}

/** Music-like audio at the given rate, different on each channel: a kick, a snare and hi-hats at
    120 bpm over a bass line, a quiet stretch every 24 beats and a silent gap at the end of every
    eighth beat, so that the crest factor, the level and the gain reduction all move. */
inline std::function<float (int, int)> drumsAndBass (double sampleRate)
{
    return [sampleRate] (int channel, int sample)
    {
        const double t = sample / sampleRate;
        const double beat = 0.5;
        const double inBeat = std::fmod (t, beat);
        const int beatIndex = (int) (t / beat);

        if (std::fmod (t, 8 * beat) >= 7.5 * beat)
            return 0.0f;

        const double level = (beatIndex / 8) % 3 == 1 ? 0.15 : 1.0;

        const auto noise = [] (std::uint32_t x) { return (double) hashedNoise (x); };

        const double twoPi = juce::MathConstants<double>::twoPi;
        const double kick = 0.8 * std::exp (-inBeat * 18.0) * std::sin (twoPi * (50.0 + 80.0 * std::exp (-inBeat * 30.0)) * inBeat);
        const double snare = beatIndex % 2 == 1 ? 0.5 * std::exp (-inBeat * 25.0) * noise ((std::uint32_t) (sample * 2 + channel)) : 0.0;
        const double hat = 0.15 * std::exp (-std::fmod (t, beat / 4) * 120.0) * noise ((std::uint32_t) (sample * 7 + 3 + channel));
        const double bass = 0.35 * (0.6 + 0.4 * std::sin (t * 3.1)) * std::sin (twoPi * (beatIndex % 4 < 2 ? 55.0 : 73.4) * t);

        return (float) (level * (kick + snare + hat + bass));
    };
}
