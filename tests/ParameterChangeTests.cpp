// Parameter changes between blocks, the oversampling factor each block takes, and the latency the
// host is told.

#include "ProcessorHarness.h"
#include "StateHelpers.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
/** What a parameter change can reach in the compressor and the output stages, taken at one moment. */
struct Fields
{
    explicit Fields (const OrvCompressorAudioProcessor& p)
        : ratio (p.compressor.reductionStage.ratio),
          slope (p.compressor.reductionStage.slope),
          thresholdDb (p.compressor.reductionStage.thresholdDb),
          attackSeconds (p.compressor.reductionStage.attackSeconds),
          attackCoefficient (p.compressor.reductionStage.attackCoefficient),
          releaseSeconds (p.compressor.reductionStage.releaseSeconds),
          releaseCoefficient (p.compressor.reductionStage.releaseCoefficient),
          kneeWidthDb (p.compressor.reductionStage.kneeWidthDb),
          halfKneeWidthDb (p.compressor.reductionStage.halfKneeWidthDb),
          reductionLimitDb (p.compressor.reductionStage.reductionLimitDb),
          outputGainDb (p.outputGain.getGainDecibels()),
          simpleOutputGainDb (p.simpleOutputGain.getGainDecibels()),
          currentBpm (p.compressor.currentBpm),
          tempoReleaseMs (p.compressor.tempoReleaseMs)
    {
    }

    auto tied() const
    {
        return std::tie (ratio, slope, thresholdDb, attackSeconds, attackCoefficient, releaseSeconds, releaseCoefficient,
                         kneeWidthDb, halfKneeWidthDb, reductionLimitDb, outputGainDb, simpleOutputGainDb, currentBpm, tempoReleaseMs);
    }

    bool operator== (const Fields& other) const { return tied() == other.tied(); }

    float ratio, slope, thresholdDb, attackSeconds, attackCoefficient, releaseSeconds, releaseCoefficient, kneeWidthDb,
        halfKneeWidthDb, reductionLimitDb, outputGainDb, simpleOutputGainDb, currentBpm, tempoReleaseMs;
};
} // namespace

TEST (ParameterChanges, ReachTheCompressorWithTheNextBlock)
{
    const struct
    {
        const char* id;
        float value;
        std::function<void (Fields&, const ProcessorHarness&)> expectedChange;
    } cases[] = {
        { "ratio", 4.0f, [] (Fields& f, auto&) { f.ratio = 4.0f; f.slope = -0.75f; } },
        { "threshold", -30.0f, [] (Fields& f, auto&) { f.thresholdDb = -30.0f; } },
        { "attack", 10.0f, [] (Fields& f, auto& h)
          {
              f.attackSeconds = h.get ("attack") / 1000.0f;
              f.attackCoefficient = timeConstantCoefficient (48000.0f, f.attackSeconds, 1.0f);
          } },
        { "release", 200.0f, [] (Fields& f, auto& h)
          {
              f.releaseSeconds = h.get ("release") / 1000.0f;
              f.releaseCoefficient = timeConstantCoefficient (48000.0f, f.releaseSeconds, 1.0f);
          } },
        { "output", 6.0f, [] (Fields& f, auto&) { f.outputGainDb = juce::Decibels::gainToDecibels (juce::Decibels::decibelsToGain (6.0f)); } },
        { "knee", 20.0f, [] (Fields& f, auto&) { f.kneeWidthDb = 20.0f; f.halfKneeWidthDb = 10.0f; } },
        { "limitGr", -20.0f, [] (Fields& f, auto&) { f.reductionLimitDb = -20.0f; } },
        { "autoKnee", 1.0f, [] (Fields& f, auto&)
          {
              // From the threshold in force, -24 dB.
              f.kneeWidthDb = 60.0f - (36.0f * 59.0f) / 60.0f;
              f.halfKneeWidthDb = f.kneeWidthDb * 0.5f;
              f.ratio = 20.0f - (36.0f * 19.0f) / 60.0f;
              f.slope = 1.0f / f.ratio - 1.0f;
          } },
        // No signal heard yet (silence): the automatic times are those of a sine.
        { "autoAttack", 1.0f, [] (Fields& f, auto&)
          {
              f.attackSeconds = 0.05f;
              f.attackCoefficient = timeConstantCoefficient (48000.0f, f.attackSeconds, 1.0f);
          } },
        { "autoRelease", 1.0f, [] (Fields& f, auto&)
          {
              f.releaseSeconds = 0.95f;
              f.releaseCoefficient = timeConstantCoefficient (48000.0f, f.releaseSeconds, 1.0f);
          } },
        { "ratioSmallUI", 9.0f, [] (Fields&, auto&) {} }, // the advanced interface is in force
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        ProcessorHarness h;
        h.useAdvancedInterface();
        h.set ("threshold", -24.0f);
        h.process (64, constant (0.0f));

        auto expected = Fields (h.processor);
        h.set (c.id, c.value);

        // A change alone writes nothing the audio thread uses: between blocks nothing changes.
        EXPECT_TRUE (Fields (h.processor) == expected);

        h.process (64, constant (0.0f));
        c.expectedChange (expected, h);

        const Fields actual (h.processor);
        EXPECT_TRUE (actual == expected);
        EXPECT_EQ (actual.ratio, expected.ratio);
        EXPECT_EQ (actual.attackCoefficient, expected.attackCoefficient);
        EXPECT_EQ (actual.kneeWidthDb, expected.kneeWidthDb);
        EXPECT_EQ (actual.outputGainDb, expected.outputGainDb);
    }
}

