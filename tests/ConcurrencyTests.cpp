// The processor under the threads of a real host: automation of every parameter from one thread
// while another processes blocks (holding the callback lock, as the framework's wrappers do) and
// now and then prepares again, and the message thread runs the processor's timer, reads what the
// editor reads and saves the state.
// Every build of the unit tests runs it; the ThreadSanitizer build proves it free of data races.

#include "MessageLoop.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

TEST (Concurrency, EveryParameterAutomatedFromAnotherThreadWhileAThirdProcesses)
{
    ProcessorHarness h (48000.0, 256);
    auto& processor = h.processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), 50);

    std::atomic<bool> go { false }, audioDone { false }, automationDone { false }, nonFinite { false };
    std::atomic<int> blocksProcessed { 0 };

    std::thread audio ([&]
    {
        constexpr int blockSizes[] = { 256, 64, 200, 1, 256, 100, 37 };
        juce::MidiBuffer midi;

        while (! go)
            std::this_thread::yield();

        for (int n = 0; n < 3000; ++n)
        {
            // Now and then the host prepares again, from its own thread and without the lock
            // (as the VST3 wrapper does when it is activated).
            if (n % 500 == 499)
                processor.prepareToPlay ((n / 500) % 2 == 0 ? 44100.0 : 48000.0, 256);

            const auto length = blockSizes[(size_t) n % std::size (blockSizes)];
            auto block = h.makeSignal (length, sine (48000.0, 0.9f, 440.0, n * 256), sine (48000.0, 0.7f, 70.0, n * 256));

            {
                // What the framework's wrappers do around every block.
                const juce::ScopedLock lock (processor.getCallbackLock());

                if (processor.isSuspended())
                    block.clear();
                else if (n % 11 == 10)
                    processor.processBlockBypassed (block, midi);
                else
                    processor.processBlock (block, midi);
            }

            if (! allFinite (block, 2))
                nonFinite = true;

            ++blocksProcessed;
        }

        audioDone = true;
    });

    std::thread automation ([&]
    {
        juce::Random random (15);

        while (! go)
            std::this_thread::yield();

        for (int round = 0; round < 150; ++round)
        {
            for (auto* parameter : parameters)
            {
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost (random.nextFloat());
                parameter->endChangeGesture();
            }
        }

        automationDone = true;
    });

    // This thread is the message thread: the processor's timer (also called directly, so that it
    // runs often whatever the machine's speed), the editor's reads and a host saving the session.
    go = true;
    MeterFeed::Reader meterReader (processor.meterFeed);
    BlockLevels levels;
    float sink = 0.0f;
    int ticks = 0;

    while (! (audioDone && automationDone))
    {
        processor.timerCallback();
        ++ticks;

        const auto& stage = processor.compressor.reductionStage;
        const float threshold = stage.thresholdDb;
        const float knee = stage.kneeWidthDb;
        const float ratio = stage.ratio;
        sink += threshold + knee + ratio + stage.deepestReductionDb.load();
        sink += (float) (processor.compressor.getOversamplerFactor() + processor.getLatencySamples());

        if (meterReader.read (levels))
            sink += levels.input.all + levels.output.left + levels.deepestReductionDb;

        if (ticks % 16 == 0)
        {
            juce::MemoryBlock state;
            processor.getStateInformation (state);
            sink += (float) state.getSize();
        }

        dispatchPendingMessages();
        std::this_thread::yield();
    }

    audio.join();
    automation.join();

    EXPECT_EQ (blocksProcessed.load(), 3000);
    EXPECT_FALSE (nonFinite.load());
    EXPECT_TRUE (std::isfinite (sink));

    // Once the automation has stopped, one tick brings the reported latency in line with the
    // switches as they were left, and the next block takes the factor they choose.
    processor.timerCallback();
    EXPECT_EQ (processor.getLatencySamples(), processor.compressor.chosenPathLatencySamples());

    h.process (256, sine (48000.0, 0.9f, 440.0));
    EXPECT_EQ (processor.compressor.getOversamplerFactor(), processor.compressor.chosenOversamplerFactor());
    EXPECT_FALSE (processor.isSuspended());
}

