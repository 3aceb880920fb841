#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <vector>

/** Counts what a processor (ours, or a plug-in instance a host loaded) announces to its host,
    per parameter index, from construction to destruction. */
struct HostNotifications : juce::AudioProcessorListener
{
    explicit HostNotifications (juce::AudioProcessor& processorToWatch) : processor (processorToWatch)
    {
        processor.addListener (this);
    }

    ~HostNotifications() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override
    {
        ++counts[index];
        values[index].push_back (newValue);
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    int count (const juce::AudioProcessorParameter& parameter) const
    {
        const auto found = counts.find (parameter.getParameterIndex());
        return found == counts.end() ? 0 : found->second;
    }

    std::vector<float> valuesOf (const juce::AudioProcessorParameter& parameter) const
    {
        const auto found = values.find (parameter.getParameterIndex());
        return found == values.end() ? std::vector<float>() : found->second;
    }

    void clear()
    {
        counts.clear();
        values.clear();
    }

    juce::AudioProcessor& processor;
    std::map<int, int> counts;
    std::map<int, std::vector<float>> values;
};
