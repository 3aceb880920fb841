#include "BenchmarkSignals.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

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

void setPlain (juce::AudioProcessorValueTreeState& tree, const char* id, float value)
{
    auto* parameter = tree.getParameter (id);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}
} // namespace

const juce::AudioBuffer<float>& musicLikeSignal()
{
    static const auto signal = makeMusicLikeSignal();
    return signal;
}

void SignalCursor::next (juce::AudioBuffer<float>& block, int numSamples)
{
    const auto& signal = musicLikeSignal();

    for (int done = 0; done < numSamples;)
    {
        if (position >= signal.getNumSamples())
            position = 0;

        const int count = juce::jmin (numSamples - done, signal.getNumSamples() - position);

        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, done, signal, channel, position, count);

        position += count;
        done += count;
    }
}

const char* nameOf (Interface face)
{
    return face == Interface::advanced ? "advanced" : "simple";
}

void setUp (OrvCompressorAudioProcessor& processor, Interface face, int factor, int blockSize)
{
    auto& main = processor.mainParameters;
    auto& small = processor.smallUIParameters;

    // The switches choose the factor (with neither 4x nor 8x on, 2x); the first prepare readies
    // every factor.
    if (face == Interface::advanced)
    {
        setPlain (main, "simpleInterface", 0.0f);
        setPlain (main, "threshold", -30.0f);
        setPlain (main, "oversampling", factor > 1 ? 1.0f : 0.0f);
        setPlain (main, "os4X", factor == 4 ? 1.0f : 0.0f);
        setPlain (main, "os8X", factor == 8 ? 1.0f : 0.0f);
    }
    else
    {
        setPlain (small, "oversampleSmallUI", factor > 1 ? 1.0f : 0.0f);
        setPlain (small, "os4XSmallUI", factor == 4 ? 1.0f : 0.0f);
        setPlain (small, "os8XSmallUI", factor == 8 ? 1.0f : 0.0f);
    }

    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    processor.timerCallback();

    // The first blocks write the simple interface's pinned values and copy the switches.
    juce::AudioBuffer<float> block (4, blockSize);
    juce::MidiBuffer midi;
    SignalCursor cursor;
    block.clear();

    for (int warmUp = 0; warmUp < 4; ++warmUp)
    {
        cursor.next (block, blockSize);
        processor.processBlock (block, midi);
    }

    const bool inForce = factor == 1 ? ! processor.compressor.oversamplingOn
                                     : processor.compressor.oversamplingOn && processor.compressor.getOversamplerFactor() == factor;

    if (! inForce)
    {
        std::fprintf (stderr, "benchmark set-up: factor %d is not in force\n", factor);
        std::abort();
    }
}

std::string setUpLike (juce::dsp::Compressor<float>& compressor, const OrvCompressorAudioProcessor& processor, int blockSize)
{
    const auto& stage = processor.compressor.reductionStage;
    const float threshold = stage.thresholdDb;
    const float ratio = juce::jmax (1.0f, (float) stage.ratio);
    const float attackMs = stage.attackSeconds * 1000.0f;
    const float releaseMs = std::isfinite (stage.releaseSeconds) ? stage.releaseSeconds * 1000.0f : 1000.0f;

    compressor.setThreshold (threshold);
    compressor.setRatio (ratio);
    compressor.setAttack (attackMs);
    compressor.setRelease (releaseMs);
    compressor.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });

    return juce::String::formatted ("%.1f dB, %.2f:1, %.1f ms, %.0f ms", threshold, ratio, attackMs, releaseMs).toStdString();
}

std::unique_ptr<juce::dsp::Oversampling<float>> makeOversampler (int factor, int blockSize)
{
    const auto order = (size_t) (factor == 8 ? 3 : factor == 4 ? 2 : 1);
    auto oversampler = std::make_unique<juce::dsp::Oversampling<float>> (
        2, order, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampler->initProcessing ((size_t) blockSize);
    return oversampler;
}

void upAndDown (juce::dsp::Oversampling<float>& oversampler, juce::AudioBuffer<float>& block, int numSamples)
{
    juce::dsp::AudioBlock<float> audio (block.getArrayOfWritePointers(), 2, (size_t) numSamples);
    const auto upsampled = oversampler.processSamplesUp (audio);
    juce::ignoreUnused (upsampled);
    oversampler.processSamplesDown (audio);
}
} // namespace Bench
