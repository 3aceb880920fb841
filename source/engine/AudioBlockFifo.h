#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** One-slot, lock-free hand-over of whole audio blocks from the audio thread (push) to the
    message thread (pull). A block pushed while the previous one is still pending is dropped.

    The two slots alternate: the writer fills the slot at the write position, which the reader
    cannot see until the write is published, and the reader copies the slot at the read position
    before releasing it.
*/
class AudioBlockFifo
{
public:
    AudioBlockFifo() = default;

    /** Shapes both slots for blocks of numSamples x numChannels and clears them. A pending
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

    JUCE_DECLARE_NON_COPYABLE (AudioBlockFifo)
};
