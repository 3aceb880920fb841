// processBlock must neither allocate nor lock: every heap allocation and every lock taken on the
// processing thread while a block runs is counted, with the global allocation functions and the
// pthread lock functions of this test program replaced.
//
// Both roads to the heap are watched: operator new, and the C allocation functions that the
// framework's buffers use directly. The locks are those the framework's critical sections (and
// std::mutex) take: pthread mutexes and read-write locks. This program is left out of the
// sanitizer builds, whose runtimes replace the same functions.

#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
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
std::atomic<int> locksCounted { 0 };

void countAllocation() noexcept
{
    if (countingThisThread)
        allocationsCounted.fetch_add (1);
}

void countLock() noexcept
{
    if (countingThisThread)
        locksCounted.fetch_add (1);
}

/** Counts the allocations and locks of this thread while it is switched on. */
struct AudioThreadCounter
{
    AudioThreadCounter()
    {
        allocationsCounted = 0;
        locksCounted = 0;
        countingThisThread = true;
    }

    ~AudioThreadCounter() { countingThisThread = false; }

    void pause() { countingThisThread = false; }
    void resume() { countingThisThread = true; }

    int allocations() const { return allocationsCounted.load(); }
    int locks() const { return locksCounted.load(); }
};

/** The C library's own definition of a function that this program replaces, looked up on first
    use (static initialisers elsewhere may take locks before this file's have run). */
template <typename Function>
Function* libraryFunction (std::atomic<Function*>& cached, const char* name)
{
    auto* function = cached.load (std::memory_order_relaxed);

    if (function == nullptr)
    {
        function = reinterpret_cast<Function*> (dlsym (RTLD_NEXT, name));
        cached.store (function, std::memory_order_relaxed);
    }

    return function;
}

std::atomic<int (*) (pthread_mutex_t*)> libraryMutexLock { nullptr }, libraryMutexTryLock { nullptr };
std::atomic<int (*) (pthread_rwlock_t*)> libraryReadLock { nullptr }, libraryWriteLock { nullptr };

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

int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    countLock();
    return libraryFunction (libraryMutexLock, "pthread_mutex_lock") (mutex);
}

int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    countLock();
    return libraryFunction (libraryMutexTryLock, "pthread_mutex_trylock") (mutex);
}

int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
{
    countLock();
    return libraryFunction (libraryReadLock, "pthread_rwlock_rdlock") (lock);
}

int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
{
    countLock();
    return libraryFunction (libraryWriteLock, "pthread_rwlock_wrlock") (lock);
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
    int oversamplingOrder; // 1, 2 or 3: the oversampler at 2x, 4x or 8x
    int blockSize;
    juce::AudioChannelSet sidechainLayout = juce::AudioChannelSet::stereo();
    bool hostBypass = false; // the blocks go to processBlockBypassed, as with the host's bypass on
};

const std::vector<std::pair<const char*, float>> advancedEverything {
    { "simpleInterface", 0.0f }, { "makeup", 1.0f },       { "mix", 0.5f },         { "autoAttack", 1.0f },
    { "autoRelease", 1.0f },     { "autoThreshold", 1.0f }, { "autoKnee", 1.0f },    { "releaseHold", 0.0f },
};

struct Counts
{
    int allocations, locks;
};

Counts countWhileProcessing (const Scenario& s)
{
    ProcessorHarness h (48000.0, 512, juce::AudioChannelSet::stereo(), s.sidechainLayout);
    h.playHead.set (120.0, 0.0);

    // The factor follows the 4x and 8x switches; with neither on, it is 2x.
    for (auto* id : { "os4X", "os4XSmallUI" })
        h.set (id, s.oversamplingOrder == 2 ? 1.0f : 0.0f);

    for (auto* id : { "os8X", "os8XSmallUI" })
        h.set (id, s.oversamplingOrder == 3 ? 1.0f : 0.0f);

    for (const auto& [id, value] : s.settings)
        h.set (id, value);

    // The message thread's tick: the latency of the path.
    h.processor.timerCallback();

    std::vector<juce::AudioBuffer<float>> blocks;

    for (int block = 0; block < 24; ++block)
        blocks.push_back (h.makeSignal (s.blockSize, sine (48000.0, 0.8f, 440.0, block * s.blockSize), sine (48000.0, 0.9f, 90.0)));

    juce::MidiBuffer midi;
    MeterFeed::Reader meterReader (h.processor.meterFeed);
    BlockLevels levels;

    const auto processBlock = [&] (juce::AudioBuffer<float>& block)
    {
        if (s.hostBypass)
            h.processor.processBlockBypassed (block, midi);
        else
            h.processor.processBlock (block, midi);
    };

    // The editor's side of the hand-over, on this thread but outside the counting.
    const auto pullAll = [&] { meterReader.read (levels); };

    // Warm-up: the first blocks of a shape may size what the audio thread hands over, and the
    // first block writes what the simple interface pins.
    for (int block = 0; block < 4; ++block)
    {
        processBlock (blocks[(size_t) block]);
        pullAll();
    }

    AudioThreadCounter counter;

    for (size_t block = 4; block < blocks.size(); ++block)
    {
        counter.pause();
        h.playHead.set (120.0, 0.01 * (double) block);
        pullAll();
        counter.resume();

        processBlock (blocks[block]);
    }

    return { counter.allocations(), counter.locks() };
}
} // namespace

