#include "ProcessorHarness.h"

#include <cmath>

ProcessorHarness::ProcessorHarness (double rate,
                                    int size,
                                    const juce::AudioChannelSet& mainLayout,
                                    const juce::AudioChannelSet& sidechainLayout)
    : sampleRate (rate), blockSize (size)
{
    auto layout = processor.getBusesLayout();
    layout.inputBuses.getReference (0) = mainLayout;
    layout.outputBuses.getReference (0) = mainLayout;
    layout.inputBuses.getReference (1) = sidechainLayout;
    processor.setBusesLayout (layout);

    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
}

juce::RangedAudioParameter& ProcessorHarness::parameter (const juce::String& id) const
{
    auto* found = processor.mainParameters.getParameter (id);

    if (found == nullptr)
        found = processor.smallUIParameters.getParameter (id);

    jassert (found != nullptr);
    return *found;
}

void ProcessorHarness::set (const juce::String& id, float plainValue)
{
    auto& p = parameter (id);
    p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
}

float ProcessorHarness::get (const juce::String& id) const
{
    auto& p = parameter (id);
    return p.convertFrom0to1 (p.getValue());
}

juce::AudioBuffer<float> ProcessorHarness::makeBlock (int numSamples) const
{
    juce::AudioBuffer<float> block (juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()),
                                    numSamples);
    block.clear();
    return block;
}

juce::AudioBuffer<float> ProcessorHarness::makeSignal (int numSamples,
                                                       const std::function<float (int, int)>& mainSignal,
                                                       const std::function<float (int, int)>& sidechainSignal) const
{
    auto block = makeBlock (numSamples);
    const auto mainChannels = numMainChannels();

    for (int channel = 0; channel < block.getNumChannels(); ++channel)
    {
        const bool isMain = channel < mainChannels;
        const auto& signal = isMain ? mainSignal : sidechainSignal;

        if (signal)
            for (int i = 0; i < numSamples; ++i)
                block.setSample (channel, i, signal (isMain ? channel : channel - mainChannels, i));
    }

    return block;
}

juce::AudioBuffer<float> ProcessorHarness::process (int numSamples,
                                                    const std::function<float (int, int)>& mainSignal,
                                                    const std::function<float (int, int)>& sidechainSignal)
{
    auto block = makeSignal (numSamples, mainSignal, sidechainSignal);
    process (block);
    return block;
}

juce::AudioBuffer<float> ProcessorHarness::processInBlocks (const juce::AudioBuffer<float>& signal, const std::vector<int>& blockSizes)
{
    juce::AudioBuffer<float> output (signal);
    size_t nextSize = 0;

    for (int start = 0; start < signal.getNumSamples();)
    {
        const auto length = juce::jmin (blockSizes[nextSize], signal.getNumSamples() - start);
        nextSize = (nextSize + 1) % blockSizes.size();

        auto block = makeBlock (length);

        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            block.copyFrom (channel, 0, signal, channel, start, length);

        process (block);

        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            output.copyFrom (channel, start, block, channel, 0, length);

        start += length;
    }

    return output;
}

void ProcessorHarness::process (juce::AudioBuffer<float>& block)
{
    processor.processBlock (block, midi);
}

void ProcessorHarness::useAdvancedInterface()
{
    set ("simpleInterface", 0.0f);
    set ("makeup", 0.0f);
}

juce::AudioBuffer<float> ProcessorHarness::mainChannels (const juce::AudioBuffer<float>& block) const
{
    juce::AudioBuffer<float> main (numMainChannels(), block.getNumSamples());

    for (int channel = 0; channel < main.getNumChannels(); ++channel)
        main.copyFrom (channel, 0, block, channel, 0, block.getNumSamples());

    return main;
}

std::function<float (int, int)> constant (float value)
{
    return [=] (int, int) { return value; };
}

std::function<float (int, int)> square (float amplitude, int periodSamples, int startSample)
{
    return [=] (int, int sample) { return ((startSample + sample) % periodSamples) < periodSamples / 2 ? amplitude : -amplitude; };
}

float rmsOf (const juce::AudioBuffer<float>& block, int channel, int start, int length)
{
    if (length < 0)
        length = block.getNumSamples() - start;

    return block.getRMSLevel (channel, start, length);
}

std::function<float (int, int)> sine (double sampleRate, float amplitude, double frequency, int startSample)
{
    return [=] (int, int sample)
    {
        return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (startSample + sample) / sampleRate);
    };
}

float peakOf (const juce::AudioBuffer<float>& block, int channel, int start, int length)
{
    if (length < 0)
        length = block.getNumSamples() - start;

    return block.getMagnitude (channel, start, length);
}

bool allFinite (const juce::AudioBuffer<float>& block, int numChannels)
{
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < block.getNumSamples(); ++i)
            if (! std::isfinite (block.getSample (channel, i)))
                return false;

    return true;
}

std::function<float (int, int)> drumsAndBass (double sampleRate)
{
    return [sampleRate] (int channel, int sample)
    {
        const double t = sample / sampleRate;
        const double beat = 0.5; // 120 bpm
        const double inBeat = std::fmod (t, beat);
        const int beatIndex = (int) (t / beat);

        // A quiet bar and a silent gap every eight beats.
        const double bar = std::fmod (t, 8 * beat);
        if (bar >= 7.5 * beat)
            return 0.0f;

        const double level = (beatIndex / 8) % 3 == 1 ? 0.15 : 1.0;

        const auto noise = [] (std::uint32_t x)
        {
            x ^= x >> 16;
            x *= 0x7feb352dU;
            x ^= x >> 15;
            x *= 0x846ca68bU;
            x ^= x >> 16;
            return (double) (x & 0xffffff) / (double) 0x800000 - 1.0;
        };

        const double kick = 0.8 * std::exp (-inBeat * 18.0) * std::sin (juce::MathConstants<double>::twoPi * (50.0 + 80.0 * std::exp (-inBeat * 30.0)) * inBeat);
        const double snare = beatIndex % 2 == 1 ? 0.5 * std::exp (-inBeat * 25.0) * noise ((std::uint32_t) (sample * 2 + channel)) : 0.0;
        const double hat = 0.15 * std::exp (-std::fmod (t, beat / 4) * 120.0) * noise ((std::uint32_t) (sample * 7 + 3 + channel));
        const double bass = 0.35 * (0.6 + 0.4 * std::sin (t * 3.1)) * std::sin (juce::MathConstants<double>::twoPi * (beatIndex % 4 < 2 ? 55.0 : 73.4) * t);

        return (float) (level * (kick + snare + hat + bass));
    };
}
