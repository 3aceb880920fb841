// The built Quellmark.vst3 in JUCE's VST3 host as a session uses it: pauses of the oversampled
// path, face switches in real time, parallel compression at the top of the spectrum, the host's
// buffer settings, empty process calls, the latency a host reads as soon as it has activated the
// plug-in, and oversampling with neither factor switch on.

#include "HostedPlugin.h"
#include "MusicSignal.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

namespace
{
std::function<float (int, int)> sineAt (double frequency, float amplitude, int startSample = 0)
{
    return [=] (int, int i)
    {
        return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (startSample + i) / 48000.0);
    };
}

/** The advanced face at a fixed curve, without make-up, at an oversampling factor (1: off). */
void useAdvancedFace (juce::AudioPluginInstance& plugin, int factor)
{
    HostedPlugin::setPlainOf (plugin, "simpleInterface", 0.0f);
    HostedPlugin::setPlainOf (plugin, "makeup", 0.0f);
    HostedPlugin::setPlainOf (plugin, "threshold", -30.0f);
    HostedPlugin::setPlainOf (plugin, "oversampling", factor > 1 ? 1.0f : 0.0f);
    HostedPlugin::setPlainOf (plugin, "os4X", factor == 4 ? 1.0f : 0.0f);
    HostedPlugin::setPlainOf (plugin, "os8X", factor == 8 ? 1.0f : 0.0f);
}

/** Processes a long signal in consecutive blocks of the given sizes (0 too) and returns the
    main channels as they came out. */
juce::AudioBuffer<float> processInBlocks (juce::AudioPluginInstance& plugin, int numSamples, const std::function<float (int, int)>& signal, std::initializer_list<int> blockSizes, bool emptyCallBeforeEachBlock = false)
{
    juce::AudioBuffer<float> output (2, numSamples);
    juce::MidiBuffer midi;
    auto size = blockSizes.begin();

    for (int start = 0; start < numSamples;)
    {
        const auto length = juce::jmin (*size, numSamples - start);
        size = std::next (size) == blockSizes.end() ? blockSizes.begin() : std::next (size);

        if (emptyCallBeforeEachBlock)
        {
            auto empty = HostedPlugin::signalBlockOf (plugin, 0, signal);
            plugin.processBlock (empty, midi);
        }

        auto block = HostedPlugin::signalBlockOf (plugin, length, [&] (int channel, int i) { return signal (channel, start + i); });
        plugin.processBlock (block, midi);

        for (int channel = 0; channel < 2; ++channel)
            output.copyFrom (channel, start, block, channel, 0, length);

        start += length;
    }

    return output;
}

} // namespace

TEST_F (HostedPlugin, AfterAPauseTheOversampledPathStartsFromSilence)
{
    // A loud sine at 4x and 8x, one second paused (ending in silence: the transport stopped),
    // then a silent input: a silent output.
    const struct
    {
        const char* name;
        const char* id;  // the parameter that pauses the oversampled path, or null: the host's bypass
        float pausing, resuming;
    } pauses[] = {
        { "\"bypass\"", "bypass", 1.0f, 0.0f },
        { "the host's bypass", nullptr, 0.0f, 0.0f },
        { "oversampling off", "oversampleSmallUI", 0.0f, 1.0f },
        { "the advanced face at the base rate", "simpleInterface", 0.0f, 1.0f },
    };

    instance->prepareToPlay (sampleRate, blockSize);
    auto* hostBypass = instance->getParameters()[50];

    for (const int factor : { 4, 8 })
    {
        for (const auto& p : pauses)
        {
            SCOPED_TRACE (juce::String (factor) + "x, " + p.name);
            setPlain ("oversampleSmallUI", 1.0f);
            setPlain ("os4XSmallUI", factor == 4 ? 1.0f : 0.0f);
            setPlain ("os8XSmallUI", factor == 8 ? 1.0f : 0.0f);

            for (int block = 0; block < 20; ++block)
            {
                auto audio = sineBlock (0.9f, block * blockSize);
                instance->processBlock (audio, midi);
            }

            if (p.id != nullptr)
                setPlain (p.id, p.pausing);
            else
                hostBypass->setValueNotifyingHost (1.0f);

            for (int block = 0; block < 94; ++block)
            {
                auto audio = sineBlock (block < 90 ? 0.9f : 0.0f, block * blockSize);

                if (p.id != nullptr)
                    instance->processBlock (audio, midi);
                else
                    instance->processBlockBypassed (audio, midi);
            }

            if (p.id != nullptr)
                setPlain (p.id, p.resuming);
            else
                hostBypass->setValueNotifyingHost (0.0f);

            for (int block = 0; block < 3; ++block)
            {
                auto audio = sineBlock (0.0f, 0);
                instance->processBlock (audio, midi);

                for (int channel = 0; channel < 2; ++channel)
                    EXPECT_EQ (audio.getMagnitude (channel, 0, blockSize), 0.0f) << "block " << block << ", channel " << channel;
            }
        }
    }
}

