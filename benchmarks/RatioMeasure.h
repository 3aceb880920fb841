#pragma once

// Speed as a ratio to a reference measured in the same run: each benchmark iteration feeds the
// same 4096 samples of audio through our code and through the reference, in alternating order,
// and times each separately (filling the blocks is not timed). The benchmark reports both costs
// per sample, their ratio and the target the ratio must stay at or below.

#include "BenchmarkSignals.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <vector>

namespace Bench
{
constexpr int samplesPerRound = 4096;

/** One side of a comparison: blocks of a size, how a block is filled and how it is processed
    (in place). The default fill takes consecutive blocks of the music-like signal. */
struct Side
{
    int blockSize = 512;
    int numChannels = 2;
    std::function<void (juce::AudioBuffer<float>&)> process;
    std::function<void (juce::AudioBuffer<float>&, int numSamples)> fill;
};

inline void measureRatio (benchmark::State& state, Side ours, Side reference, double target)
{
    using Clock = std::chrono::steady_clock;

    struct Running
    {
        Side side;
        std::vector<juce::AudioBuffer<float>> blocks;
        SignalCursor cursor;
        Clock::duration time {};
    };

    Running sides[2] { { std::move (ours), {}, {}, {} }, { std::move (reference), {}, {}, {} } };

    for (auto& running : sides)
    {
        if (! running.side.fill)
        {
            auto* cursor = &running.cursor;
            running.side.fill = [cursor] (juce::AudioBuffer<float>& block, int numSamples) { cursor->next (block, numSamples); };
        }

        for (int i = 0; i < samplesPerRound / running.side.blockSize; ++i)
        {
            running.blocks.emplace_back (running.side.numChannels, running.side.blockSize);
            running.blocks.back().clear();
        }
    }

    auto runSide = [] (Running& running)
    {
        for (auto& block : running.blocks)
            running.side.fill (block, running.side.blockSize);

        const auto start = Clock::now();

        for (auto& block : running.blocks)
            running.side.process (block);

        const auto elapsed = Clock::now() - start;
        running.time += elapsed;
        return elapsed;
    };

    std::int64_t rounds = 0;

    for (auto _ : state)
    {
        Clock::duration oursTime;

        if ((rounds & 1) == 0)
        {
            oursTime = runSide (sides[0]);
            runSide (sides[1]);
        }
        else
        {
            runSide (sides[1]);
            oursTime = runSide (sides[0]);
        }

        ++rounds;
        state.SetIterationTime (std::chrono::duration<double> (oursTime).count());
    }

    const double samples = (double) rounds * samplesPerRound;
    const double oursNs = std::chrono::duration<double, std::nano> (sides[0].time).count() / samples;
    const double referenceNs = std::chrono::duration<double, std::nano> (sides[1].time).count() / samples;

    state.counters["ours_ns/sample"] = oursNs;
    state.counters["ref_ns/sample"] = referenceNs;
    state.counters["ratio"] = oursNs / referenceNs;
    state.counters["target"] = target;
}
} // namespace Bench
