/*
 * Finds and loads the bundle named on the command line through JUCE's VST3 format. runBundleTests
 * stores the path in bundlePath before any test runs, and describeBundle and loadBundle both read
 * it.
 */
#include "HostedBundle.h"

#include <gtest/gtest.h>

#include <cstdio>

juce::String bundlePath;

int runBundleTests (int argc, char** argv)
{
    // JUCE stays initialised until this object goes out of scope, so it spans every test that
    // RUN_ALL_TESTS runs.
    const juce::ScopedJuceInitialiser_GUI juceLibrary;
    testing::InitGoogleTest (&argc, argv);

    // InitGoogleTest has already removed its own flags from argv, so argv[1] is the first
    // remaining argument.
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s <path of Quellmark.vst3>\n", argv[0]);
        return 2;
    }

    bundlePath = argv[1];
    return RUN_ALL_TESTS();
}

std::unique_ptr<juce::PluginDescription> describeBundle()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundlePath);

    if (types.size() != 1)
        return {};

    return std::make_unique<juce::PluginDescription> (*types[0]);
}

std::unique_ptr<juce::AudioPluginInstance> loadBundle (double sampleRate, int blockSize, juce::String& error)
{
    const auto description = describeBundle();

    if (description == nullptr)
    {
        error = "no single plug-in type found in " + bundlePath;
        return {};
    }

    juce::VST3PluginFormat format;
    return format.createInstanceFromDescription (*description, sampleRate, blockSize, error);
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& instance, const juce::String& name)
{
    juce::AudioProcessorParameter* found = nullptr;
    int matches = 0;

    for (auto* parameter : instance.getParameters())
    {
        if (parameter->getName (100) == name)
        {
            found = parameter;
            ++matches;
        }
    }

    // A name held by two parameters gives null rather than the first match.
    return matches == 1 ? found : nullptr;
}
