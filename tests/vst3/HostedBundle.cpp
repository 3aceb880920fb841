#include "HostedBundle.h"

juce::String bundlePath;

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
