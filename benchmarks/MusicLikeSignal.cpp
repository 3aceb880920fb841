#include "MusicLikeSignal.h"

#include <cmath>

namespace Bench
{
namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr int lengthSeconds = 60;
constexpr double tempoBpm = 120.0;

juce::AudioBuffer<float> makeMusicLikeSignal()
{
    const int length = (int) sampleRate * lengthSeconds;
    juce::AudioBuffer<float> signal (2, length);

    const double beatSamples = sampleRate * 60.0 / tempoBpm;
    const double chordRoots[] = { 110.0, 87.307, 130.813, 97.999 }; // A, F, C, G
    const double leadNotes[] = { 440.0, 523.251, 587.330, 659.255, 783.991 };

    juce::Random random (14);
    float previousNoise = 0.0f;
    float peak = 0.0f;

    for (int i = 0; i < length; ++i)
    {
        const double t = (double) i / sampleRate;
        const int beat = (int) ((double) i / beatSamples);
        const double sinceBeat = ((double) i - beat * beatSamples) / sampleRate;
        const double sinceEighth = std::fmod (sinceBeat, 0.25);
        const double root = chordRoots[(beat / 4) % 4];
        const auto noise = random.nextFloat() * 2.0f - 1.0f;

        // Kick on every beat: a falling sine; snare on beats two and four: noise and a tone.
        const double kick = 0.8 * std::exp (-sinceBeat / 0.12)
                          * std::sin (twoPi * (50.0 * sinceBeat + 70.0 * 0.03 * (1.0 - std::exp (-sinceBeat / 0.03))));
        const double snare = beat % 2 == 1 ? 0.4 * std::exp (-sinceBeat / 0.09) * (0.6 * noise + 0.4 * std::sin (twoPi * 190.0 * sinceBeat))
                                           : 0.0;

        // Hi-hat on the eighths: differentiated noise, a short decay.
        const double hat = 0.12 * std::exp (-sinceEighth / 0.025) * 0.5 * (double) (noise - previousNoise);
        previousNoise = noise;

        // Bass on the eighths: five harmonics of the chord's root.
        double bass = 0.0;

        for (int k = 1; k <= 5; ++k)
            bass += std::sin (twoPi * k * root * t) / k;

        bass *= 0.18 * std::exp (-sinceEighth / 0.2);

        // Chords two octaves up, slightly detuned between the channels, breathing slowly.
        const double swell = 0.05 * (1.0 + 0.3 * std::sin (twoPi * 0.25 * t));
        double chordLeft = 0.0, chordRight = 0.0;

        for (const double interval : { 2.0, 2.52, 3.0 })
        {
            chordLeft += std::sin (twoPi * root * interval * t);
            chordRight += std::sin (twoPi * root * interval * 1.003 * t);
        }

        // A lead note every two beats, with vibrato, mostly on the right.
        const int note = beat / 2;
        const double sinceNote = ((double) i - note * 2 * beatSamples) / sampleRate;
        const double leadFrequency = leadNotes[(note * 7 + 3) % 5];
        const double vibrato = 0.004 * std::sin (twoPi * 5.5 * t);
        const double leadEnvelope = (1.0 - std::exp (-sinceNote / 0.01)) * std::exp (-sinceNote / 0.4);
        const double lead = 0.14 * leadEnvelope
                          * (std::sin (twoPi * leadFrequency * (1.0 + vibrato) * sinceNote)
                             + 0.3 * std::sin (twoPi * 2.0 * leadFrequency * (1.0 + vibrato) * sinceNote));

        const auto left = (float) (kick + 0.9 * snare + 0.6 * hat + bass + swell * chordLeft + 0.3 * lead);
        const auto right = (float) (kick + snare + hat + bass + swell * chordRight + 0.8 * lead);

        signal.setSample (0, i, left);
        signal.setSample (1, i, right);
        peak = juce::jmax (peak, std::abs (left), std::abs (right));
    }

    signal.applyGain (0.89f / peak);
    return signal;
}
} // namespace

const juce::AudioBuffer<float>& musicLikeSignal()
{
    static const auto signal = makeMusicLikeSignal();
    return signal;
}
} // namespace Bench
