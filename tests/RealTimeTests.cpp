// processBlock must not allocate: every heap allocation made on the processing thread while a
// block runs is counted, with the global allocation functions of this test program replaced.
//
// Both roads to the heap are watched: operator new, and the C allocation functions that the
// framework's buffers use directly. This program is left out of the sanitizer build, whose
// runtime replaces the same functions.

#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void __libc_free (void*);
}

namespace
{
thread_local bool countingThisThread = false;
std::atomic<int> allocationsCounted { 0 };

void countAllocation() noexcept
{
    if (countingThisThread)
        allocationsCounted.fetch_add (1);
}

/** Counts the allocations made on this thread while it is switched on. */
struct AllocationCounter
{
    AllocationCounter()
    {
        allocationsCounted = 0;
        countingThisThread = true;
    }

    ~AllocationCounter() { countingThisThread = false; }

    void pause() { countingThisThread = false; }
    void resume() { countingThisThread = true; }

    int count() const { return allocationsCounted.load(); }
};

void* allocateOrThrow (std::size_t size)
{
    if (auto* pointer = std::malloc (size == 0 ? 1 : size))
        return pointer;

    throw std::bad_alloc();
}
} // namespace

extern "C"
{
void* malloc (std::size_t size)
{
    countAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    countAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, std::size_t size)
{
    countAllocation();
    return __libc_realloc (pointer, size);
}

void free (void* pointer)
{
    __libc_free (pointer);
}
}

void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
void operator delete (void* pointer) noexcept { std::free (pointer); }
void operator delete[] (void* pointer) noexcept { std::free (pointer); }
void operator delete (void* pointer, std::size_t) noexcept { std::free (pointer); }
void operator delete[] (void* pointer, std::size_t) noexcept { std::free (pointer); }

//==============================================================================
namespace
{
struct Scenario
{
    const char* name;
    std::vector<std::pair<const char*, float>> settings;
    int oversamplingOrder; // 1: the 2x oversampler from construction; 2 or 3: rebuilt at 4x or 8x
    int blockSize;
    juce::AudioChannelSet sidechainLayout = juce::AudioChannelSet::stereo();
};

const std::vector<std::pair<const char*, float>> advancedEverything {
    { "simpleInterface", 0.0f }, { "makeup", 1.0f },       { "mix", 0.5f },         { "autoAttack", 1.0f },
    { "autoRelease", 1.0f },     { "autoThreshold", 1.0f }, { "autoKnee", 1.0f },    { "releaseHold", 0.0f },
};

int allocationsWhileProcessing (const Scenario& s)
{
    ProcessorHarness h (48000.0, 512, juce::AudioChannelSet::stereo(), s.sidechainLayout);
    h.playHead.set (120.0, 0.0);

    if (s.oversamplingOrder > 1)
    {
        h.set ("os4X", s.oversamplingOrder == 2 ? 1.0f : 0.0f);
        h.set ("os8X", s.oversamplingOrder == 3 ? 1.0f : 0.0f);
        h.set ("os4XSmallUI", s.oversamplingOrder == 2 ? 1.0f : 0.0f);
        h.set ("os8XSmallUI", s.oversamplingOrder == 3 ? 1.0f : 0.0f);
        h.process (512, constant (0.0f));
        h.processor.oversamplingChangeRequested = true;
        h.processor.timerCallback();
    }

    for (const auto& [id, value] : s.settings)
        h.set (id, value);

    std::vector<juce::AudioBuffer<float>> blocks;

    for (int block = 0; block < 24; ++block)
        blocks.push_back (h.makeSignal (s.blockSize, sine (48000.0, 0.8f, 440.0, block * s.blockSize), sine (48000.0, 0.9f, 90.0)));

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> pulled;

    // The editor's side of the hand-over, on this thread but outside the counting, so that the
    // audio thread finds the FIFOs free and copies every block.
    const auto pullAll = [&]
    {
        for (auto* fifo : { &h.processor.inputFifo, &h.processor.compressedFifo, &h.processor.outputFifo })
            fifo->pull (pulled);
    };

    // Warm-up: the first blocks of a shape may size what the audio thread hands over.
    for (int block = 0; block < 4; ++block)
    {
        h.processor.processBlock (blocks[(size_t) block], midi);
        pullAll();
    }

    AllocationCounter counter;

    for (size_t block = 4; block < blocks.size(); ++block)
    {
        counter.pause();
        h.playHead.set (120.0, 0.01 * (double) block);
        pullAll();
        counter.resume();

        h.processor.processBlock (blocks[block], midi);
    }

    return counter.count();
}
} // namespace

TEST (RealTime, TheCounterSeesAllocationsOnThisThread)
{
    AllocationCounter counter;
    auto* allocated = new int (3);
    juce::HeapBlock<float> block (16);
    delete allocated;
    EXPECT_GE (counter.count(), 2);
}

TEST (RealTime, ProcessBlockDoesNotAllocate)
{
    const Scenario scenarios[] = {
        { "advanced, base rate", advancedEverything, 1, 512 },
        { "advanced, base rate, side-chain", { { "simpleInterface", 0.0f }, { "sidechainEnabled", 1.0f }, { "mix", 0.5f } }, 1, 512 },
        { "mono side-chain", { { "simpleInterface", 0.0f }, { "sidechainEnabled", 1.0f } }, 1, 512, juce::AudioChannelSet::mono() },
        { "disabled side-chain bus", { { "simpleInterface", 0.0f }, { "sidechainEnabled", 1.0f } }, 1, 512, juce::AudioChannelSet::disabled() },
        { "advanced, 2x", { { "simpleInterface", 0.0f }, { "oversampling", 1.0f }, { "mix", 0.5f }, { "autoAttack", 1.0f } }, 1, 512 },
        { "advanced, 4x", { { "simpleInterface", 0.0f }, { "oversampling", 1.0f }, { "mix", 0.5f } }, 2, 512 },
        { "advanced, 8x", { { "simpleInterface", 0.0f }, { "oversampling", 1.0f }, { "makeup", 1.0f } }, 3, 512 },
        { "beat-grid hold", { { "simpleInterface", 0.0f }, { "holdReleaseSync", 1.0f } }, 1, 512 },
        { "host tempo", { { "simpleInterface", 0.0f }, { "syncReleaseToBpm", 1.0f } }, 1, 512 },
        { "release hold", { { "simpleInterface", 0.0f }, { "releaseHold", 150.0f } }, 1, 512 },
        { "typed tempo", { { "simpleInterface", 0.0f }, { "setManualBPM", 1.0f } }, 1, 512 },
        { "simple interface, preset with switches", { { "presetChoicesSmallUI", 4.0f } }, 1, 512 },
        { "simple interface, preset with numbers, 2x", { { "presetChoicesSmallUI", 1.0f }, { "oversampleSmallUI", 1.0f } }, 1, 512 },
        { "bypass", { { "bypass", 1.0f } }, 1, 512 },
        { "blocks shorter than prepared", advancedEverything, 1, 200 },
        { "blocks longer than prepared, oversampled", { { "simpleInterface", 0.0f }, { "oversampling", 1.0f } }, 1, 1300 },
        { "blocks longer than prepared, beat-grid hold", { { "simpleInterface", 0.0f }, { "holdReleaseSync", 1.0f } }, 1, 1300 },
    };

    for (const auto& s : scenarios)
        EXPECT_EQ (allocationsWhileProcessing (s), 0) << s.name;
}