TEST_F (HostedPlugin, SwitchingFacesInRealTimeNeverSilencesABlock)
{
    // A host that prepares for 4096 samples and sends 64 in real time; the faces choose
    // different factors, with oversampling off in both; four face switches.
    instance->releaseResources();
    instance->prepareToPlay (sampleRate, 4096);
    setPlain ("os4X", 0.0f);
    setPlain ("os8X", 1.0f);

    constexpr int shortBlock = 64;
    const auto blockMs = 1000.0 * shortBlock / sampleRate;
    int silentBlocks = 0, blocks = 0;
    auto next = juce::Time::getMillisecondCounterHiRes();

    for (int face = 0; face < 5; ++face)
    {
        if (face > 0)
            setPlain ("simpleInterface", face % 2 == 0 ? 1.0f : 0.0f);

        // 300 ms of audio per face: more than the plug-in's timer period.
        for (int block = 0; block < 225; ++block, ++blocks)
        {
            auto audio = signalBlock (shortBlock, sineAt (440.0, 0.5f, blocks * shortBlock));
            instance->processBlock (audio, midi);

            if (audio.getMagnitude (0, 0, shortBlock) == 0.0f)
                ++silentBlocks;

            next += blockMs;
            const auto wait = next - juce::Time::getMillisecondCounterHiRes();

            if (wait > 0.0)
                juce::Thread::sleep ((int) wait);
        }
    }

    EXPECT_EQ (silentBlocks, 0) << "of " << blocks << " blocks";
}

TEST_F (HostedPlugin, OversampledParallelCompressionKeepsTheTopOctave)
{
    // Ratio 1 (no gain change), half dry and half wet: as flat as the oversampler, within 1 dB
    // up to 18 kHz, at every factor.
    instance->prepareToPlay (sampleRate, blockSize);

    for (const int factor : { 2, 4, 8 })
    {
        useAdvancedFace (*instance, factor);
        setPlain ("ratio", 1.0f);
        setPlain ("mix", 0.5f);

        for (const double frequency : { 1000.0, 16000.0, 18000.0 })
        {
            SCOPED_TRACE (juce::String (factor) + "x, " + juce::String (frequency) + " Hz");
            const auto output = processInBlocks (*instance, 16384, sineAt (frequency, 0.5f), { blockSize });
            const auto inputRms = 0.5f / std::sqrt (2.0f);
            const auto gainDb = juce::Decibels::gainToDecibels (output.getRMSLevel (0, 8192, 8192) / inputRms);

            EXPECT_NEAR (gainDb, 0.0f, 1.0f);
        }
    }
}

