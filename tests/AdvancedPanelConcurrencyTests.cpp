// The advanced panel on the message thread while another thread processes, as in a host: the
// ThreadSanitizer build runs this to show that the two meet only through race-free state.

#include "EditorHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

TEST (AdvancedPanelConcurrency, PaintsAndTakesTypedTemposWhileAnotherThreadProcesses)
{
    ProcessorHarness h (48000.0, 256);
    h.useAdvancedInterface();
    h.set ("oversampling", 1.0f);
    h.set ("setManualBPM", 1.0f);
    h.playHead.set (120.0, 0.0);

    auto panel = openAdvancedPanel (h.processor);

    std::atomic<bool> stop { false };
    std::atomic<int> blocksProcessed { 0 };
    std::atomic<bool> outputFinite { true };

    // The host: blocks under the processor's callback lock (as the plug-in wrappers do, so that a
    // rebuild of the oversampler waits for them), with the tempo and automation moving between
    // blocks: "bpm" and the typed-tempo switch from the host's side.
    std::thread audioThread ([&]
    {
        auto block = h.makeSignal (256, sine (48000.0, 0.8f, 220.0));
        juce::MidiBuffer midi;
        auto& bpm = h.parameter ("bpm");
        auto& typedTempo = h.parameter ("setManualBPM");

        for (int n = 0; ! stop.load(); ++n)
        {
            h.playHead.set (90.0 + (n % 60), n * 0.05);

            if (n % 16 == 0)
                bpm.setValueNotifyingHost (bpm.convertTo0to1 ((float) (60 + (n / 16) % 120)));

            if (n % 200 == 100)
                typedTempo.setValueNotifyingHost (typedTempo.getValue() < 0.5f ? 1.0f : 0.0f);

            {
                const juce::ScopedLock lock (h.processor.getCallbackLock());

                if (! h.processor.isSuspended())
                    h.processor.processBlock (block, midi);
            }

            if (! std::isfinite (block.getSample (0, 0)))
                outputFinite = false;

            for (int channel = 0; channel < block.getNumChannels(); ++channel)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    block.setSample (channel, i, 0.8f * (float) std::sin (0.03 * (double) (i + n * 256)));

            blocksProcessed = n + 1;
        }
    });

    // The user: the panel painting, its timers running, tempos typed and committed, the
    // oversampling factor switched and the rebuild served.
    auto& box = panel->syncGroup.bpmEditor;

    for (int round = 0; round < 60 || blocksProcessed.load() < 200; ++round)
    {
        juce::ignoreUnused (snapshotOf (*panel));
        runMessageLoopFor (10);

        if (round % 5 == 0 && box.isEnabled() && ! box.isReadOnly())
        {
            box.setHighlightedRegion ({ 0, box.getTotalNumChars() });
            box.insertTextAtCaret (juce::String (70 + round % 100));
            box.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        }

        if (round % 20 == 10)
        {
            click (round % 40 == 10 ? panel->os8xButton : panel->os4xButton);
            h.processor.timerCallback();
        }
    }

    stop = true;
    audioThread.join();
    dispatchPendingMessages();

    EXPECT_GE (blocksProcessed.load(), 200);
    EXPECT_TRUE (outputFinite.load());

    // Once the threads are quiet the box shows what the engine would show.
    runMessageLoopFor (250);

    EXPECT_EQ (box.getText(), h.processor.compressor.bpmEditorText());
}