TEST (Concurrency, AHostThreadPreparesAndReadsTheLatencyWhileTheTimerRuns)
{
    // As Ardour does: a host thread changes the switches, prepares, reads the latency and
    // processes, while the message thread runs the processor's timer. The host sees the latency
    // of what it set at once, and (under ThreadSanitizer) nothing races on the latency.
    ProcessorHarness h;
    auto& processor = h.processor;

    const struct
    {
        std::vector<std::pair<const char*, float>> settings;
        int expectedLatency;
    } steps[] = {
        { { { "simpleInterface", 0.0f }, { "oversampling", 1.0f }, { "os4X", 1.0f } }, 4 },
        { { { "os4X", 0.0f }, { "os8X", 1.0f } }, 5 },
        { { { "os8X", 0.0f } }, 3 },
        { { { "oversampling", 0.0f } }, 0 },
        { { { "simpleInterface", 1.0f }, { "oversampleSmallUI", 1.0f } }, 4 },
        { { { "simpleInterface", 0.0f }, { "oversampling", 1.0f }, { "sidechainEnabled", 1.0f } }, 0 },
        { { { "sidechainEnabled", 0.0f }, { "os8X", 1.0f } }, 5 },
    };

    std::atomic<bool> hostDone { false };
    std::atomic<int> wrongLatencies { 0 };

    std::thread host ([&]
    {
        juce::MidiBuffer midi;

        for (int round = 0; round < 20; ++round)
        {
            for (const auto& step : steps)
            {
                for (const auto& [id, value] : step.settings)
                    h.set (id, value);

                processor.prepareToPlay (48000.0, round % 2 == 0 ? 256 : 512);

                if (processor.getLatencySamples() != step.expectedLatency)
                    ++wrongLatencies;

                for (int block = 0; block < 4; ++block)
                {
                    auto audio = h.makeSignal (256, sine (48000.0, 0.9f, 440.0, block * 256));
                    const juce::ScopedLock lock (processor.getCallbackLock());
                    processor.processBlock (audio, midi);
                }

                if (processor.getLatencySamples() != step.expectedLatency)
                    ++wrongLatencies;
            }
        }

        hostDone = true;
    });

    while (! hostDone)
    {
        processor.timerCallback();
        dispatchPendingMessages();
        std::this_thread::yield();
    }

    host.join();
    EXPECT_EQ (wrongLatencies.load(), 0);
}

TEST (Concurrency, SwitchingFacesAndFactorsNeverSilencesTheAudio)
{
    // A host that prepares for long blocks and sends short ones, in real time, while the user
    // switches faces whose oversampling switches choose different factors (oversampling off in
    // both), then the factor in use: processing is never suspended, so the framework's wrappers
    // never replace a block by silence.
    ProcessorHarness h (48000.0, 4096);
    auto& processor = h.processor;
    h.set ("os4X", 0.0f);
    h.set ("os8X", 1.0f); // the advanced face chooses 8x, the simple face its default 4x

    std::atomic<bool> done { false };
    std::atomic<int> silencedBlocks { 0 }, blocks { 0 };

    std::thread audio ([&]
    {
        juce::MidiBuffer midi;

        for (int n = 0; ! done; ++n)
        {
            auto block = h.makeSignal (64, sine (48000.0, 0.5f, 440.0, n * 64));
            const juce::ScopedLock lock (processor.getCallbackLock());

            // What the framework's wrappers do while processing is suspended.
            if (processor.isSuspended())
                ++silencedBlocks;
            else
                processor.processBlock (block, midi);

            ++blocks;
        }
    });

    const auto switchAndWait = [&] (const char* id, float value)
    {
        h.set (id, value);

        for (int tick = 0; tick < 10; ++tick)
        {
            processor.timerCallback();
            dispatchPendingMessages();
            juce::Thread::sleep (2);
        }
    };

    for (int face = 0; face < 4; ++face)
        switchAndWait ("simpleInterface", face % 2 == 0 ? 0.0f : 1.0f);

    switchAndWait ("oversampling", 1.0f);

    for (const auto& [fourTimes, eightTimes] : { std::pair (1.0f, 0.0f), std::pair (0.0f, 1.0f), std::pair (0.0f, 0.0f) })
    {
        h.set ("os4X", fourTimes);
        switchAndWait ("os8X", eightTimes);
    }

    done = true;
    audio.join();

    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (silencedBlocks.load(), 0);
}