TEST (ParameterChanges, NoChangeOfAnyParameterWritesTheCompressorBetweenBlocks)
{
    for (const auto& p : reference::parameters)
    {
        SCOPED_TRACE (p.id);

        for (const bool simpleInterface : { false, true })
        {
            ProcessorHarness h;
            h.set ("simpleInterface", simpleInterface ? 1.0f : 0.0f);
            h.process (64, constant (0.1f));

            const Fields before (h.processor);
            const auto factor = h.processor.compressor.getOversamplerFactor();

            h.set (p.id, statehelpers::nonDefaultValue (p, 0));

            EXPECT_TRUE (Fields (h.processor) == before);
            EXPECT_FALSE (h.processor.compressor.oversamplingOn);
            EXPECT_EQ (h.processor.compressor.getOversamplerFactor(), factor);
        }
    }
}

TEST (ParameterChanges, MixWaitsForThePerBlockUpdate)
{
    ProcessorHarness h;
    h.useAdvancedInterface();
    h.set ("threshold", -40.0f);
    h.process (512, constant (0.5f));

    h.set ("mix", 0.0f);

    // The compressor alone, without the per-block update: the mixer still mixes fully wet.
    auto& compressor = h.processor.compressor;
    juce::AudioBuffer<float> input, buffer;

    for (int block = 0; block < 8; ++block)
    {
        input = h.makeSignal (512, sine (48000.0, 0.9f, 440.0, block * 512));
        buffer = input;
        juce::dsp::AudioBlock<float> audio (buffer);
        auto main = audio.getSubsetChannelBlock (0, 2);
        compressor.process (juce::dsp::ProcessContextReplacing<float> (main));
    }

    EXPECT_LT (rmsOf (buffer, 0), 0.5f * rmsOf (input, 0));

    // A processed block takes the change: after the mixer's 50 ms ramp the block leaves dry.
    for (int block = 0; block < 8; ++block)
    {
        input = h.makeSignal (512, sine (48000.0, 0.9f, 440.0, block * 512));
        buffer = input;
        h.process (buffer);
    }

    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (buffer.getSample (0, i), input.getSample (0, i)) << i;
}

//==============================================================================
namespace
{
/** Sets the 4x and 8x switches of one interface and makes it the active one. */
void choose (ProcessorHarness& h, bool simpleInterface, bool fourTimes, bool eightTimes)
{
    h.set ("simpleInterface", simpleInterface ? 1.0f : 0.0f);
    h.set (simpleInterface ? "os4XSmallUI" : "os4X", fourTimes ? 1.0f : 0.0f);
    h.set (simpleInterface ? "os8XSmallUI" : "os8X", eightTimes ? 1.0f : 0.0f);
}
} // namespace

