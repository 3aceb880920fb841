#include "engine/AudioBlockFifo.h"

void AudioBlockFifo::prepare (int numSamples, int numChannels)
{
    for (auto& slot : buffers)
    {
        slot.setSize (numChannels, numSamples);
        slot.clear();
    }
}

bool AudioBlockFifo::push (const juce::AudioBuffer<float>& block)
{
    const auto scope = fifo.write (1);

    if (scope.blockSize1 > 0)
    {
        // Keeps the slot's allocation when a block is shorter than the prepared size, so that
        // a host varying its block size does not make the audio thread allocate.
        buffers[scope.startIndex1].makeCopyOf (block, true);
        return true;
    }

    return false;
}

void AudioBlockFifo::pull (juce::AudioBuffer<float>& destination)
{
    if (fifo.getNumReady() == 0)
        return;

    for (;;)
    {
        const auto scope = fifo.read (1);

        if (scope.blockSize1 == 0)
            return;

        destination.makeCopyOf (buffers[scope.startIndex1], true);
    }
}
