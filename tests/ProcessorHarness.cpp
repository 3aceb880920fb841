/*
 * Sets up one processor the way a host would, and gives tests short ways to feed it audio and to
 * read or write its parameters. The constructor runs in a fixed order: it sets the bus layouts,
 * attaches the fake play head, prepares the processor and runs one timer tick. Every later call
 * relies on that setup. Signals are built from functions of channel and sample index and are laid
 * out main channels first, then side-chain channels. Parameters are looked up by id in the main
 * tree and then in the simple-interface tree, and they are written through their own range as
 * normalised values.
 */
#include "ProcessorHarness.h"

#include <cmath>

ProcessorHarness::ProcessorHarness (double rate,
                                    int size,
                                    const juce::AudioChannelSet& mainLayout,
                                    const juce::AudioChannelSet& sidechainLayout)
    : sampleRate (rate), blockSize (size)
{
    // Input and output bus 0 carry the main signal and input bus 1 is the side-chain. The layout
    // is set before prepareToPlay so that preparation sees the final channel counts.
    auto layout = processor.getBusesLayout();
    layout.inputBuses.getReference (0) = mainLayout;
    layout.outputBuses.getReference (0) = mainLayout;
    layout.inputBuses.getReference (1) = sidechainLayout;
    processor.setBusesLayout (layout);

    // The header declares the play head before the processor, so it is destroyed after the
    // processor and the pointer stays valid for the processor's whole life.
    processor.setPlayHead (&playHead);
    // The stored details and prepareToPlay get the same rate and block size, as a host reports
    // them before playback.
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    // What the processor's timer does on the message thread soon after a host has made it: the
    // simple interface's preset values in its parameters, so that a later round writes only
    // what a test changes.
    processor.timerCallback();
}

// The main tree is searched first, so an id found in both trees resolves to the main one. An
// unknown id trips the assertion.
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
    // The plain value goes through the parameter's own range. For example, a linear range of 0 to
    // 200 set to 150 gives 0.75. The write then notifies listeners as host automation would.
    p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
}

float ProcessorHarness::get (const juce::String& id) const
{
    auto& p = parameter (id);
    // Reads the normalised value back and maps it through the same range that set used.
    return p.convertFrom0to1 (p.getValue());
}

juce::AudioBuffer<float> ProcessorHarness::makeBlock (int numSamples) const
{
    // The channel count is the larger of total inputs and outputs, so one buffer carries the main
    // and side-chain inputs together. With stereo main and side-chain that is 4 channels. The
    // block is cleared so that any channel a signal leaves unset stays at zero.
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
        // Main channels pass their own index to mainSignal. Side-chain channels pass an index
        // counted from the first side-chain channel, so with stereo main the buffer's channel 3
        // calls sidechainSignal (1, i). An empty function leaves its channels silent.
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
    // The output takes the input's size. Each processed piece is then copied back over its own
    // span.
    juce::AudioBuffer<float> output (signal);
    size_t nextSize = 0;

    for (int start = 0; start < signal.getNumSamples();)
    {
        // Sizes cycle, and the last piece is cut to what remains. For 1000 samples and sizes {300,
        // 512}, the pieces are 300, 512 and 188 samples.
        const auto length = juce::jmin (blockSizes[nextSize], signal.getNumSamples() - start);
        nextSize = (nextSize + 1) % blockSizes.size();

        // Each piece gets a fresh block over the processor's full channel count, filled channel by
        // channel from the signal.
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
    // One member MIDI buffer is passed to every block.
    processor.processBlock (block, midi);
}

void ProcessorHarness::useAdvancedInterface()
{
    set ("simpleInterface", 0.0f);
    set ("makeup", 0.0f);
}

juce::AudioBuffer<float> ProcessorHarness::mainChannels (const juce::AudioBuffer<float>& block) const
{
    // Only the first numMainChannels channels are copied, which drops the side-chain channels that
    // share the processed block.
    juce::AudioBuffer<float> main (numMainChannels(), block.getNumSamples());

    for (int channel = 0; channel < main.getNumChannels(); ++channel)
        main.copyFrom (channel, 0, block, channel, 0, block.getNumSamples());

    return main;
}

std::function<float (int, int)> constant (float value)
{
    // Ignores both indices, so every channel and sample gets the value.
    return [=] (int, int) { return value; };
}

std::function<float (int, int)> square (float amplitude, int periodSamples, int startSample)
{
    // The start offset lets consecutive blocks continue one wave. With period 4, samples 0 to 3
    // give +a, +a, -a, -a. With an odd period, periodSamples / 2 rounds down, so the positive half
    // is one sample shorter.
    return [=] (int, int sample) { return ((startSample + sample) % periodSamples) < periodSamples / 2 ? amplitude : -amplitude; };
}

float rmsOf (const juce::AudioBuffer<float>& block, int channel, int start, int length)
{
    // A negative length means up to the end of the buffer. A 512-sample buffer read from 100
    // covers 412 samples.
    if (length < 0)
        length = block.getNumSamples() - start;

    return block.getRMSLevel (channel, start, length);
}

std::function<float (int, int)> sine (double sampleRate, float amplitude, double frequency, int startSample)
{
    return [=] (int, int sample)
    {
        // The phase uses the absolute sample index in double precision, so a startSample equal to
        // the samples already produced continues the wave without a jump. At 48 kHz, 440 Hz has a
        // period of about 109.1 samples.
        return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (startSample + sample) / sampleRate);
    };
}

float peakOf (const juce::AudioBuffer<float>& block, int channel, int start, int length)
{
    if (length < 0)
        length = block.getNumSamples() - start;

    // getMagnitude gives the largest absolute sample in the range.
    return block.getMagnitude (channel, start, length);
}

bool allFinite (const juce::AudioBuffer<float>& block, int numChannels)
{
    // Stops at the first NaN or infinity. Passing numMainChannels checks the main channels and
    // skips the side-chain.
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < block.getNumSamples(); ++i)
            if (! std::isfinite (block.getSample (channel, i)))
                return false;

    return true;
}
