#pragma once

#include <juce_dsp/juce_dsp.h>

/** A short linear crossfade between two signals, one sample step at a time, that can turn
    back half way: its position moves by one step per sample towards the signal it is asked
    for, so a change of mind during a fade never jumps.

    The fade runs over a fixed time (a few milliseconds): long enough that the switch between
    two versions of the same audio (processed and bypassed, two oversampling factors, two keys)
    does not click, short enough to be heard as the switch itself. At either end it is exact:
    the signal faded to passes with its own bits, nothing of the other is added.
*/
class Crossfade
{
public:
    /** The length of the fades at every switch of the signal path. */
    static constexpr double switchSeconds = 0.005;

    /** The fade's length for a sample rate; then reset. */
    void prepare (double sampleRate, double seconds) noexcept;

    /** At rest on the second signal, no fade. */
    void reset() noexcept { jumpTo (true); }

    /** Straight to one end: the first signal (false) or the second (true), no fade. */
    void jumpTo (bool second) noexcept;

    /** Fades towards one end from where the fade is now. */
    void fadeTowards (bool second) noexcept { target = second ? length : 0; }

    /** A fade from the first signal to the second, from its start. */
    void restart() noexcept
    {
        position = 0;
        target = length;
    }

    bool isFading() const noexcept { return position != target; }

    /** At an end and staying there. */
    bool restsAtFirst() const noexcept { return position == 0 && target == 0; }
    bool restsAtSecond() const noexcept { return position == length && target == length; }

    /** Mixes one block: 'second' becomes first + (second - first) * w sample by sample, w being
        the fade's position after each step (exactly 'second' where w is 1 and 'first' where it
        is 0); both blocks have the same channels (at most the second's are mixed) and length.
        The fade moves on by the block's length. */
    void mix (const juce::dsp::AudioBlock<float>& secondAndOutput, const juce::dsp::AudioBlock<const float>& first) noexcept;

    /** The fade moves on without mixing. */
    void skip (int numSamples) noexcept;

    int lengthInSamples() const noexcept { return length; }

private:
    int length = 240;
    int position = 0, target = 0;
};
