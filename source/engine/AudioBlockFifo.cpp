#include "engine/AudioBlockFifo.h"

namespace
{
void shapeSilent (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    buffer.setSize (numChannels, numSamples);
    buffer.clear();
}
} // namespace

void AudioBlockFifo::prepare (int numSamples, int numChannels)
{
    numSamples = juce::jmax (0, numSamples);
    numChannels = juce::jmax (0, numChannels);

    preparedSamples.store (numSamples);
    preparedChannels.store (numChannels);
    preparation.fetch_add (1);

    if (fifo.getNumReady() == 0)
    {
        // Nothing pending: the reader touches no slot until the next push.
        for (auto& slot : buffers)
            shapeSilent (slot, numChannels, numSamples);

        return;
    }

    // A block is pending, and the reader may be copying it right now: shape only the slot
    // the next push fills. The pending block now predates this prepare, so the reader delivers
    // it as silence and reshapes its slot itself.
    shapeSilent (buffers[writeSlot], numChannels, numSamples);
}

bool AudioBlockFifo::push (const juce::AudioBuffer<float>& block)
{
    const auto scope = fifo.write (1);

    if (scope.blockSize1 > 0)
    {
        const auto slot = scope.startIndex1;

        // Keeps the slot's allocation when a block is shorter than the prepared size, so that
        // a host varying its block size does not make the audio thread allocate.
        buffers[slot].makeCopyOf (block, true);
        slotPreparation[slot] = preparation.load (std::memory_order_relaxed);
        writeSlot = 1 - slot;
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

        const auto slot = scope.startIndex1;

        if (slotPreparation[slot] == preparation.load())
        {
            destination.makeCopyOf (buffers[slot], true);
            continue;
        }

        // Pushed before the latest prepare: silence of the prepared shape, and the slot takes
        // that shape before the writer gets it back.
        const auto numChannels = preparedChannels.load();
        const auto numSamples = preparedSamples.load();
        shapeSilent (buffers[slot], numChannels, numSamples);
        destination.makeCopyOf (buffers[slot], true);
    }
}
