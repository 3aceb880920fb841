#pragma once

// The built Quellmark.vst3 as JUCE's VST3 hosting sees it. The bundle's path is the test
// program's argument.

#include <juce_audio_processors/juce_audio_processors.h>

extern juce::String bundlePath;

/** The test program's main: takes the bundle's path from the arguments and runs the tests. */
int runBundleTests (int argc, char** argv);

/** The one plug-in type the bundle holds, or null when it holds none or several. */
std::unique_ptr<juce::PluginDescription> describeBundle();

/** A new instance of the bundle's plug-in; null (and the reason in error) when it fails. */
std::unique_ptr<juce::AudioPluginInstance> loadBundle (double sampleRate, int blockSize, juce::String& error);

/** The instance's parameter of that name, or null when none or several have it. */
juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& instance, const juce::String& name);
