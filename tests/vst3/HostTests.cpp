// The built Quellmark.vst3 loaded by JUCE's own VST3 hosting, as a DAW loads it.

#include "ExpectedParameters.h"

#include "HostedPlugin.h"

#include <gtest/gtest.h>

TEST_F (HostedPlugin, IdentifiesItself)
{
    EXPECT_EQ (description->name, "Quellmark");
    EXPECT_EQ (description->manufacturerName, "Orv");
    EXPECT_EQ (description->version, "1.0.1");
    EXPECT_EQ (description->category, "Fx|Dynamics");
    EXPECT_EQ (description->pluginFormatName, "VST3");
    EXPECT_FALSE (description->isInstrument);

    EXPECT_EQ (instance->getName(), "Quellmark");
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);
    EXPECT_EQ (instance->getLatencySamples(), 0);
    EXPECT_TRUE (instance->hasEditor());
}

TEST_F (HostedPlugin, OffersItsThreeStereoBuses)
{
    ASSERT_EQ (instance->getBusCount (true), 2);
    ASSERT_EQ (instance->getBusCount (false), 1);

    EXPECT_EQ (instance->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (instance->getBus (true, 1)->getName(), "Sidechain");
    EXPECT_EQ (instance->getBus (false, 0)->getName(), "Output");

    for (auto* bus : { instance->getBus (true, 0), instance->getBus (true, 1), instance->getBus (false, 0) })
        EXPECT_EQ (bus->getCurrentLayout(), juce::AudioChannelSet::stereo()) << bus->getName();
}

TEST_F (HostedPlugin, ListsFiftyParametersAndTheWrappersBypass)
{
    const auto& parameters = instance->getParameters();
    ASSERT_EQ (parameters.size(), 51);

    for (const auto& expected : reference::parameters)
    {
        auto* parameter = parameters[expected.hint - 1];
        SCOPED_TRACE (expected.id);

        EXPECT_EQ (parameter->getName (1024), expected.name);
        EXPECT_NEAR (parameter->getDefaultValue(), reference::normalised (expected, expected.defaultValue), 1.0e-5f);
        EXPECT_NEAR (parameter->getValue(), parameter->getDefaultValue(), 1.0e-6f);

        // Switches reach the host as two-step parameters, choices with one step per item.
        const auto steps = expected.kind == reference::Kind::toggle   ? 2
                         : expected.kind == reference::Kind::choice ? (int) expected.end + 1
                                                                    : juce::AudioProcessor::getDefaultNumParameterSteps();
        EXPECT_EQ (parameter->getNumSteps(), steps);
    }

    auto* hostBypass = parameters[50];
    EXPECT_EQ (hostBypass->getName (1024), "Bypass");
    EXPECT_EQ (instance->getBypassParameter(), hostBypass);
}

TEST_F (HostedPlugin, ShowsParameterValuesAsText)
{
    const std::pair<int, const char*> defaults[] = {
        { 0, "Off" },     { 1, "On" },     { 2, "-15.00" }, { 3, "5.00" },   { 5, "1.000" },
        { 6, "100.0" },   { 10, "120" },   { 11, "8" },     { 22, "On" },    { 32, "1000.0" },
        { 43, "Vocal" },  { 45, "4" },
    };

    const auto& parameters = instance->getParameters();

    for (const auto& [index, text] : defaults)
        EXPECT_EQ (parameters[index]->getCurrentValueAsText(), text) << parameters[index]->getName (64);

    // A normalised 0.5 lands on the centre of the skewed time ranges.
    EXPECT_EQ (parameters[5]->getText (0.5f, 64), "5.000");
    EXPECT_EQ (parameters[6]->getText (0.5f, 64), "250.0");
}

TEST_F (HostedPlugin, CompressesAndBypasses)
{
    instance->prepareToPlay (sampleRate, blockSize);

    // The default simple interface ("Vocal", threshold -15 dB) compresses a loud sine.
    juce::AudioBuffer<float> processed;

    for (int block = 0; block < 20; ++block)
    {
        processed = sineBlock (0.9f, block * blockSize);
        instance->processBlock (processed, midi);
    }

    const auto input = sineBlock (0.9f, 19 * blockSize);

    for (int channel = 0; channel < 2; ++channel)
    {
        for (int i = 0; i < blockSize; ++i)
            ASSERT_TRUE (std::isfinite (processed.getSample (channel, i)));

        // Compressed: the level comes down, by about 6 dB after the automatic make-up gain.
        EXPECT_LT (processed.getRMSLevel (channel, 0, blockSize), 0.75f * input.getRMSLevel (channel, 0, blockSize));
        EXPECT_LT (processed.getMagnitude (channel, 0, blockSize), 0.75f * input.getMagnitude (channel, 0, blockSize));
    }

    // "bypass" is an ordinary parameter of the plug-in: on, the block leaves as it came.
    instance->getParameters()[0]->setValueNotifyingHost (1.0f);

    for (int block = 0; block < 2; ++block)
    {
        processed = sineBlock (0.9f, block * blockSize);
        instance->processBlock (processed, midi);
    }

    const auto unchanged = sineBlock (0.9f, blockSize);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (processed.getSample (channel, i), unchanged.getSample (channel, i));

    instance->releaseResources();
}

TEST_F (HostedPlugin, ReportsTheLatencyOfOversamplingAndDelaysBypassedAudioByIt)
{
    instance->prepareToPlay (sampleRate, blockSize);
    EXPECT_EQ (instance->getLatencySamples(), 0);

    // The simple interface's oversampling, at its default 4x: late by 4 whole samples.
    set ("oversampleSmallUI", 1.0f);
    ASSERT_TRUE (hostSeesLatency (4)) << "latency " << instance->getLatencySamples();

    // Processed blocks, then the host's bypass, then the plug-in's own "bypass": the bypassed
    // audio continues the signal, late by the reported latency.
    constexpr int numBlocks = 12;
    juce::AudioBuffer<float> input (instance->getTotalNumInputChannels(), numBlocks * blockSize), output;
    input.clear();

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (channel, i, 0.9f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / sampleRate));

    output = input;
    auto* hostBypass = instance->getParameters()[50];

    for (int block = 0; block < numBlocks; ++block)
    {
        hostBypass->setValueNotifyingHost (block >= 4 && block < 8 ? 1.0f : 0.0f);
        set ("bypass", block >= 8 ? 1.0f : 0.0f);

        juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), output.getNumChannels(), block * blockSize, blockSize);
        instance->processBlock (view, midi);
    }

    // After the bypass's fade of 5 ms from the processed audio.
    const auto fade = (int) std::round (sampleRate * 0.005);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 4 * blockSize + fade; i < numBlocks * blockSize; ++i)
            ASSERT_EQ (output.getSample (channel, i), input.getSample (channel, i - 4)) << "channel " << channel << ", sample " << i;

    // Back at the base rate: no latency.
    set ("bypass", 0.0f);
    set ("oversampleSmallUI", 0.0f);
    EXPECT_TRUE (hostSeesLatency (0)) << "latency " << instance->getLatencySamples();

    instance->releaseResources();
}

TEST_F (HostedPlugin, ASessionSavedAt8xComesBackAt8x)
{
    instance->prepareToPlay (sampleRate, blockSize);
    set ("oversampleSmallUI", 1.0f);
    set ("os4XSmallUI", 0.0f);
    set ("os8XSmallUI", 1.0f);
    ASSERT_TRUE (hostSeesLatency (5)) << "latency " << instance->getLatencySamples();

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    instance->releaseResources();
    instance.reset();

    // A host loading the session: a new instance, its state, then processing. No editor.
    juce::String error;
    auto restored = loadBundle (sampleRate, blockSize, error);
    ASSERT_NE (restored, nullptr) << error;
    restored->setStateInformation (state.getData(), (int) state.getSize());
    restored->prepareToPlay (sampleRate, blockSize);

    instance = std::move (restored);
    EXPECT_TRUE (hostSeesLatency (5)) << "latency " << instance->getLatencySamples();
    instance->releaseResources();
}