TEST_F (HostedPlugin, TheSoundDoesNotDependOnTheHostsBufferSetting)
{
    // The same music with every automatic setting, the holds and the tempo sync, in both faces
    // and oversampled: in blocks of 512, and cut as hosts cut it (short blocks under a large
    // prepared maximum, long ones, sizes changing from block to block, an empty process call
    // before every block), every sample within 1e-4 of the 512-sample run.
    struct PlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (120.0);
            info.setPpqPosition (1.0 + (double) samples / 48000.0 * 2.0);
            info.setTimeInSamples (samples);
            info.setIsPlaying (true);
            return info;
        }

        juce::int64 samples = 0;
    };

    const struct
    {
        const char* name;
        std::vector<std::pair<const char*, float>> parameters;
    } settings[] = {
        { "advanced, every automatic setting, 4x",
          { { "autoAttack", 1.0f }, { "autoRelease", 1.0f }, { "autoThreshold", 1.0f }, { "autoKnee", 1.0f }, { "makeup", 1.0f },
            { "oversampling", 1.0f }, { "os4X", 1.0f } } },
        { "advanced, beat-grid hold, automatic attack", { { "holdReleaseSync", 1.0f }, { "autoAttack", 1.0f }, { "makeup", 1.0f } } },
        { "advanced, release hold, 8x", { { "releaseHold", 90.0f }, { "autoThreshold", 1.0f }, { "oversampling", 1.0f }, { "os8X", 1.0f } } },
        { "advanced, tempo-synced release", { { "syncReleaseToBpm", 1.0f }, { "autoAttack", 1.0f }, { "autoThreshold", 1.0f } } },
        { "simple, \"Automatic\"", { { "simpleInterface", 1.0f }, { "presetChoicesSmallUI", 4.0f } } },
    };

    const struct
    {
        const char* name;
        std::vector<int> blockSizes;
        int prepared;
        bool emptyCalls;
    } schemes[] = {
        { "512", { 512 }, 512, false },
        { "64 under a prepared 4096", { 64 }, 4096, false },
        { "changing sizes from 1 to 4096", { 1, 700, 4096, 37, 512, 3, 2000 }, 4096, false },
        { "256 with an empty call before each", { 256 }, 512, true },
    };

    const auto music = drumsAndBass (sampleRate);
    const int numSamples = (int) (2.0 * sampleRate);

    for (const auto& setting : settings)
    {
        SCOPED_TRACE (setting.name);
        juce::AudioBuffer<float> expected;

        for (const auto& scheme : schemes)
        {
            SCOPED_TRACE (scheme.name);
            juce::String error;
            auto plugin = loadBundle (sampleRate, scheme.prepared, error);
            ASSERT_NE (plugin, nullptr) << error;

            PlayHead playHead;
            plugin->setPlayHead (&playHead);
            plugin->prepareToPlay (sampleRate, scheme.prepared);
            useAdvancedFace (*plugin, 1);

            for (const auto& [id, value] : setting.parameters)
                setPlainOf (*plugin, id, value);

            juce::AudioBuffer<float> output (2, numSamples);
            size_t next = 0;

            for (int start = 0; start < numSamples;)
            {
                const auto length = juce::jmin (scheme.blockSizes[next], numSamples - start);
                next = (next + 1) % scheme.blockSizes.size();
                playHead.samples = start;

                if (scheme.emptyCalls)
                {
                    auto empty = signalBlockOf (*plugin, 0, music);
                    plugin->processBlock (empty, midi);
                }

                auto block = signalBlockOf (*plugin, length, [&] (int channel, int i) { return music (channel, start + i); });
                plugin->processBlock (block, midi);

                for (int channel = 0; channel < 2; ++channel)
                    output.copyFrom (channel, start, block, channel, 0, length);

                start += length;
            }

            plugin->releaseResources();

            if (expected.getNumSamples() == 0)
            {
                expected = output;
                continue;
            }

            float largest = 0.0f;

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < numSamples; ++i)
                    largest = juce::jmax (largest, std::abs (output.getSample (channel, i) - expected.getSample (channel, i)));

            EXPECT_LE (largest, 1.0e-4f);
        }
    }
}

TEST_F (HostedPlugin, TheLatencyIsKnownAsSoonAsTheHostHasActivatedThePlugIn)
{
    // A host that changes the oversampling and then activates the plug-in, through the VST3
    // interfaces as hosts call them, and reads the latency right after activating it.
    instance->prepareToPlay (sampleRate, blockSize);
    instance->releaseResources();

    struct ComponentOf : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;

    instance->getExtensions (visitor);
    auto* component = visitor.component;
    ASSERT_NE (component, nullptr);
    Steinberg::FUnknownPtr<Steinberg::Vst::IAudioProcessor> processor (component);
    ASSERT_TRUE (processor);

    const struct
    {
        const char* name;
        bool oversampled;
        int factor, expectedLatency;
    } steps[] = {
        { "4x", true, 4, 4 },
        { "8x", true, 8, 5 },
        { "2x", true, 2, 3 },
        { "8x again", true, 8, 5 },
        { "back at the base rate", false, 8, 0 },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        setPlain ("oversampleSmallUI", step.oversampled ? 1.0f : 0.0f);
        setPlain ("os4XSmallUI", step.factor == 4 ? 1.0f : 0.0f);
        setPlain ("os8XSmallUI", step.factor == 8 ? 1.0f : 0.0f);

        ASSERT_EQ (component->setActive (true), Steinberg::kResultOk);
        EXPECT_EQ ((int) processor->getLatencySamples(), step.expectedLatency);
        ASSERT_EQ (component->setActive (false), Steinberg::kResultOk);
    }
}

TEST_F (HostedPlugin, ASessionWithNeitherFactorSwitchOnComesBackAsItRan)
{
    // A session at 8x whose "os8X" is automated off: it runs at 2x, and so does the session
    // saved and opened again.
    instance->prepareToPlay (sampleRate, blockSize);
    useAdvancedFace (*instance, 8);
    ASSERT_TRUE (hostSeesLatency (5)) << "latency " << instance->getLatencySamples();

    setPlain ("os8X", 0.0f);
    EXPECT_TRUE (hostSeesLatency (3)) << "latency " << instance->getLatencySamples();

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    instance->releaseResources();
    instance.reset();

    juce::String error;
    instance = loadBundle (sampleRate, blockSize, error);
    ASSERT_NE (instance, nullptr) << error;
    instance->setStateInformation (state.getData(), (int) state.getSize());
    instance->prepareToPlay (sampleRate, blockSize);
    EXPECT_TRUE (hostSeesLatency (3)) << "latency " << instance->getLatencySamples();
    instance->releaseResources();
}

