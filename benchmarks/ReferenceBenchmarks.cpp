// processBlock and the references of its speed targets on their own, on the same music-like
// audio in 512-sample stereo blocks at 48 kHz: JUCE's compressor set like the plug-in's gain
// computer, and JUCE's oversampler as the plug-in builds it, up and down. The time of taking
// the next block from the signal is included (a copy of 4 KB).

#include "BenchmarkSignals.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int blockSize = 512;

void reportAudioTime (benchmark::State& state)
{
    // Processing time per second of audio: the audio seconds as an inverted rate.
    const double audioSeconds = (double) state.iterations() * blockSize / Bench::sampleRate;
    state.counters["s/audio-s"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** processBlock in the interface (0 advanced, 1 simple) and at the factor of the arguments. */
void processBlockOnMusic (benchmark::State& state)
{
    const auto face = (Bench::Interface) state.range (0);
    const auto factor = (int) state.range (1);

    OrvCompressorAudioProcessor processor;
    Bench::setUp (processor, face, factor, blockSize);

    juce::AudioBuffer<float> block (4, blockSize);
    juce::MidiBuffer midi;
    Bench::SignalCursor cursor;
    block.clear();

    for (auto _ : state)
    {
        cursor.next (block, blockSize);
        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    reportAudioTime (state);
    state.SetLabel (std::string (Bench::nameOf (face)) + (factor == 1 ? ", base rate" : ", " + std::to_string (factor) + "x"));
}

/** juce::dsp::Compressor with the threshold, ratio, attack and release that the plug-in has in
    force in the interface of the argument (0 advanced, 1 simple). */
void juceCompressor (benchmark::State& state)
{
    const auto face = (Bench::Interface) state.range (0);

    OrvCompressorAudioProcessor processor;
    Bench::setUp (processor, face, 1, blockSize);

    juce::dsp::Compressor<float> compressor;
    const auto settings = Bench::setUpLike (compressor, processor, blockSize);

    juce::AudioBuffer<float> block (2, blockSize);
    Bench::SignalCursor cursor;

    for (auto _ : state)
    {
        cursor.next (block, blockSize);
        juce::dsp::AudioBlock<float> audio (block);
        compressor.process (juce::dsp::ProcessContextReplacing<float> (audio));
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    reportAudioTime (state);
    state.SetLabel (std::string ("set like the ") + Bench::nameOf (face) + " interface: " + settings);
}

/** juce::dsp::Oversampling at the factor of the argument, up and down. */
void juceOversampling (benchmark::State& state)
{
    const auto factor = (int) state.range (0);
    auto oversampler = Bench::makeOversampler (factor, blockSize);

    juce::AudioBuffer<float> block (2, blockSize);
    Bench::SignalCursor cursor;

    for (auto _ : state)
    {
        cursor.next (block, blockSize);
        Bench::upAndDown (*oversampler, block, blockSize);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    reportAudioTime (state);
    state.SetLabel (std::to_string (factor) + "x, up and down");
}
} // namespace

BENCHMARK (processBlockOnMusic)
    ->ArgNames ({ "interface", "factor" })
    ->ArgsProduct ({ { (int) Bench::Interface::advanced, (int) Bench::Interface::simple }, { 1, 2, 4, 8 } })
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (juceCompressor)->Arg ((int) Bench::Interface::advanced)->Arg ((int) Bench::Interface::simple)->Unit (benchmark::kMicrosecond);
BENCHMARK (juceOversampling)->Arg (2)->Arg (4)->Arg (8)->Unit (benchmark::kMicrosecond);
