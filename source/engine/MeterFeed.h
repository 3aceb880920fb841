#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

/** The loudest sample of a block's first two channels (a mono block's one channel counts for
    both) and of all its channels, as juce::AudioBuffer::getMagnitude gives them. */
struct BlockPeaks
{
    float left = 0.0f, right = 0.0f, all = 0.0f;
};

/** Measures a block. Allocates nothing; any thread. */
BlockPeaks measurePeaks (const juce::AudioBuffer<float>& block) noexcept;

/** What the meters need of one processed block, or of several combined: the peaks of the main
    bus before compression, after it and after the output stage, and the deepest gain reduction
    (0 dB or below). A bypassed block (the plug-in's "bypass" or the host's) carries silence and
    no reduction. */
struct BlockLevels
{
    BlockPeaks input, compressed, output;
    float deepestReductionDb = 0.0f;
    bool bypassed = false;

    /** Folds a later block in: the louder peaks and the deeper reduction of the two; bypassed as
        the later block is. Bypassed blocks add no level. */
    void combineWith (const BlockLevels& later) noexcept;
};

/** The audio thread's hand-over of block levels to any number of editors.

    The audio thread publishes one BlockLevels per processed block into a fixed ring and counts
    them. Each reader (one per open editor) keeps its own position and takes, at each tick, the
    combination of every block published since its last tick, so that no block is missed at
    small buffer sizes and no reader takes anything away from another.

    Thread contracts: publish on the audio thread only (one writer); prepare on the host's
    thread, never during a block; a Reader on the message thread. Nothing locks, nothing
    allocates, every shared value is an atomic. A reader that fell more than the ring's
    capacity behind (its thread stalled) takes the whole ring instead of the blocks it missed.
    A slot that the writer overwrites while a reader reads it gives that reader the newer
    block's value, which only repeats a block in a maximum. */
class MeterFeed
{
public:
    static constexpr int capacity = 1024;

    MeterFeed() = default;

    /** Host thread, not during a block: the sample rate that the readers' meter ramps follow. */
    void prepare (double sampleRate) noexcept;

    /** Audio thread: one block's levels. */
    void publish (const BlockLevels& levels) noexcept;

    /** Audio thread: a block the plug-in or the host bypassed. */
    void publishBypassed() noexcept;

    /** One editor's reading state. Message thread. */
    class Reader
    {
    public:
        /** Starts after the blocks already published. */
        explicit Reader (const MeterFeed& feed) noexcept;

        /** The combination of every block published since the last read, into levels; false
            (and levels untouched) when none was. */
        bool read (BlockLevels& levels) noexcept;

        /** The sample rate of a prepareToPlay that this reader has not seen yet. */
        std::optional<double> takePreparedSampleRate() noexcept;

    private:
        const MeterFeed& feed;
        std::uint64_t position;
        std::uint32_t preparationsSeen = 0;
    };

private:
    /** One published block, stored field by field. */
    struct Slot
    {
        std::array<std::atomic<float>, 10> values {};
        std::atomic<bool> bypassed { false };
    };

    BlockLevels levelsAt (std::uint64_t index) const noexcept;

    std::array<Slot, (size_t) capacity> slots;
    std::atomic<std::uint64_t> published { 0 };

    std::atomic<double> preparedSampleRate { 0.0 };
    std::atomic<std::uint32_t> preparations { 0 };

    JUCE_DECLARE_NON_COPYABLE (MeterFeed)
};
