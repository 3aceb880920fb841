// The editor's cost on the message thread, for each face, as a ratio to the editor as it drew
// before (benchmarks/reference/PreviousFaces.h) measured in the same run.
//
// One second of display is what an editor does while a face is shown in a window: 200 ticks
// (its 5 ms timer: FIFOs drained, levels measured, the meters fed), the segment meters' 33 ms
// timers (30 times each), and 60 frames, each painting into an ARGB image only the areas that
// the editor asked to repaint since the last frame, after clearing them, as JUCE's Linux window
// does (tests/WindowFrames.h). Each editor has its own processor, fed the same audio of a
// changing level at 48 kHz in 512-sample blocks, processed in step with the ticks (not timed).
// Each iteration runs one second of both editors, in alternating order, on the same core.
//
// Counters: "s/display-s" is the message thread's time per second of display for ours (0.01 is
// 1 % of one core), "previous" the same for the editor as it drew before, "ratio" ours over
// previous and "target" the most it may be; "x audio" gives ours as a multiple of processBlock's
// time for the same second of audio. After the run each target is printed with PASS or FAIL.

#include "WindowFrames.h"
#include "reference/PreviousFaces.h"

#include "gui/AdvancedGUI.h"
#include "gui/PluginEditor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int ticksPerSecond = 200;
constexpr int framesPerSecond = 60;
constexpr int meterTimerTicksPerSecond = 30;

using Clock = std::chrono::steady_clock;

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

/** The processor, compressing (threshold -30 dB), prepared at 48 kHz. */
OrvCompressorAudioProcessor& prepared (OrvCompressorAudioProcessor& processor)
{
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    auto* threshold = processor.mainParameters.getParameter ("threshold");
    threshold->setValueNotifyingHost (threshold->convertTo0to1 (-30.0f));
    return processor;
}

/** The plug-in's editor opened on the advanced face and, when asked, switched to the simple
    one (so that both faces are its children, as for the previous editor). */
struct OurEditor
{
    OurEditor (OrvCompressorAudioProcessor& processorToShow, bool simple) : processor (processorToShow)
    {
        auto& simpleInterface = *processor.compressor.simpleInterfaceParam;
        simpleInterface.setValueNotifyingHost (0.0f);
        editor.reset (processor.createEditor());
        simpleInterface.setValueNotifyingHost (simple ? 1.0f : 0.0f);

        for (auto* child : editor->getChildren())
            if (auto* panel = dynamic_cast<Gui::AdvancedGUI*> (child))
                meters = { &panel->outputMeter, &panel->inputMeter };
    }

    ~OurEditor() { processor.editorBeingDeleted (editor.get()); }

    void tick() { dynamic_cast<juce::Timer&> (*editor).timerCallback(); }

    void tickMeterTimers()
    {
        for (auto* meter : meters)
        {
            meter->leftLevelMeter.timerCallback();
            meter->rightLevelMeter.timerCallback();
            meter->gainReductionMeter.timerCallback();
        }
    }

    juce::Component& component() { return *editor; }

    OrvCompressorAudioProcessor& processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::vector<Gui::Meter*> meters;
};

/** One editor with its processor, its audio and its window's frames; times what the editor
    does on the message thread and, apart, the processing of the same audio. */
template <typename Editor>
struct Display
{
    explicit Display (bool simple)
        : editor (prepared (processor), simple),
          frames (editor.component())
    {
        block.clear();

        // Warm up: a second of audio and display, so that every history is full.
        for (int tick = 0; tick < ticksPerSecond; ++tick)
        {
            processAudioForOneTick();
            editor.tick();
        }

        frames.paintWhole();
        faceTime = audioTime = {};
    }

    /** Audio of the 5 ms before a tick, a block whenever a whole one has come in. */
    void processAudioForOneTick()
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
    }

    void oneSecond()
    {
        for (int tick = 0; tick < ticksPerSecond; ++tick)
        {
            processAudioForOneTick();

            const auto start = Clock::now();
            editor.tick();

            if (isEvent (tick, ticksPerSecond, meterTimerTicksPerSecond))
                editor.tickMeterTimers();

            if (isEvent (tick, ticksPerSecond, framesPerSecond))
                frames.paintFrame();

            faceTime += Clock::now() - start;
        }

        ++seconds;
    }

    double secondsPerSecond() const { return std::chrono::duration<double> (faceTime).count() / (double) seconds; }
    double timesAudio() const { return std::chrono::duration<double> (faceTime).count() / std::chrono::duration<double> (audioTime).count(); }

    OrvCompressorAudioProcessor processor;
    Editor editor;
    WindowFrames frames;
    Programme programme;
    juce::AudioBuffer<float> block { 4, blockSize };
    juce::MidiBuffer midi;
    int samplesOwed = 0;
    Clock::duration faceTime {}, audioTime {};
    std::int64_t seconds = 0;
};

void faceSecondOfDisplay (benchmark::State& state)
{
    const bool simple = state.range (0) != 0;
    const double target = simple ? 1.0 / 4.0 : 1.0 / 6.0;

    Display<OurEditor> ours (simple);
    Display<PreviousEditor> previous (simple);
    std::int64_t round = 0;

    for (auto _ : state)
    {
        const auto oursBefore = ours.faceTime;

        if ((round++ & 1) == 0)
        {
            ours.oneSecond();
            previous.oneSecond();
        }
        else
        {
            previous.oneSecond();
            ours.oneSecond();
        }

        state.SetIterationTime (std::chrono::duration<double> (ours.faceTime - oursBefore).count());
        benchmark::DoNotOptimize (ours.frames.picture().getPixelAt (300, 200));
    }

    state.counters["s/display-s"] = ours.secondsPerSecond();
    state.counters["previous"] = previous.secondsPerSecond();
    state.counters["ratio"] = ours.secondsPerSecond() / previous.secondsPerSecond();
    state.counters["target"] = target;
    state.counters["x audio"] = ours.timesAudio();
    state.SetLabel (simple ? "simple face, 300 x 300" : "advanced face, 650 x 546");
}

/** The console's report, then each face's ratio to the previous drawing with PASS or FAIL. */
class TargetReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);

        for (const auto& run : runs)
        {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;

            const auto& c = run.counters;

            if (c.count ("ratio") != 0 && c.count ("target") != 0)
                targets.push_back ({ run.report_label, c.at ("ratio").value, c.at ("target").value,
                                     c.at ("s/display-s").value, c.at ("previous").value });
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();

        if (targets.empty())
            return;

        std::cout << "\nDrawing targets (cost ratio to the previous drawing, measured in this run; both in ms per second of display):\n";

        for (const auto& t : targets)
            std::cout << "  " << (t.ratio <= t.target ? "PASS" : "FAIL") << "  " << std::fixed << std::setprecision (3) << t.ratio
                      << " (target <= " << t.target << ")  " << std::setprecision (2) << t.ours * 1000.0 << " / "
                      << t.previous * 1000.0 << "  " << t.label << "\n";
    }

private:
    struct Target
    {
        std::string label;
        double ratio, target, ours, previous;
    };

    std::vector<Target> targets;
};
} // namespace

BENCHMARK (faceSecondOfDisplay)
    ->ArgName ("simple")
    ->Arg (0)
    ->Arg (1)
    ->Unit (benchmark::kMillisecond)
    ->UseManualTime();

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceLibrary;
    benchmark::Initialize (&argc, argv);
    TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
