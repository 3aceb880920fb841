// The advanced face's cost on the message thread. One second of display is what the editor
// does while the advanced face is shown: 200 ticks (its 5 ms timer: FIFOs drained, levels
// measured, updateMeters), 60 repaints of the whole 650 x 546 face into an image, and the
// segment meters' own 33 ms timers, 30 times each. The face is fed by the processor with audio
// of a changing level at 48 kHz in 512-sample blocks, processed in step with the ticks (not
// timed). Reports "s/display-s", the message thread's time per second of display: 0.01 is 1 %
// of one core. As a reference measured in the same run, on the same core and interleaved with
// it, "x audio" gives that time as a multiple of the processor's time for the same second of
// audio (processBlock at the base rate), which moves less with the machine's load.

#include "AdvancedFace.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int ticksPerSecond = 200;
constexpr int paintsPerSecond = 60;
constexpr int meterTimerTicksPerSecond = 30;

enum class Work
{
    ticksAndPaints,
    ticksOnly,
    paintsOnly
};

/** Noise whose level swells and fades twice a second, between about -40 and -3 dB, so that the
    histories and meters keep moving and the compressor keeps working. One second of it is made
    in advance and played in a loop. */
class Programme
{
public:
    Programme() : recording (2, (int) sampleRate)
    {
        juce::Random random (1);

        for (int i = 0; i < recording.getNumSamples(); ++i)
        {
            const auto phase = (double) i / sampleRate * 2.0 * juce::MathConstants<double>::pi * 2.0;
            const auto gain = (float) std::pow (10.0, (-21.5 + 18.5 * std::sin (phase)) / 20.0);

            for (int channel = 0; channel < 2; ++channel)
                recording.setSample (channel, i, gain * (random.nextFloat() * 2.0f - 1.0f));
        }
    }

    void fill (juce::AudioBuffer<float>& block)
    {
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            for (int channel = 0; channel < 2; ++channel)
                block.setSample (channel, i, recording.getSample (channel, position));

            position = (position + 1) % recording.getNumSamples();
        }
    }

private:
    juce::AudioBuffer<float> recording;
    int position = 0;
};

/** Whether step i of n steps per second is one of the k evenly spread events of that second. */
bool isEvent (int i, int n, int k)
{
    return (i + 1) * k / n != i * k / n;
}

void advancedFaceSecondOfDisplay (benchmark::State& state)
{
    const auto work = (Work) state.range (0);

    OrvCompressorAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    auto* threshold = processor.mainParameters.getParameter ("threshold");
    threshold->setValueNotifyingHost (threshold->convertTo0to1 (-30.0f));

    AdvancedFace face (processor);
    juce::Image image (juce::Image::RGB, AdvancedFace::width, AdvancedFace::height, true);

    juce::AudioBuffer<float> block (processor.getTotalNumInputChannels(), blockSize);
    block.clear();
    juce::MidiBuffer midi;
    Programme programme;
    int samplesOwed = 0;

    using Clock = std::chrono::steady_clock;
    Clock::duration faceTime {}, audioTime {};

    // Audio of the 5 ms before a tick, a block whenever a whole one has come in.
    auto processAudioForOneTick = [&]
    {
        samplesOwed += (int) (sampleRate / ticksPerSecond);

        while (samplesOwed >= blockSize)
        {
            programme.fill (block);

            const auto start = Clock::now();
            processor.processBlock (block, midi);
            audioTime += Clock::now() - start;

            samplesOwed -= blockSize;
        }
    };

    // Warm up: a second of audio and display, so that every history is full.
    for (int tick = 0; tick < ticksPerSecond; ++tick)
    {
        processAudioForOneTick();
        face.tick();
    }

    face.paint (image);
    faceTime = audioTime = {};

    for (auto _ : state)
    {
        for (int tick = 0; tick < ticksPerSecond; ++tick)
        {
            state.PauseTiming();
            processAudioForOneTick();
            state.ResumeTiming();

            const auto faceStart = Clock::now();

            if (work != Work::paintsOnly)
            {
                face.tick();

                if (isEvent (tick, ticksPerSecond, meterTimerTicksPerSecond))
                    face.tickMeterTimers();
            }

            if (work != Work::ticksOnly && isEvent (tick, ticksPerSecond, paintsPerSecond))
                face.paint (image);

            faceTime += Clock::now() - faceStart;
        }

        benchmark::DoNotOptimize (image.getPixelAt (300, 200));
    }

    // One iteration is one second of display: its time in seconds is the share of one core.
    state.counters["s/display-s"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x audio"] = std::chrono::duration<double> (faceTime).count() / std::chrono::duration<double> (audioTime).count();

    const char* labels[] = { "200 ticks + 60 paints", "200 ticks", "60 paints" };
    state.SetLabel (labels[state.range (0)]);
}
} // namespace

BENCHMARK (advancedFaceSecondOfDisplay)
    ->Arg ((int) Work::ticksAndPaints)
    ->Arg ((int) Work::ticksOnly)
    ->Arg ((int) Work::paintsOnly)
    ->Unit (benchmark::kMillisecond)
    ->UseRealTime();

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceLibrary;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
