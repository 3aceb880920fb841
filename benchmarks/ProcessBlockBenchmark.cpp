// processBlock at 48 kHz, stereo, 512-sample blocks: at the base rate and at each oversampling
// factor. Reports the processing time per second of audio ("s/audio-s": 0.01 means one
// hundredth of real time; lower is better).

#include "engine/PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

void setPlain (juce::AudioProcessorValueTreeState& tree, const char* id, float value)
{
    auto* parameter = tree.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** factor 1 runs the base rate; 2, 4 or 8 the oversampled path. */
void processBlockAtFactor (benchmark::State& state)
{
    const auto factor = (int) state.range (0);

    OrvCompressorAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    auto& tree = processor.mainParameters;
    setPlain (tree, "simpleInterface", 0.0f);
    setPlain (tree, "threshold", -30.0f);
    setPlain (tree, "oversampling", factor > 1 ? 1.0f : 0.0f);
    setPlain (tree, "os4X", factor == 4 ? 1.0f : 0.0f);
    setPlain (tree, "os8X", factor == 8 ? 1.0f : 0.0f);

    juce::AudioBuffer<float> block (4, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (1);

    auto fill = [&]
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (channel, i, random.nextFloat() * 1.6f - 0.8f);
    };

    // One block copies the oversampling choices; the timer's rebuild then installs the factor.
    fill();
    processor.processBlock (block, midi);

    if (factor > 2)
    {
        processor.oversamplingChangeRequested = true;
        processor.timerCallback();
    }

    for (auto _ : state)
    {
        state.PauseTiming();
        fill();
        state.ResumeTiming();

        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    // Processing time per second of audio: the audio seconds as an inverted rate.
    const double audioSeconds = (double) state.iterations() * blockSize / sampleRate;
    state.counters["s/audio-s"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel (factor == 1 ? "base rate" : std::to_string (factor) + "x oversampling");
}
} // namespace

BENCHMARK (processBlockAtFactor)->Arg (1)->Arg (2)->Arg (4)->Arg (8)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceLibrary;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
