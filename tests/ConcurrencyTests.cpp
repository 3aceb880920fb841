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

    // Once the automation has stopped, one tick brings the oversampler and the reported latency
    // in line with the switches as they were left.
    processor.timerCallback();
    const auto chosen = processor.compressor.chosenOversamplerFactor();

    if (chosen != 0)
    {
        EXPECT_EQ (processor.compressor.getOversamplerFactor(), chosen);
    }

    EXPECT_EQ (processor.getLatencySamples(), processor.compressor.chosenPathLatencySamples());
    EXPECT_FALSE (processor.isSuspended());
}
