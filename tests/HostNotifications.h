#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <string>
#include <vector>

/** Counts what a processor (ours, or a plug-in instance a host loaded) announces to its host,
    per parameter index, from construction to destruction: value changes, and the begin and end
    of change gestures (a VST3 plug-in's beginEdit and endEdit), with the order of all three. */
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
        sequence[index] += 'v';
    }

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        sequence[index] += '(';
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        sequence[index] += ')';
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

    /** What the parameter announced, in order: '(' a gesture's begin, 'v' a value, ')' its end. */
    std::string sequenceOf (const juce::AudioProcessorParameter& parameter) const
    {
        const auto found = sequence.find (parameter.getParameterIndex());
        return found == sequence.end() ? std::string() : found->second;
    }

    void clear()
    {
        counts.clear();
        values.clear();
        sequence.clear();
    }

    juce::AudioProcessor& processor;
    std::map<int, int> counts;
    std::map<int, std::vector<float>> values;
    std::map<int, std::string> sequence;
};
