/*
 * Supplies the speed benchmarks' shared pieces. A cursor loops the music-like signal into stereo
 * blocks. setUp sets a processor's parameters, prepares it, runs warm-up blocks and aborts unless
 * the requested oversampling factor is in force. The other functions build JUCE's compressor and
 * oversampler as reference processors. setUpLike reads the processor's reduction stage, so its
 * settings reflect a set-up only once setUp has run on that processor.
 */
#include "BenchmarkSignals.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Bench
{
namespace
{
// Takes the plain value (dB, or 0/1 for switches) and converts it to the 0..1 range before setting
// it; only the debug assertion checks that the id exists.
void setPlain (juce::AudioProcessorValueTreeState& tree, const char* id, float value)
{
    auto* parameter = tree.getParameter (id);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}
} // namespace

void SignalCursor::next (juce::AudioBuffer<float>& block, int numSamples)
{
    const auto& signal = musicLikeSignal();

    // Each pass copies up to the end of the signal and then wraps, so a request may span a wrap.
    // For example, with a 1000-sample signal, position 900 and a request of 512, it copies 100
    // samples, wraps to 0, then copies 412.
    for (int done = 0; done < numSamples;)
    {
        if (position >= signal.getNumSamples())
            position = 0;

        const int count = juce::jmin (numSamples - done, signal.getNumSamples() - position);

        // Only channels 0 and 1 are written; any further channels of block keep what they held.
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
    // Channels 2 and 3 are never written by the cursor, so this clear is what keeps them silent.
    block.clear();

    for (int warmUp = 0; warmUp < 4; ++warmUp)
    {
        cursor.next (block, blockSize);
        processor.processBlock (block, midi);
    }

    // For factor 1 oversampling must be off; for any other factor it must be on at exactly that
    // factor. Otherwise the process aborts instead of timing the wrong path.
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
    // JUCE's compressor gets a ratio of at least 1.
    const float ratio = juce::jmax (1.0f, (float) stage.ratio);
    const float attackMs = stage.attackSeconds * 1000.0f;
    // A non-finite release falls back to 1000 ms.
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
    // The order is log2 of the factor: 8 gives 3, 4 gives 2, and any other value gives 1 (2x).
    const auto order = (size_t) (factor == 8 ? 3 : factor == 4 ? 2 : 1);
    auto oversampler = std::make_unique<juce::dsp::Oversampling<float>> (
        2, order, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    // Buffers are sized for blockSize, so later blocks must not be longer.
    oversampler->initProcessing ((size_t) blockSize);
    return oversampler;
}

void upAndDown (juce::dsp::Oversampling<float>& oversampler, juce::AudioBuffer<float>& block, int numSamples)
{
    // Wraps the first two channels of block without copying. processSamplesDown writes back into
    // them, so block changes in place; the upsampled block is discarded and only the work counts.
    juce::dsp::AudioBlock<float> audio (block.getArrayOfWritePointers(), 2, (size_t) numSamples);
    const auto upsampled = oversampler.processSamplesUp (audio);
    juce::ignoreUnused (upsampled);
    oversampler.processSamplesDown (audio);
}
} // namespace Bench
