// libFuzzer target: OrvCompressorAudioProcessor::setStateInformation on arbitrary bytes.
//
// Beyond "no crash, no hang, no memory fault, no undefined behaviour" (the sanitizers' part), each
// input checks what a restore must leave behind: every parameter finite and inside its range, and a
// saved state that a second instance reads back to the same values.
//
// Two instances live for the whole run (building one costs more than a restore). Before each input
// the first is put back to a fresh instance's state, which replaces both parameter trees whole, so
// an input's outcome does not depend on the inputs before it; the second only ever reads complete
// states written by the first, which set every parameter.

#include "engine/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace
{
[[noreturn]] void fail (const char* what, int index)
{
    std::fprintf (stderr, "state fuzzer: %s (parameter index %d)\n", what, index);
    std::abort();
}

struct Instances
{
    Instances()
    {
        OrvCompressorAudioProcessor fresh;
        fresh.getStateInformation (freshState);
    }

    void reset() { first.setStateInformation (freshState.getData(), (int) freshState.getSize()); }

    juce::ScopedJuceInitialiser_GUI library; // the processor's timer and trees want the message manager
    OrvCompressorAudioProcessor first, second;
    juce::MemoryBlock freshState;
};

// Held for the process's life: a static pointer keeps them reachable, so leak checking stays quiet.
Instances* instances = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    instances = new Instances();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    instances->reset();

    {
        auto& processor = instances->first;
        processor.setStateInformation (data, (int) size);

        const auto& parameters = processor.getParameters();

        for (int i = 0; i < parameters.size(); ++i)
        {
            const auto value = parameters[i]->getValue();

            if (! std::isfinite (value) || value < 0.0f || value > 1.0f)
                fail ("value not finite or outside 0..1 after a restore", i);
        }

        juce::MemoryBlock state;
        processor.getStateInformation (state);

        auto& second = instances->second;
        second.setStateInformation (state.getData(), (int) state.getSize());

        for (int i = 0; i < parameters.size(); ++i)
            if (std::abs (second.getParameters()[i]->getValue() - parameters[i]->getValue()) > 1.0e-6f)
                fail ("the state written after a restore does not read back", i);
    }

    // Names of elements and attributes go into JUCE's global string pool, which otherwise sheds
    // unused ones only every 30 s: keep it from growing across millions of inputs.
    juce::StringPool::getGlobalPool().garbageCollect();
    return 0;
}
