// What the advanced panel does with one editor tick's meter values, and the advanced face
// ticking and painting while another thread processes audio.

#include "AdvancedFace.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

TEST (MeterFeed, eachTickWritesTheMetersAndPushesTheHistories)
{
    struct FeedCase
    {
        bool bypassed;
        float reduction, histogramInput, histogramReduction, histogramCompressed;
    };

    // Values in: overall -12, input -13 / -14, output -15 / -16, block input -17, reduction -8,
    // block compressed -25. While bypassed the histogram shows silence and no reduction, and
    // the output column no reduction.
    const FeedCase cases[] = {
        { false, -8.0f, -17.0f, -8.0f, -25.0f },
        { true, 0.0f, -60.0f, 0.0f, -60.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bypassed ? "bypassed" : "processing");

        ProcessorHarness host;
        host.set ("bypass", c.bypassed ? 1.0f : 0.0f);
        Gui::AdvancedGUI panel (host.processor);

        auto& histogram = panel.histogram;
        histogram.setSize (542, 302);
        const auto writeBefore = histogram.inputHistory.writeIndex.load();

        panel.updateMeters (-12.0f, -13.0f, -14.0f, -15.0f, -16.0f, -17.0f, -8.0f, -25.0f, c.bypassed);

        const auto& output = panel.outputMeter;
        EXPECT_EQ (output.leftLevelMeter.value, -15.0f);
        EXPECT_EQ (output.rightLevelMeter.value, -16.0f);
        EXPECT_EQ (output.gainReductionMeter.value, c.reduction);

        const auto& input = panel.inputMeter;
        EXPECT_EQ (input.leftLevelMeter.value, -13.0f);
        EXPECT_EQ (input.rightLevelMeter.value, -14.0f);

        EXPECT_EQ (panel.thresholdSlider.meter.value, -12.0f);

        for (auto* ring : { &histogram.inputHistory, &histogram.gainReductionHistory, &histogram.compressedHistory })
            EXPECT_EQ (ring->writeIndex.load(), writeBefore + 1);

        EXPECT_EQ (newest (histogram.inputHistory), c.histogramInput);
        EXPECT_EQ (newest (histogram.gainReductionHistory), c.histogramReduction);
        EXPECT_EQ (newest (histogram.compressedHistory), c.histogramCompressed);
    }
}

TEST (MeterFeed, advancedFaceTicksAndPaintsWhileAnotherThreadProcesses)
{
    ProcessorHarness host;
    host.useAdvancedInterface();
    host.set ("threshold", -30.0f);

    AdvancedFace face (host.processor);
    juce::Image image (juce::Image::RGB, AdvancedFace::width, AdvancedFace::height, true);

    // A 1 kHz sine of peak 0.5 (-6.02 dB), well above the threshold.
    const auto tone = host.makeSignal (host.blockSize, sine (host.sampleRate, 0.5f, 1000.0f));
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
                       {
                           juce::MidiBuffer midi;
                           auto block = tone;

                           auto processOne = [&]
                           {
                               block.makeCopyOf (tone, true);
                               host.processor.processBlock (block, midi);
                               ++blocks;
                           };

                           while (! stop)
                               processOne();

                           // A few blocks after the face stopped, with bypass off, for it to find.
                           for (int i = 0; i < 4; ++i)
                               processOne();
                       });

    // A second and a bit of display: 240 ticks, a paint every fourth tick, the meters' own
    // timers every seventh, and bypass switched on and off again on the way, as a host or the
    // power button would.
    auto& bypass = host.parameter ("bypass");

    for (int tick = 0; tick < 240; ++tick)
    {
        face.tick();

        if (tick % 4 == 0)
            face.paint (image);

        if (tick % 7 == 0)
            face.tickMeterTimers();

        if (tick == 80)
            bypass.setValueNotifyingHost (1.0f);

        if (tick == 160)
            bypass.setValueNotifyingHost (0.0f);
    }

    stop = true;
    audio.join();
    EXPECT_GT (blocks.load(), 4);

    // The last tick finds the last processed block: the tone, compressed.
    face.tick();
    face.paint (image);

    const auto& histogram = face.histogram();
    EXPECT_NEAR (newest (histogram.inputHistory), -6.02f, 0.05f);
    EXPECT_LT (newest (histogram.gainReductionHistory), -1.0f);
    EXPECT_LT (newest (histogram.compressedHistory), newest (histogram.inputHistory) - 1.0f);

    // Both columns light their level segments for the tone.
    for (auto* meter : face.meters())
    {
        EXPECT_GT (meter->leftLevelMeter.value, -60.0f);
        EXPECT_GT (meter->rightLevelMeter.value, -60.0f);
    }

    EXPECT_EQ (face.meters().size(), 2u);
}