TEST_F (HostedPlugin, NoSwitchThrownWhilePlayingClicks)
{
    // A 200 Hz tone at 0.5 under about 11 dB of reduction; each switch thrown between two
    // blocks: in the 30 ms after it no step from one sample to the next exceeds 1.5 times the
    // larger of the steady steps before and after it.
    const struct
    {
        const char* name;
        std::vector<std::pair<const char*, float>> before, after;
        bool hostBypassBefore, hostBypassAfter;
    } switches[] = {
        { "oversampling on", { { "oversampling", 0.0f } }, { { "oversampling", 1.0f } }, false, false },
        { "4x to 8x", { { "oversampling", 1.0f }, { "os4X", 1.0f } }, { { "os4X", 0.0f }, { "os8X", 1.0f } }, false, false },
        { "oversampling off from 8x", { { "oversampling", 1.0f }, { "os8X", 1.0f } }, { { "oversampling", 0.0f } }, false, false },
        { "\"bypass\" on at 4x", { { "oversampling", 1.0f }, { "os4X", 1.0f } }, { { "bypass", 1.0f } }, false, false },
        { "\"bypass\" off", { { "bypass", 1.0f } }, { { "bypass", 0.0f } }, false, false },
        { "the host's bypass on", {}, {}, false, true },
        { "the host's bypass off at 4x", { { "oversampling", 1.0f }, { "os4X", 1.0f } }, {}, true, false },
        { "to the simple face", {}, { { "simpleInterface", 1.0f } }, false, false },
        { "side-chain on", {}, { { "sidechainEnabled", 1.0f } }, false, false },
    };

    const int switchAt = 96 * blockSize;
    const auto tone = sineAt (200.0, 0.5f);

    for (const auto& s : switches)
    {
        SCOPED_TRACE (s.name);
        juce::String error;
        auto plugin = loadBundle (sampleRate, blockSize, error);
        ASSERT_NE (plugin, nullptr) << error;
        plugin->prepareToPlay (sampleRate, blockSize);

        // The same compression in both faces ("Kick Drum": ratio 5, 8 ms, 100 ms).
        useAdvancedFace (*plugin, 1);

        for (const auto& [id, value] : std::initializer_list<std::pair<const char*, float>> {
                 { "threshold", -20.0f }, { "ratio", 5.0f }, { "attack", 8.0f }, { "release", 100.0f }, { "knee", 1.0f },
                 { "presetChoicesSmallUI", 2.0f }, { "thresholdSmallUI", -20.0f }, { "makeupSmallUI", 0.0f } })
            setPlainOf (*plugin, id, value);

        for (const auto& [id, value] : s.before)
            setPlainOf (*plugin, id, value);

        auto* hostBypass = plugin->getParameters()[50];
        juce::AudioBuffer<float> output (2, 2 * switchAt);

        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            if (start == switchAt)
                for (const auto& [id, value] : s.after)
                    setPlainOf (*plugin, id, value);

            hostBypass->setValueNotifyingHost ((start < switchAt ? s.hostBypassBefore : s.hostBypassAfter) ? 1.0f : 0.0f);

            auto block = signalBlockOf (*plugin, blockSize, [&] (int channel, int i) { return tone (channel, start + i); });
            plugin->processBlock (block, midi);

            for (int channel = 0; channel < 2; ++channel)
                output.copyFrom (channel, start, block, channel, 0, blockSize);
        }

        const auto largestStep = [&output] (int from, int to)
        {
            float largest = 0.0f;

            for (int i = from; i < to; ++i)
                largest = juce::jmax (largest, std::abs (output.getSample (0, i) - output.getSample (0, i - 1)));

            return largest;
        };

        const auto steadyBefore = largestStep (switchAt - 4800, switchAt);
        const auto steadyAfter = largestStep (switchAt + 24000, switchAt + 33600);
        const auto atTheSwitch = largestStep (switchAt, switchAt + 1440);

        EXPECT_LE (atTheSwitch, 1.5f * juce::jmax (steadyBefore, steadyAfter)) << "steady " << steadyBefore << " before and " << steadyAfter << " after";
        plugin->releaseResources();
    }
}
