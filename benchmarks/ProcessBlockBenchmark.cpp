// processBlock at 48 kHz, stereo: both interfaces, the base rate and each oversampling factor,
// host blocks as long as the prepared maximum and short host blocks under a large prepared
// maximum (as hosts that prepare for the worst case and then send small blocks).
//
// Each case reports its processing time per second of audio ("s/audio-s": 0.01 means one
// hundredth of real time; lower is better). After the run, every case is also stated as a ratio
// to the reference measured in the same run: the advanced interface at the base rate with
// 512-sample blocks.

#include "BenchmarkSignals.h"
#include "engine/PluginProcessor.h"
#include "engine/dsp/InstructionSets.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <iomanip>
#include <iostream>
#include <string>
#include <tuple>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

/** Arguments: simple interface (0 or 1), factor (1: the base rate; 2, 4 or 8), host block size,
    prepared maximum block size. */
void processBlock (benchmark::State& state)
{
    const bool simple = state.range (0) != 0;
    const auto factor = (int) state.range (1);
    const auto hostBlock = (int) state.range (2);
    const auto preparedBlock = (int) state.range (3);

    OrvCompressorAudioProcessor processor;

    // The interface and factor asked for, prepared for the prepared maximum.
    Bench::setUp (processor, simple ? Bench::Interface::simple : Bench::Interface::advanced, factor, preparedBlock);

    // One second of noise, made before the measurement; each iteration copies the next host
    // block out of it (a copy of a few kilobytes, as a host fills its buffers) and processes it.
    juce::AudioBuffer<float> source (2, (int) sampleRate);
    juce::Random random (1);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < source.getNumSamples(); ++i)
            source.setSample (channel, i, random.nextFloat() * 1.6f - 0.8f);

    juce::AudioBuffer<float> block (4, hostBlock);
    block.clear();
    juce::MidiBuffer midi;
    int position = 0;

    const auto processNext = [&]
    {
        if (position + hostBlock > source.getNumSamples())
            position = 0;

        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, source, channel, position, hostBlock);

        position += hostBlock;
        processor.processBlock (block, midi);
    };

    // The first blocks write the simple interface's pinned values and size the hand-over.
    for (int warmUp = 0; warmUp < 8; ++warmUp)
        processNext();

    for (auto _ : state)
    {
        processNext();
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    // Processing time per second of audio: the audio seconds as an inverted rate.
    const double audioSeconds = (double) state.iterations() * hostBlock / sampleRate;
    state.counters["s/audio-s"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel (std::string (simple ? "simple" : "advanced") + ", "
                    + (factor == 1 ? "base rate" : std::to_string (factor) + "x") + ", "
                    + std::to_string (hostBlock) + " of " + std::to_string (preparedBlock));
}

constexpr const char* referenceName = "processBlock/simple:0/factor:1/block:512/prepared:512";

/** The console's report, then every case's time per audio second as a ratio to the reference's. */
class RatioReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);

        for (const auto& run : runs)
        {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;

            if (const auto counter = run.counters.find ("s/audio-s"); counter != run.counters.end())
                costs.emplace_back (run.benchmark_name(), run.report_label, counter->second.value);

            const auto ratio = run.counters.find ("ratio");
            const auto target = run.counters.find ("target");
            const auto ours = run.counters.find ("ours_ns/sample");
            const auto reference = run.counters.find ("ref_ns/sample");

            if (ratio != run.counters.end() && target != run.counters.end() && ours != run.counters.end()
                && reference != run.counters.end())
                targets.push_back ({ run.report_label, ratio->second.value, target->second.value, ours->second.value, reference->second.value });
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();

        if (! targets.empty())
        {
            std::cout << "\nSpeed targets (cost ratio measured in this run; ours and the reference in ns per stereo sample):\n";

            for (const auto& t : targets)
                std::cout << "  " << (t.ratio <= t.target ? "PASS" : "FAIL") << "  " << std::fixed << std::setprecision (3)
                          << t.ratio << " (target <= " << std::setprecision (2) << t.target << ")  " << std::setprecision (2)
                          << t.ours << " / " << t.reference << "  " << t.label << "\n";
        }

        double reference = 0.0;

        for (const auto& [name, label, cost] : costs)
            if (name == referenceName)
                reference = cost;

        if (reference <= 0.0)
            return;

        std::cout << "\nTime per second of audio, as a ratio to " << referenceName << ":\n";

        for (const auto& [name, label, cost] : costs)
            std::cout << "  " << std::fixed << std::setprecision (2) << cost / reference << "  " << label << "\n";
    }

private:
    struct Target
    {
        std::string label;
        double ratio, target, ours, reference;
    };

    std::vector<std::tuple<std::string, std::string, double>> costs;
    std::vector<Target> targets;
};
} // namespace

BENCHMARK (processBlock)
    ->ArgNames ({ "simple", "factor", "block", "prepared" })
    // Host blocks as long as the prepared maximum.
    ->Args ({ 0, 1, 512, 512 })
    ->Args ({ 0, 2, 512, 512 })
    ->Args ({ 0, 4, 512, 512 })
    ->Args ({ 0, 8, 512, 512 })
    ->Args ({ 1, 1, 512, 512 })
    ->Args ({ 1, 4, 512, 512 })
    // Short host blocks, prepared for them.
    ->Args ({ 0, 1, 64, 64 })
    ->Args ({ 1, 1, 64, 64 })
    // Short host blocks under a large prepared maximum.
    ->Args ({ 0, 1, 32, 4096 })
    ->Args ({ 0, 4, 32, 4096 })
    ->Args ({ 1, 1, 32, 4096 })
    ->Args ({ 1, 1, 64, 2048 })
    ->Unit (benchmark::kMicrosecond);

namespace
{
/** A set's name in lower case without its dash ("avx512" for "AVX-512"). */
std::string plainName (const std::string& name)
{
    std::string plain;

    for (auto c : name)
        if (c != '-')
            plain += (char) std::tolower ((unsigned char) c);

    return plain;
}

/** Takes "--instruction-set=NAME" out of the arguments and puts that set in force for the
    whole run (the module itself always runs the widest set the CPU has). False when the name
    is unknown or the CPU cannot run it. */
bool putRequestedSetInForce (int& argc, char** argv)
{
    const std::string option = "--instruction-set=";

    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];

        if (argument.rfind (option, 0) != 0)
            continue;

        const auto name = argument.substr (option.size());
        std::copy (argv + i + 1, argv + argc, argv + i);
        --argc;

        for (auto set : { InstructionSet::scalar, InstructionSet::sse2, InstructionSet::avx2, InstructionSet::avx512 })
        {
            if (plainName (name) == plainName (InstructionSets::nameOf (set)))
            {
                if (! InstructionSets::cpuSupports (set))
                    return false;

                InstructionSets::putInForce (set);
                return true;
            }
        }

        return false;
    }

    return true;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceLibrary;

    if (! putRequestedSetInForce (argc, argv))
    {
        std::cerr << "usage: " << argv[0] << " [--instruction-set=scalar|sse2|avx2|avx512 (one this CPU has)] [benchmark options]\n";
        return 2;
    }

    std::cout << "Vector kernels: " << InstructionSets::nameOf (InstructionSets::inForce()) << "\n";
    benchmark::Initialize (&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