TEST (OversamplingFactor, EachBlockTakesTheFactorTheActiveInterfaceChooses)
{
    // No editor, no timer: the switches of the active interface decide in the block that
    // follows them; with neither on, the factor is 2x, as for a fresh processor.
    const struct
    {
        const char* name;
        bool simpleInterface, fourTimes, eightTimes;
        bool otherFourTimes, otherEightTimes; // the inactive interface's switches
        int expectedFactor, expectedLatency;
    } cases[] = {
        { "advanced, 8x", false, false, true, true, false, 8, 5 },
        { "advanced, both: 4x", false, true, true, false, true, 4, 4 },
        { "advanced, neither: 2x", false, false, false, false, true, 2, 3 },
        { "simple, 8x", true, false, true, true, false, 8, 5 },
        { "simple, 4x", true, true, false, false, true, 4, 4 },
        { "simple, neither: 2x", true, false, false, true, false, 2, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness h;
        h.useAdvancedInterface();
        h.set ("oversampling", 1.0f);
        h.set ("oversampleSmallUI", 1.0f);
        h.set ("threshold", -30.0f);
        h.set ("thresholdSmallUI", -30.0f);
        choose (h, ! c.simpleInterface, c.otherFourTimes, c.otherEightTimes);
        choose (h, c.simpleInterface, c.fourTimes, c.eightTimes);

        // Start from another factor, so that the blocks have something to change.
        choose (h, c.simpleInterface, c.expectedFactor != 4, false);
        h.process (512, sine (48000.0, 0.9f, 440.0));
        ASSERT_NE (h.processor.compressor.getOversamplerFactor(), c.expectedFactor);

        choose (h, c.simpleInterface, c.fourTimes, c.eightTimes);
        juce::AudioBuffer<float> output;

        for (int block = 0; block < 6; ++block)
        {
            output = h.process (512, sine (48000.0, 0.9f, 440.0, block * 512));
            EXPECT_EQ (h.processor.compressor.getOversamplerFactor(), c.expectedFactor);
            EXPECT_EQ (h.processor.compressor.reductionStage.oversamplingFactor, (float) c.expectedFactor);
        }

        EXPECT_EQ (h.processor.compressor.chosenOversamplerFactor(), c.expectedFactor);
        EXPECT_FALSE (h.processor.isSuspended());

        // Finite, compressed output at the new factor; the timer tells the host its latency.
        EXPECT_LT (output.getMagnitude (0, 512), 0.5f);
        EXPECT_GT (output.getMagnitude (0, 512), 0.05f);
        EXPECT_TRUE (allFinite (output, 2));

        h.processor.timerCallback();
        EXPECT_EQ (h.processor.getLatencySamples(), c.expectedLatency);
        EXPECT_EQ (c.expectedLatency, juce::roundToInt (h.processor.compressor.oversamplerFor (c.expectedFactor).getLatencyInSamples()));
    }
}

TEST (OversamplingFactor, PrepareReportsTheLatencyOfTheChosenPath)
{
    const struct
    {
        const char* name;
        std::vector<std::pair<const char*, float>> settings; // before the first prepare
        int expectedFactor, expectedLatency;
    } cases[] = {
        { "defaults: 4x chosen in both interfaces, oversampling off", {}, 4, 0 },
        { "simple interface, 8x", { { "oversampleSmallUI", 1.0f }, { "os4XSmallUI", 0.0f }, { "os8XSmallUI", 1.0f } }, 8, 5 },
        { "advanced interface, 8x, oversampling off", { { "simpleInterface", 0.0f }, { "os4X", 0.0f }, { "os8X", 1.0f } }, 8, 0 },
        { "nothing chosen: 2x", { { "oversampleSmallUI", 1.0f }, { "os4XSmallUI", 0.0f } }, 2, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OrvCompressorAudioProcessor processor;
        ASSERT_EQ (processor.compressor.getOversamplerFactor(), 2);

        for (const auto& [id, value] : c.settings)
            statehelpers::setPlainValue (processor, id, value);

        processor.setRateAndBufferSizeDetails (48000.0, 480);
        processor.prepareToPlay (48000.0, 480);
        EXPECT_EQ (processor.getLatencySamples(), c.expectedLatency);
        EXPECT_EQ (processor.compressor.chosenOversamplerFactor(), c.expectedFactor);
        EXPECT_EQ (processor.compressor.oversampledGainBuffer.getNumSamples(), 8 * 480);

        juce::AudioBuffer<float> block (4, 480);
        juce::MidiBuffer midi;
        block.clear();
        processor.processBlock (block, midi);
        EXPECT_EQ (processor.compressor.getOversamplerFactor(), c.expectedFactor);
    }
}

TEST (OversamplingFactor, WithBothSwitchesOffARestoredSessionRunsAsTheSessionDid)
{
    // A session at 8x whose 8x switch is automated off runs at 2x from the next block, and so
    // does the same session saved and opened again: the same factor and latency.
    ProcessorHarness running;
    running.useAdvancedInterface();
    running.set ("oversampling", 1.0f);
    running.set ("threshold", -30.0f);
    choose (running, false, false, true);

    for (int block = 0; block < 4; ++block)
        running.process (512, sine (48000.0, 0.9f, 440.0, block * 512));

    running.processor.timerCallback();
    ASSERT_EQ (running.processor.getLatencySamples(), 5);

    running.set ("os8X", 0.0f);
    running.process (512, sine (48000.0, 0.9f, 440.0, 4 * 512));
    running.processor.timerCallback();

    EXPECT_EQ (running.processor.compressor.getOversamplerFactor(), 2);
    EXPECT_EQ (running.processor.getLatencySamples(), 3);

    juce::MemoryBlock state;
    running.processor.getStateInformation (state);

    ProcessorHarness restored;
    restored.processor.setStateInformation (state.getData(), (int) state.getSize());
    restored.processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (restored.processor.getLatencySamples(), 3);

    for (auto* h : { &running, &restored })
    {
        h->process (512, sine (48000.0, 0.9f, 440.0));
        h->processor.timerCallback();
        EXPECT_EQ (h->processor.compressor.getOversamplerFactor(), 2);
        EXPECT_EQ (h->processor.compressor.reductionStage.oversamplingFactor, 2.0f);
        EXPECT_EQ (h->processor.getLatencySamples(), 3);
    }
}

TEST (OversamplingFactor, AutomaticTimesUseTheFactorInForce)
{
    ProcessorHarness h;
    h.useAdvancedInterface();
    h.set ("oversampling", 1.0f);

    for (int block = 0; block < 300; ++block)
        h.process (512, sine (48000.0, 0.5f, 1000.0, block * 512));

    ASSERT_EQ (h.processor.compressor.getOversamplerFactor(), 4);
    const auto& crest = h.processor.compressor.crestFactorDetector;
    const auto& stage = h.processor.compressor.reductionStage;

    h.set ("autoAttack", 1.0f);
    h.set ("autoRelease", 1.0f);

    // The analysis runs on the base-rate signal: its times are the times in force, and their
    // coefficients are those of the oversampled rate.
    const auto attack = (float) (crest.smoothedAttackSeconds * 1000.0) / 1000.0f;
    const auto release = (float) (crest.smoothedReleaseSeconds * 1000.0) / 1000.0f;
    h.process (512, sine (48000.0, 0.5f, 1000.0, 300 * 512));

    EXPECT_FLOAT_EQ (stage.attackSeconds, attack);
    EXPECT_FLOAT_EQ (stage.releaseSeconds, release);
    EXPECT_NEAR (stage.attackSeconds, 0.05f, 0.002f);
    EXPECT_EQ (stage.attackCoefficient, timeConstantCoefficient (48000.0f, stage.attackSeconds, 4.0f));
    EXPECT_EQ (stage.releaseCoefficient, timeConstantCoefficient (48000.0f, stage.releaseSeconds, 4.0f));
}

//==============================================================================
namespace
{
/** The whole-sample shift d (0 .. 10) for which the output is closest to the input delayed by d. */
int measuredDelay (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int start, int length)
{
    int best = -1;
    double bestError = 0.0;

    for (int d = 0; d <= 10; ++d)
    {
        double error = 0.0;

        for (int i = start; i < start + length; ++i)
        {
            const auto difference = (double) output.getSample (0, i) - (double) input.getSample (0, i - d);
            error += difference * difference;
        }

        if (best < 0 || error < bestError)
        {
            best = d;
            bestError = error;
        }
    }

    return best;
}
} // namespace

TEST (Latency, TheHostIsToldTheWholeSampleLatencyOfThePathInForce)
{
    const struct
    {
        const char* name;
        std::vector<std::pair<const char*, float>> settings;
        int factor; // 1: the base rate
        int expectedLatency;
    } cases[] = {
        { "base rate", { { "oversampling", 0.0f } }, 1, 0 },
        { "4x", { { "oversampling", 1.0f } }, 4, 4 },
        { "8x", { { "oversampling", 1.0f }, { "os4X", 0.0f }, { "os8X", 1.0f } }, 8, 5 },
        { "8x with the side-chain in use: base rate", { { "oversampling", 1.0f }, { "os4X", 0.0f }, { "os8X", 1.0f }, { "sidechainEnabled", 1.0f } }, 1, 0 },
        { "simple interface, 8x (no side-chain there)", { { "simpleInterface", 1.0f }, { "oversampleSmallUI", 1.0f }, { "os4XSmallUI", 0.0f }, { "os8XSmallUI", 1.0f }, { "sidechainEnabled", 1.0f }, { "makeupSmallUI", 0.0f }, { "presetChoicesSmallUI", 8.0f }, { "thresholdSmallUI", 0.0f } }, 8, 5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        ProcessorHarness h;
        h.useAdvancedInterface();
        h.set ("ratio", 1.0f); // no compression: the output is the input, late by the path's latency

        for (const auto& [id, value] : c.settings)
            h.set (id, value);

        // A new prepare, as a host gives after restoring a session, reports the latency at once.
        h.processor.prepareToPlay (48000.0, 512);
        EXPECT_EQ (h.processor.getLatencySamples(), c.expectedLatency);

        const auto input = h.makeSignal (4096, sine (48000.0, 0.5f, 100.0), sine (48000.0, 0.9f, 60.0));
        const auto output = h.processInBlocks (input, { 512 });

        if (c.factor > 1)
        {
            EXPECT_EQ (h.processor.compressor.getOversamplerFactor(), c.factor);
            EXPECT_EQ (c.expectedLatency, juce::roundToInt (h.processor.compressor.oversamplerFor (c.factor).getLatencyInSamples()));
        }

        EXPECT_EQ (measuredDelay (input, output, 2048, 2048), c.expectedLatency);

        h.processor.timerCallback();
        EXPECT_EQ (h.processor.getLatencySamples(), c.expectedLatency);
    }
}

namespace
{
/** Records the latency changes the processor announces to its host. */
struct LatencyWatcher : juce::AudioProcessorListener
{
    explicit LatencyWatcher (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~LatencyWatcher() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor* p, const ChangeDetails& details) override
    {
        if (details.latencyChanged)
            announced.push_back (p->getLatencySamples());
    }

    juce::AudioProcessor& processor;
    std::vector<int> announced;
};
} // namespace

TEST (Latency, FollowsThePathWhenItChanges)
{
    ProcessorHarness h;
    h.useAdvancedInterface();
    ASSERT_EQ (h.processor.getLatencySamples(), 0);
    LatencyWatcher watcher (h.processor);

    const struct
    {
        const char* id;
        float value;
        int expectedLatency;
    } steps[] = {
        { "oversampling", 1.0f, 4 },     // 4x, the default choice
        { "os8X", 1.0f, 4 },             // 4x still wins
        { "os4X", 0.0f, 5 },             // 8x
        { "sidechainEnabled", 1.0f, 0 }, // the side-chain path runs at the base rate
        { "simpleInterface", 1.0f, 0 },  // its own oversampling switch is off
        { "oversampleSmallUI", 1.0f, 4 },
        { "simpleInterface", 0.0f, 0 },
        { "sidechainEnabled", 0.0f, 5 },
        { "oversampling", 0.0f, 0 },
    };

    std::vector<int> expectedAnnouncements;
    int previous = 0;

    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String (step.id) + " " + juce::String (step.value));
        h.set (step.id, step.value);
        EXPECT_EQ (h.processor.getLatencySamples(), previous); // the change alone does not report it

        h.processor.timerCallback();
        EXPECT_EQ (h.processor.getLatencySamples(), step.expectedLatency);

        if (step.expectedLatency != previous)
            expectedAnnouncements.push_back (step.expectedLatency);

        previous = step.expectedLatency;
    }

    // Each change announced once; no announcement when the latency stays.
    EXPECT_EQ (watcher.announced, expectedAnnouncements);
}

TEST (Latency, TheHostLearnsOfAChangeWithinTwentyFiveMilliseconds)
{
    // The processor's timer, on the message thread, reports a change of the path at its next
    // tick: every 10 ms, so that with the message thread's own delay the host knows within
    // 25 ms (a host compensates the old latency until then).
    ProcessorHarness h;
    EXPECT_TRUE (h.processor.isTimerRunning());
    EXPECT_LE (h.processor.getTimerInterval(), 10);
}

TEST (Latency, IsKnownAsSoonAsAHostThreadHasPrepared)
{
    // Hosts prepare the plug-in on threads of their own and read its latency right after, before
    // any timer could have told it (Ardour does): prepareToPlay reports it, on the host's thread.
    const struct
    {
        const char* name;
        std::vector<std::pair<const char*, float>> settings;
        int expectedLatency;
    } steps[] = {
        { "2x", { { "simpleInterface", 0.0f }, { "oversampling", 1.0f }, { "os4X", 0.0f }, { "os8X", 0.0f } }, 3 },
        { "4x", { { "os4X", 1.0f } }, 4 },
        { "8x", { { "os4X", 0.0f }, { "os8X", 1.0f } }, 5 },
        { "back at the base rate", { { "oversampling", 0.0f } }, 0 },
        { "simple face, 8x", { { "simpleInterface", 1.0f }, { "oversampleSmallUI", 1.0f }, { "os4XSmallUI", 0.0f }, { "os8XSmallUI", 1.0f } }, 5 },
        { "advanced face, side-chain", { { "simpleInterface", 0.0f }, { "oversampling", 1.0f }, { "sidechainEnabled", 1.0f } }, 0 },
    };

    ProcessorHarness h;
    std::vector<int> seen;

    std::thread host ([&]
    {
        for (const auto& step : steps)
        {
            for (const auto& [id, value] : step.settings)
                h.set (id, value);

            h.processor.prepareToPlay (48000.0, 512);
            seen.push_back (h.processor.getLatencySamples());
        }
    });

    host.join();

    ASSERT_EQ (seen.size(), std::size (steps));

    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ (seen[i], steps[i].expectedLatency) << steps[i].name;
}

TEST (Latency, BypassedAudioIsLateByTheReportedLatency)
{
    // Both bypasses: the plug-in's own "bypass" parameter, and the host's, which the framework
    // sends to processBlockBypassed.
    for (const bool hostBypass : { false, true })
    {
        for (const bool oversampling : { false, true })
        {
            SCOPED_TRACE (std::string (hostBypass ? "host's bypass" : "\"bypass\"") + (oversampling ? ", 4x" : ", base rate"));
            ProcessorHarness h;
            h.useAdvancedInterface();
            h.set ("oversampling", oversampling ? 1.0f : 0.0f);
            h.processor.timerCallback();

            const auto latency = h.processor.getLatencySamples();
            ASSERT_EQ (latency, oversampling ? 4 : 0);

            const auto signal = h.makeSignal (4 * 300, sine (48000.0, 0.9f, 440.0), sine (48000.0, 0.7f, 50.0));
            juce::AudioBuffer<float> output (signal);
            juce::MidiBuffer midi;

            // Processed blocks, then bypassed ones: the bypassed audio continues the signal.
            for (int start = 0; start < signal.getNumSamples(); start += 300)
            {
                const bool bypassed = start >= 600;
                juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, 300);

                if (hostBypass && bypassed)
                {
                    h.processor.processBlockBypassed (block, midi);
                }
                else
                {
                    h.set ("bypass", bypassed ? 1.0f : 0.0f);
                    h.process (block);
                }
            }

            // After the bypass's fade of 5 ms (240 samples) from the processed audio.
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 600 + 240; i < signal.getNumSamples(); ++i)
                    ASSERT_EQ (output.getSample (channel, i), signal.getSample (channel, i - latency)) << "channel " << channel << ", sample " << i;
        }
    }
}

TEST (Latency, ABypassedBlockShorterThanTheLatencyContinuesTheSignal)
{
    ProcessorHarness h;
    h.useAdvancedInterface();
    h.set ("oversampling", 1.0f);
    h.set ("os4X", 0.0f);
    h.set ("os8X", 1.0f);
    h.processor.timerCallback();
    ASSERT_EQ (h.processor.getLatencySamples(), 5);

    const auto signal = h.makeSignal (200, [] (int channel, int i) { return (float) (channel * 1000 + i); });
    juce::AudioBuffer<float> output (signal);
    h.set ("bypass", 1.0f);

    for (const auto& [start, length] : { std::pair (0, 100), std::pair (100, 2), std::pair (102, 3), std::pair (105, 1), std::pair (106, 94) })
    {
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
        h.process (block);
    }

    for (int channel = 0; channel < 2; ++channel)
    {
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (output.getSample (channel, i), 0.0f); // nothing came before

        for (int i = 5; i < 200; ++i)
            ASSERT_EQ (output.getSample (channel, i), signal.getSample (channel, i - 5)) << "channel " << channel << ", sample " << i;
    }
}
