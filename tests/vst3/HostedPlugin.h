#pragma once

// A test fixture: one instance of the built Quellmark.vst3 in JUCE's VST3 hosting, and what the
// tests do with it as a host would.

#include "ExpectedParameters.h"
#include "HostedBundle.h"
#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

class HostedPlugin : public testing::Test
{
public:
    /** A block of the instance's channel count with a function of channel and sample index on
        both main channels and a silent side-chain. */
    static juce::AudioBuffer<float> signalBlockOf (const juce::AudioPluginInstance& plugin,
                                                   int numSamples,
                                                   const std::function<float (int channel, int sample)>& signal)
    {
        juce::AudioBuffer<float> block (juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), numSamples);
        block.clear();

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < numSamples; ++i)
                block.setSample (channel, i, signal (channel, i));

        return block;
    }

    /** What one of the plug-in's parameters is. */
    static const reference::Expected& expectedOf (const char* id)
    {
        for (const auto& p : reference::parameters)
            if (juce::String (p.id) == id)
                return p;

        ADD_FAILURE() << "unknown id " << id;
        return reference::parameters[0];
    }

    /** The host's index of one of the plug-in's parameters. */
    static int indexOf (const char* id) { return expectedOf (id).hint - 1; }

    /** Sets a parameter of the given instance to a plain value, as a host's automation does. */
    static void setPlainOf (juce::AudioPluginInstance& plugin, const char* id, float plainValue)
    {
        plugin.getParameters()[indexOf (id)]->setValueNotifyingHost (reference::normalised (expectedOf (id), plainValue));
    }

protected:
    void SetUp() override
    {
        description = describeBundle();
        ASSERT_NE (description, nullptr) << "no single plug-in type found in " << bundlePath;

        juce::String error;
        instance = loadBundle (sampleRate, blockSize, error);
        ASSERT_NE (instance, nullptr) << error;
    }

    void TearDown() override { instance.reset(); }

    juce::AudioBuffer<float> signalBlock (int numSamples, const std::function<float (int channel, int sample)>& signal) const
    {
        return signalBlockOf (*instance, numSamples, signal);
    }

    /** A block with a 1 kHz sine at the given amplitude on both main channels and a silent
        side-chain. */
    juce::AudioBuffer<float> sineBlock (float amplitude, int startSample) const
    {
        return signalBlock (blockSize, [=] (int, int i)
        {
            return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (startSample + i) / sampleRate);
        });
    }

    void set (const char* id, float normalisedValue)
    {
        instance->getParameters()[indexOf (id)]->setValueNotifyingHost (normalisedValue);
    }

    void setPlain (const char* id, float plainValue) { setPlainOf (*instance, id, plainValue); }

    /** Processes blocks and runs the message loop until the host sees the given latency, for a
        few seconds at most: the plug-in's timer reports it, and the host learns it through the
        message loop. */
    bool hostSeesLatency (int latency)
    {
        for (int attempt = 0; attempt < 300 && instance->getLatencySamples() != latency; ++attempt)
        {
            auto block = sineBlock (0.1f, 0);
            instance->processBlock (block, midi);
            runMessageLoopFor (10);
        }

        return instance->getLatencySamples() == latency;
    }

    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    std::unique_ptr<juce::PluginDescription> description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::MidiBuffer midi;
};
