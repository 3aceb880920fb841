#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** One-slot, lock-free hand-over of whole audio blocks from the audio thread (push) to the
    message thread (pull). A block pushed while the previous one is still pending is dropped.

    The two slots alternate: the writer fills the slot at the write position, which the reader
    cannot see until the write is published, and the reader copies the slot at the read position
    before releasing it.

    prepare belongs to the writer's side (the host never calls it during a block) but may run
    while the reader pulls. It therefore shapes only the slots that the reader cannot be
    reading: both while nothing is pending, else only the writer's own. A block that was pending
    across a prepare is delivered as silence in the prepared shape, and the reader reshapes its
    slot before releasing it. Neither side ever waits for the other.
*/
class AudioBlockFifo
{
public:
    AudioBlockFifo() = default;

    /** Shapes the slots for blocks of numSamples x numChannels and clears them. A pending
        block stays pending (now silent). */
    void prepare (int numSamples, int numChannels);

    /** Audio thread. Copies the block into the free slot; false when it was dropped. */
    bool push (const juce::AudioBuffer<float>& block);

    /** Message thread. Takes every pending block, leaving the newest in destination; leaves
        destination untouched when nothing is pending. */
    void pull (juce::AudioBuffer<float>& destination);

private:
    juce::AbstractFifo fifo { 2 };
    juce::AudioBuffer<float> buffers[2];

    // Writer's side: the slot the next push fills, and for each slot the prepare count at the
    // time its block was pushed (published to the reader with the write position).
    int writeSlot = 0;
    unsigned int slotPreparation[2] {};

    // Shape and count of the latest prepare, for the reader.
    std::atomic<int> preparedSamples { 0 };
    std::atomic<int> preparedChannels { 0 };
    std::atomic<unsigned int> preparation { 0 };

    JUCE_DECLARE_NON_COPYABLE (AudioBlockFifo)
};