TEST (RealTime, TheCounterSeesAllocationsAndLocksOnThisThread)
{
    AudioThreadCounter counter;
    auto* allocated = new int (3);
    juce::HeapBlock<float> block (16);
    delete allocated;
    EXPECT_GE (counter.allocations(), 2);

    juce::CriticalSection criticalSection;
    {
        const juce::ScopedLock lock (criticalSection);
    }
    {
        const juce::ScopedTryLock lock (criticalSection);
    }
    std::mutex mutex;
    {
        const std::lock_guard<std::mutex> lock (mutex);
    }
    EXPECT_EQ (counter.locks(), 3);

    // A parameter written with host notification takes locks.
    ProcessorHarness h;
    const auto before = counter.locks();
    h.set ("autoKneeSmallUI", 1.0f);
    EXPECT_GT (counter.locks(), before);
}

TEST (RealTime, ProcessBlockNeitherAllocatesNorLocksWithSteadyParameters)
{
    const Scenario scenarios[] = {
        { "advanced, base rate", advancedEverything, 2, 512 },
        { "advanced, base rate, side-chain", { { "simpleInterface", 0.0f }, { "sidechainEnabled", 1.0f }, { "mix", 0.5f } }, 2, 512 },
        { "mono side-chain", { { "simpleInterface", 0.0f }, { "sidechainEnabled", 1.0f } }, 2, 512, juce::AudioChannelSet::mono() },
        { "disabled side-chain bus", { { "simpleInterface", 0.0f }, { "sidechainEnabled", 1.0f } }, 2, 512, juce::AudioChannelSet::disabled() },
        { "advanced, 2x", { { "simpleInterface", 0.0f }, { "oversampling", 1.0f }, { "mix", 0.5f }, { "autoAttack", 1.0f } }, 1, 512 },
        { "advanced, 4x", { { "simpleInterface", 0.0f }, { "oversampling", 1.0f }, { "mix", 0.5f } }, 2, 512 },
        { "advanced, 8x", { { "simpleInterface", 0.0f }, { "oversampling", 1.0f }, { "makeup", 1.0f } }, 3, 512 },
        { "beat-grid hold", { { "simpleInterface", 0.0f }, { "holdReleaseSync", 1.0f } }, 2, 512 },
        { "host tempo", { { "simpleInterface", 0.0f }, { "syncReleaseToBpm", 1.0f } }, 2, 512 },
        { "release hold", { { "simpleInterface", 0.0f }, { "releaseHold", 150.0f } }, 2, 512 },
        { "typed tempo", { { "simpleInterface", 0.0f }, { "setManualBPM", 1.0f } }, 2, 512 },
        { "simple interface, defaults", {}, 2, 512 },
        { "simple interface, preset with switches", { { "presetChoicesSmallUI", 4.0f } }, 2, 512 },
        { "simple interface, preset with numbers, 2x", { { "presetChoicesSmallUI", 1.0f }, { "oversampleSmallUI", 1.0f } }, 1, 512 },
        { "simple interface, 8x", { { "presetChoicesSmallUI", 6.0f }, { "oversampleSmallUI", 1.0f } }, 3, 512 },
        { "bypass", { { "bypass", 1.0f } }, 2, 512 },
        { "bypass, oversampled: delayed", { { "bypass", 1.0f }, { "oversampleSmallUI", 1.0f } }, 3, 512 },
        { "host's bypass, oversampled: delayed", { { "simpleInterface", 0.0f }, { "oversampling", 1.0f } }, 2, 512, juce::AudioChannelSet::stereo(), true },
        { "blocks shorter than prepared", advancedEverything, 2, 200 },
        { "blocks longer than prepared, oversampled", { { "simpleInterface", 0.0f }, { "oversampling", 1.0f } }, 2, 1300 },
        { "blocks longer than prepared, beat-grid hold", { { "simpleInterface", 0.0f }, { "holdReleaseSync", 1.0f } }, 2, 1300 },
        { "blocks longer than prepared, simple interface", { { "presetChoicesSmallUI", 7.0f } }, 2, 1300 },
    };

    for (const auto& s : scenarios)
    {
        const auto counts = countWhileProcessing (s);
        EXPECT_EQ (counts.allocations, 0) << s.name;
        EXPECT_EQ (counts.locks, 0) << s.name;
    }
}

