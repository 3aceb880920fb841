// The speed targets of processBlock, each as the ratio of its cost to a reference's, both
// measured in this run on the same music-like audio (see RatioMeasure.h):
//   - base rate, 512-sample stereo blocks: against JUCE's own compressor set like ours (at most
//     0.75) and against the scalar signal path kept as the reference (at most 0.2);
//   - 2x, 4x and 8x: against JUCE's oversampler alone, up and down (at most 1.5);
//   - 64-sample blocks, prepared at 64 and under a prepared maximum of 4096 (as hosts that
//     prepare for the worst case send), against 512-sample blocks, per sample (at most 1.5).
// The counters give both costs in ns per stereo sample, the ratio and its target.

#include "RatioMeasure.h"

#include "reference/ReferenceSignalPath.h"

namespace
{
using namespace Bench;

Side processorSide (OrvCompressorAudioProcessor& processor, int blockSize)
{
    Side side;
    side.blockSize = blockSize;
    side.numChannels = 4; // the main bus, then the side-chain bus
    side.process = [&processor, midi = juce::MidiBuffer()] (juce::AudioBuffer<float>& block) mutable
    {
        processor.processBlock (block, midi);
    };
    return side;
}

Side referencePathSide (OrvCompressorAudioProcessor& processor, int blockSize)
{
    Side side;
    side.blockSize = blockSize;
    side.numChannels = 4;
    side.process = [&processor, blockSize, path = std::make_shared<ReferenceSignalPath::BlockProcessing>()] (juce::AudioBuffer<float>& block)
    {
        path->processBlock (processor, block, blockSize, sampleRate);
    };
    return side;
}

std::string label (Interface face, int factor)
{
    return std::string (nameOf (face)) + (factor == 1 ? ", base rate" : ", " + std::to_string (factor) + "x");
}

void baseRateAgainstJuceCompressor (benchmark::State& state)
{
    const auto face = (Interface) state.range (0);

    OrvCompressorAudioProcessor processor;
    setUp (processor, face, 1, 512);

    juce::dsp::Compressor<float> compressor;
    const auto settings = setUpLike (compressor, processor, 512);

    Side juceSide;
    juceSide.process = [&compressor] (juce::AudioBuffer<float>& block)
    {
        juce::dsp::AudioBlock<float> audio (block);
        compressor.process (juce::dsp::ProcessContextReplacing<float> (audio));
    };

    measureRatio (state, processorSide (processor, 512), juceSide, 0.75);
    state.SetLabel (label (face, 1) + ", processBlock / juce::dsp::Compressor (" + settings + ")");
}

void againstReferencePath (benchmark::State& state)
{
    const auto face = (Interface) state.range (0);
    const auto factor = (int) state.range (1);

    OrvCompressorAudioProcessor processor, reference;
    setUp (processor, face, factor, 512);
    setUp (reference, face, factor, 512);

    // At the base rate the target is 0.2; oversampled, the reference path only shows the gain.
    measureRatio (state, processorSide (processor, 512), referencePathSide (reference, 512), factor == 1 ? 0.2 : 1.0);
    state.SetLabel (label (face, factor) + ", processBlock / today's processBlock (the scalar reference path)");
}

void oversampledAgainstJuceOversampler (benchmark::State& state)
{
    const auto face = (Interface) state.range (0);
    const auto factor = (int) state.range (1);

    OrvCompressorAudioProcessor processor;
    setUp (processor, face, factor, 512);

    auto oversampler = makeOversampler (factor, 512);

    Side juceSide;
    juceSide.process = [&oversampler] (juce::AudioBuffer<float>& block) { upAndDown (*oversampler, block, block.getNumSamples()); };

    measureRatio (state, processorSide (processor, 512), juceSide, 1.5);
    state.SetLabel (label (face, factor) + ", processBlock / juce::dsp::Oversampling alone, up and down");
}

void shortBlocksAgainstLongBlocks (benchmark::State& state)
{
    const auto face = (Interface) state.range (0);
    const auto factor = (int) state.range (1);
    const auto prepared = (int) state.range (2);

    OrvCompressorAudioProcessor shortBlocks, longBlocks;
    setUp (shortBlocks, face, factor, prepared);
    setUp (longBlocks, face, factor, 512);

    measureRatio (state, processorSide (shortBlocks, 64), processorSide (longBlocks, 512), 1.5);
    state.SetLabel (label (face, factor) + ", per sample: 64-sample blocks prepared at " + std::to_string (prepared) + " / 512-sample blocks");
}

void interfacesAndFactors (benchmark::internal::Benchmark* b, std::initializer_list<int> factors)
{
    b->ArgNames ({ "interface", "factor" });

    for (const auto face : { Interface::advanced, Interface::simple })
        for (const auto factor : factors)
            b->Args ({ (int) face, factor });

    b->UseManualTime()->Unit (benchmark::kMicrosecond);
}
} // namespace

BENCHMARK (baseRateAgainstJuceCompressor)
    ->ArgName ("interface")
    ->Arg ((int) Interface::advanced)
    ->Arg ((int) Interface::simple)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (againstReferencePath)->Apply ([] (auto* b) { interfacesAndFactors (b, { 1, 2, 4, 8 }); });
BENCHMARK (oversampledAgainstJuceOversampler)->Apply ([] (auto* b) { interfacesAndFactors (b, { 2, 4, 8 }); });
BENCHMARK (shortBlocksAgainstLongBlocks)
    ->Apply ([] (auto* b)
    {
        b->ArgNames ({ "interface", "factor", "prepared" });

        // Prepared for the short blocks, and for 4096 (as hosts that prepare for the worst case).
        for (const auto& [prepared, factors] : { std::pair (64, std::vector<int> { 1, 2, 4, 8 }), std::pair (4096, std::vector<int> { 1, 4 }) })
            for (const auto face : { Interface::advanced, Interface::simple })
                for (const auto factor : factors)
                    b->Args ({ (int) face, factor, prepared });

        b->UseManualTime()->Unit (benchmark::kMicrosecond);
    });
