// The built Quellmark.vst3 in JUCE's VST3 host as a session uses it: pauses of the oversampled
// path, face switches in real time, parallel compression at the top of the spectrum, the host's
// buffer settings, empty process calls, the latency a host reads as soon as it has activated the
// plug-in, and oversampling with neither factor switch on.

#include "HostedPlugin.h"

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

void expectSameSamples (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
{
    float largestDifference = 0.0f;

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            largestDifference = juce::jmax (largestDifference, std::abs (actual.getSample (channel, i) - expected.getSample (channel, i)));

    EXPECT_EQ (largestDifference, 0.0f);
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
    // The same audio in 256-sample blocks with automatic attack and release, prepared for 512
    // and for 4096 samples; and the same with an empty process call before every block.
    const auto loudAndQuiet = [] (int channel, int i)
    {
        const float level = (i / 4800) % 2 == 0 ? 0.9f : 0.05f;
        return level * (float) std::sin (0.05 * i + channel) * (i % 1000 < 300 ? 1.0f : 0.3f);
    };

    juce::AudioBuffer<float> outputs[3];
    const int preparedSizes[] = { 512, 4096, 512 };

    for (int run = 0; run < 3; ++run)
    {
        juce::String error;
        auto plugin = loadBundle (sampleRate, preparedSizes[run], error);
        ASSERT_NE (plugin, nullptr) << error;
        plugin->prepareToPlay (sampleRate, preparedSizes[run]);

        useAdvancedFace (*plugin, 1);
        setPlainOf (*plugin, "autoAttack", 1.0f);
        setPlainOf (*plugin, "autoRelease", 1.0f);

        outputs[run] = processInBlocks (*plugin, 96000, loudAndQuiet, { 256 }, run == 2);
        plugin->releaseResources();
    }

    {
        SCOPED_TRACE ("prepared for 4096");
        expectSameSamples (outputs[1], outputs[0]);
    }
    {
        SCOPED_TRACE ("an empty process call before every block");
        expectSameSamples (outputs[2], outputs[0]);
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