TEST (RealTime, SwitchingTheFactorOrThePathBetweenBlocksNeitherAllocatesNorLocks)
{
    // Every factor is ready from prepareToPlay: a switch of the factor, of oversampling, of the
    // side-chain or of either bypass, between blocks, costs the audio thread no allocation, and
    // an empty block costs nothing either.
    ProcessorHarness h;
    h.useAdvancedInterface();
    h.set ("mix", 0.5f);

    const std::vector<std::pair<const char*, float>> steps[] = {
        { { "oversampling", 1.0f } },
        { { "os4X", 0.0f }, { "os8X", 1.0f } },
        { { "os8X", 0.0f } },
        { { "bypass", 1.0f } },
        { { "bypass", 0.0f }, { "os4X", 1.0f } },
        { { "sidechainEnabled", 1.0f } },
        { { "sidechainEnabled", 0.0f }, { "os4X", 0.0f }, { "os8X", 1.0f } },
        { { "oversampling", 0.0f } },
        { { "oversampling", 1.0f }, { "mix", 0.8f } },
    };

    juce::MidiBuffer midi;
    const auto signal = h.makeSignal (512, sine (48000.0, 0.8f, 440.0), sine (48000.0, 0.9f, 90.0));
    auto empty = h.makeBlock (0);

    for (int warmUp = 0; warmUp < 4; ++warmUp)
        h.process (512, sine (48000.0, 0.8f, 440.0));

    AudioThreadCounter counter;

    for (int round = 0; round < 3; ++round)
    {
        for (size_t step = 0; step < std::size (steps); ++step)
        {
            counter.pause();

            for (const auto& [id, value] : steps[step])
                h.set (id, value);

            auto audio = signal;
            counter.resume();

            h.processor.processBlock (empty, midi);

            if (step % 4 == 3)
                h.processor.processBlockBypassed (audio, midi);
            else
                h.processor.processBlock (audio, midi);
        }
    }

    EXPECT_EQ (counter.allocations(), 0);
    EXPECT_EQ (counter.locks(), 0);
}

TEST (RealTime, PresetChangesAndEveryAutomaticSettingNeitherAllocateNorLock)
{
    // Each preset of the simple interface, and every automatic setting and release mode of the
    // advanced one switched on and off between blocks of changing sizes: the audio thread
    // writes no parameter (the framework would lock for the host's listeners) and allocates
    // nothing. The presets' values reach the parameters from the message thread.
    ProcessorHarness h;
    h.playHead.set (120.0, 0.0);

    std::vector<std::vector<std::pair<const char*, float>>> steps;

    for (int preset = 0; preset < 9; ++preset)
        steps.push_back ({ { "presetChoicesSmallUI", (float) preset } });

    steps.push_back ({ { "oversampleSmallUI", 1.0f }, { "presetChoicesSmallUI", 4.0f } });
    steps.push_back ({ { "simpleInterface", 0.0f } });

    for (const auto* id : { "autoAttack", "autoRelease", "autoThreshold", "autoKnee", "makeup", "holdReleaseSync", "syncReleaseToBpm", "setManualBPM" })
    {
        steps.push_back ({ { id, 1.0f } });
        steps.push_back ({ { id, 0.0f } });
    }

    steps.push_back ({ { "releaseHold", 120.0f }, { "autoAttack", 1.0f }, { "autoRelease", 1.0f }, { "autoThreshold", 1.0f } });
    steps.push_back ({ { "oversampling", 1.0f }, { "autoKnee", 1.0f }, { "makeup", 1.0f } });
    steps.push_back ({ { "simpleInterface", 1.0f }, { "presetChoicesSmallUI", 6.0f } });

    const int blockSizes[] = { 512, 37, 300, 1, 128 };
    juce::MidiBuffer midi;

    for (int warmUp = 0; warmUp < 4; ++warmUp)
        h.process (512, sine (48000.0, 0.8f, 440.0));

    AudioThreadCounter counter;

    for (int round = 0; round < 2; ++round)
    {
        for (size_t step = 0; step < steps.size(); ++step)
        {
            counter.pause();

            for (const auto& [id, value] : steps[step])
                h.set (id, value);

            const auto size = blockSizes[step % std::size (blockSizes)];
            auto audio = h.makeSignal (size, sine (48000.0, 0.8f, 440.0, (int) step * 512), sine (48000.0, 0.9f, 90.0));
            counter.resume();

            for (int block = 0; block < 3; ++block)
                h.processor.processBlock (audio, midi);
        }
    }

    EXPECT_EQ (counter.allocations(), 0);
    EXPECT_EQ (counter.locks(), 0);
}
