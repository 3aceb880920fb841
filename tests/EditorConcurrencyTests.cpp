// Editors opened, ticked, painted and closed over and over on the message thread, two at a time
// as a host with two views of one instance does, while a host thread processes blocks of
// changing sizes (some of them through the host's bypass) and prepares the processor again and
// again with new sample rates and block sizes, and another thread automates every parameter.
// Run under ThreadSanitizer and AddressSanitizer this shows that the editors' meter reading and
// the audio thread's publishing never race, that prepareToPlay never meets a tick in the meter
// smoothers, and that the audio thread reads nothing an editor frees.

#include "EditorHelpers.h"
#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

TEST (EditorConcurrency, TwoEditorsTickWhileTheHostProcessesPreparesAndAutomates)
{
    ProcessorHarness h;
    auto& processor = h.processor;
    const auto& parameters = processor.getParameters();

    std::atomic<bool> stop { false };
    std::atomic<int> blocksProcessed { 0 };
    std::atomic<int> preparations { 0 };
    std::atomic<int> automationRounds { 0 };

    std::thread host ([&]
    {
        const double rates[] = { 44100.0, 48000.0, 96000.0, 22050.0 };
        const int maxBlockSizes[] = { 512, 128, 1024, 256, 64, 32 };
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> block (4, 1024);
        int round = 0;

        while (! stop.load())
        {
            const auto rate = rates[round % 4];
            const auto maxBlock = maxBlockSizes[round % 6];
            processor.prepareToPlay (rate, maxBlock);
            ++preparations;

            // A few blocks of varying lengths, up to the prepared maximum and once beyond it.
            for (int i = 0; i < 12 && ! stop.load(); ++i)
            {
                const auto length = i == 11 ? maxBlock + 37 : 1 + (i * 97 + round * 13) % maxBlock;
                block.setSize (4, length, false, false, true);

                for (int channel = 0; channel < 4; ++channel)
                    for (int s = 0; s < length; ++s)
                        block.setSample (channel, s, 0.8f * std::sin (0.05f * (float) (s + i * 31 + channel)));

                // What the framework's wrappers do around every block.
                const juce::ScopedLock lock (processor.getCallbackLock());

                if (processor.isSuspended())
                    block.clear();
                else if (i % 5 == 4)
                    processor.processBlockBypassed (block, midi);
                else
                    processor.processBlock (block, midi);

                ++blocksProcessed;
            }

            ++round;
        }
    });

    std::thread automation ([&]
    {
        juce::Random random (20);

        while (! stop.load())
        {
            for (auto* parameter : parameters)
            {
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost (random.nextFloat());
                parameter->endChangeGesture();
            }

            ++automationRounds;

            // A round per block or so, as a host's automation comes: unthrottled, the message
            // thread would do nothing but follow the faces' switch.
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    for (int opening = 0; opening < 25; ++opening)
    {
        OpenEditor first (processor);
        OpenEditor second (processor);

        for (int tick = 0; tick < 30; ++tick)
        {
            first.tick();
            second.tick();

            if (tick % 10 == 0)
                first.paint();

            if (tick % 10 == 5)
                second.paint();

            dispatchPendingMessages();
        }
    }

    // Let the host run at least a little alongside, however fast the editor side went.
    while (preparations.load() < 20 || blocksProcessed.load() < 200 || automationRounds.load() < 5)
        std::this_thread::yield();

    stop = true;
    host.join();
    automation.join();

    EXPECT_GE (preparations.load(), 20);
}
