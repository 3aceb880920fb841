// The decibel kernels against their scalar expressions, measured in the same run on realistic
// data: levels and curve targets of the music-like signal, gains of the reductions the gain
// computer renders from it; and the compressor's oversampler against JUCE's, up and down over
// the music-like signal. The counters give both costs in ns per sample and their ratio.

#include "RatioMeasure.h"

#include "engine/dsp/DecibelKernels.h"
#include "engine/dsp/HalfBandOversampler.h"
#include "reference/ReferenceSignalPath.h"

namespace
{
using namespace Bench;

// The curve of the advanced interface's benchmark set-up: threshold -30 dB, a 6 dB knee,
// ratio 4, floor -60 dB.
const DecibelKernels::CurveSettings curve { -30.0f, 3.0f, 6.0f, -0.75f, -60.0f };

/** The smoothed reductions in dB that the gain computer renders from the linked magnitude of
    the music-like signal with that curve, 10 ms attack and 150 ms release. */
const std::vector<float>& musicReductions()
{
    static const auto reductions = []
    {
        const auto& signal = musicLikeSignal();
        const auto length = signal.getNumSamples();
        std::vector<float> detector ((size_t) length), output ((size_t) length);

        for (int i = 0; i < length; ++i)
            detector[(size_t) i] = juce::jmax (std::abs (signal.getSample (0, i)), std::abs (signal.getSample (1, i)));

        ReductionStage stage;
        stage.prepare (sampleRate);
        stage.setThreshold (curve.thresholdDb);
        stage.setKneeWidth (curve.kneeWidthDb);
        stage.setRatio (4.0f);
        stage.setAttackMs (10.0f);
        stage.setReleaseMs (150.0f);
        stage.reductionLimitDb = curve.reductionLimitDb;
        ReferenceSignalPath::renderReductionDb (stage, detector.data(), output.data(), length);
        return output;
    }();

    return reductions;
}

enum Kernel
{
    levels,
    gains,
    targets
};

int runKernel (Kernel kernel, InstructionSet set, float* samples, int numSamples)
{
    switch (kernel)
    {
        case levels: return DecibelKernels::levelsDb (set, samples, samples, numSamples);
        case gains: return DecibelKernels::gainsFromDb (set, samples, samples, numSamples);
        case targets: return DecibelKernels::targetsFromSamples (set, samples, samples, numSamples, curve);
    }

    return 0;
}

Side kernelSide (Kernel kernel, InstructionSet set)
{
    Side side;
    side.blockSize = 512;
    side.process = [kernel, set] (juce::AudioBuffer<float>& block)
    {
        runKernel (kernel, set, block.getWritePointer (0), block.getNumSamples());
    };

    if (kernel == gains)
    {
        side.fill = [position = size_t (0)] (juce::AudioBuffer<float>& block, int numSamples) mutable
        {
            const auto& reductions = musicReductions();

            for (int i = 0; i < numSamples; ++i, ++position)
                block.setSample (0, i, reductions[position % reductions.size()]);
        };
    }

    return side;
}

void kernelAgainstScalar (benchmark::State& state)
{
    const auto kernel = (Kernel) state.range (0);
    const auto set = (InstructionSet) state.range (1);

    if (! InstructionSets::cpuSupports (set))
    {
        state.SkipWithError ("instruction set not available on this CPU");
        return;
    }

    measureRatio (state, kernelSide (kernel, set), kernelSide (kernel, InstructionSet::scalar), 1.0);

    const char* names[] = { "levels (20 log10 |x|)", "gains (10^(dB / 20))", "targets (level and curve)" };
    state.SetLabel (std::string (names[kernel]) + ", " + InstructionSets::nameOf (set) + " / scalar");
}
void oversamplerAgainstJuces (benchmark::State& state)
{
    const auto factor = (int) state.range (0);
    const auto set = (InstructionSet) state.range (1);

    if (! InstructionSets::cpuSupports (set))
    {
        state.SkipWithError ("instruction set not available on this CPU");
        return;
    }

    const auto before = InstructionSets::inForce();
    InstructionSets::putInForce (set);

    HalfBandOversampler ours (factor == 8 ? 3 : factor == 4 ? 2 : 1);
    ours.initProcessing (512);
    auto juces = makeOversampler (factor, 512);

    Side oursSide;
    oursSide.process = [&ours] (juce::AudioBuffer<float>& block)
    {
        juce::dsp::AudioBlock<float> audio (block);
        ours.processSamplesUp (audio);
        ours.processSamplesDown (audio);
    };

    Side jucesSide;
    jucesSide.process = [&juces] (juce::AudioBuffer<float>& block) { upAndDown (*juces, block, block.getNumSamples()); };

    measureRatio (state, oursSide, jucesSide, 1.0);
    InstructionSets::putInForce (before);
    state.SetLabel (std::to_string (factor) + "x, up and down, " + InstructionSets::nameOf (set) + " / juce::dsp::Oversampling");
}
} // namespace

BENCHMARK (oversamplerAgainstJuces)
    ->ArgNames ({ "factor", "set" })
    ->ArgsProduct ({ { 2, 4, 8 }, { (int) InstructionSet::scalar, (int) InstructionSet::sse2, (int) InstructionSet::avx2, (int) InstructionSet::avx512 } })
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);

BENCHMARK (kernelAgainstScalar)
    ->ArgNames ({ "kernel", "set" })
    ->ArgsProduct ({ { levels, gains, targets },
                     { (int) InstructionSet::sse2, (int) InstructionSet::avx2, (int) InstructionSet::avx512 } })
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);
