/*
 * Measures each processed block's peaks and passes them from the one audio-thread writer to any
 * number of message-thread readers through a fixed ring of atomic slots. measurePeaks and
 * combineWith build BlockLevels values. publish writes one of them into the slot its count selects
 * and then advances the count with release order. Each Reader acquires that count and folds every
 * slot from its own position up to it into one result. A second counter tells readers about new
 * sample rates.
 */
#include "engine/MeterFeed.h"

#include <algorithm>
#include <cstring>

namespace
{
/** The largest magnitude of one channel, as juce::AudioBuffer::getMagnitude gives it: where
    every sample is finite, the largest of their magnitudes, found in one pass over their bits
    (the bits of non-negative floats are in the order of their values); otherwise JUCE's own
    answer. */
float channelPeak (const juce::AudioBuffer<float>& block, int channel) noexcept
{
    // Clearing the sign bit leaves the magnitude's bits, and any magnitude whose bits reach the
    // infinity pattern is an infinity or a NaN.
    constexpr std::int32_t magnitudeBits = 0x7fffffff, infinityBits = 0x7f800000;

    // Sixteen running maxima side by side, so that the compiler keeps several independent
    // chains of vector comparisons going instead of one.
    constexpr int lanes = 16;
    std::int32_t highestOfLane[lanes] = {};
    std::int32_t highest = 0;

    const auto largestBits = [] (std::int32_t largest, const float* sample) noexcept
    {
        std::int32_t bits;
        std::memcpy (&bits, sample, sizeof bits);
        return std::max (largest, bits & magnitudeBits);
    };

    const auto* samples = block.getReadPointer (channel);
    const auto numSamples = block.getNumSamples();
    int i = 0;

    // Whole groups of sixteen, where sample i + lane always feeds the same lane; with 37 samples
    // this covers 0 to 31, and the loop below takes 32 to 36.
    for (; i + lanes <= numSamples; i += lanes)
        for (int lane = 0; lane < lanes; ++lane)
            highestOfLane[lane] = largestBits (highestOfLane[lane], samples + i + lane);

    for (; i < numSamples; ++i)
        highest = largestBits (highest, samples + i);

    for (auto laneHighest : highestOfLane)
        highest = std::max (highest, laneHighest);

    // A non-finite sample would come out here as an infinity or NaN bit pattern, so such a channel
    // takes JUCE's slower answer instead.
    if (highest >= infinityBits)
        return block.getMagnitude (channel, 0, numSamples);

    float peak;
    std::memcpy (&peak, &highest, sizeof peak);
    return peak;
}

// Positions in a slot's values; the order must stay the same as the array that publish builds.
enum Field
{
    inputLeft, inputRight, inputAll,
    compressedLeft, compressedRight, compressedAll,
    outputLeft, outputRight, outputAll,
    deepestReduction
};
} // namespace

BlockPeaks measurePeaks (const juce::AudioBuffer<float>& block) noexcept
{
    BlockPeaks peaks;

    // Over all channels in channel order, as getMagnitude takes them (a NaN is passed over).
    for (int channel = 0; channel < block.getNumChannels(); ++channel)
    {
        const auto peak = channelPeak (block, channel);
        peaks.all = juce::jmax (peaks.all, peak);

        // Channel 0 fills both sides so that a mono block shows on both; channel 1 then replaces
        // the right side.
        if (channel == 0)
            peaks.left = peaks.right = peak;
        else if (channel == 1)
            peaks.right = peak;
    }

    return peaks;
}

void BlockLevels::combineWith (const BlockLevels& later) noexcept
{
    // The flag follows the latest block, so a run that ends bypassed reads as bypassed even when
    // its earlier blocks carried levels.
    bypassed = later.bypassed;

    if (later.bypassed)
        return;

    for (auto [mine, theirs] : { std::pair { &input, &later.input },
                                 std::pair { &compressed, &later.compressed },
                                 std::pair { &output, &later.output } })
    {
        mine->left = juce::jmax (mine->left, theirs->left);
        mine->right = juce::jmax (mine->right, theirs->right);
        mine->all = juce::jmax (mine->all, theirs->all);
    }

    // Reductions are 0 dB or below, so the deeper one is the smaller: -3 and -6 give -6.
    deepestReductionDb = juce::jmin (deepestReductionDb, later.deepestReductionDb);
}

//==============================================================================
void MeterFeed::prepare (double sampleRate) noexcept
{
    preparedSampleRate.store (sampleRate);
    // The release increment pairs with the reader's acquire load of the count, so a reader that
    // sees the new count also reads this rate.
    preparations.fetch_add (1, std::memory_order_release);
}

void MeterFeed::publish (const BlockLevels& levels) noexcept
{
    const auto index = published.load (std::memory_order_relaxed);
    // Index 1025 lands in slot 1 and overwrites the block published 1024 earlier.
    auto& slot = slots[(size_t) (index % capacity)];

    const float values[] = { levels.input.left,      levels.input.right,      levels.input.all,
                             levels.compressed.left, levels.compressed.right, levels.compressed.all,
                             levels.output.left,     levels.output.right,     levels.output.all,
                             levels.deepestReductionDb };

    for (size_t i = 0; i < slot.values.size(); ++i)
        slot.values[i].store (values[i], std::memory_order_relaxed);

    slot.bypassed.store (levels.bypassed, std::memory_order_relaxed);
    // This release store comes after every slot store, so a reader that acquires the new count
    // finds this slot already filled.
    published.store (index + 1, std::memory_order_release);
}

void MeterFeed::publishBypassed() noexcept
{
    BlockLevels bypassed;
    bypassed.bypassed = true;
    publish (bypassed);
}

BlockLevels MeterFeed::levelsAt (std::uint64_t index) const noexcept
{
    const auto& slot = slots[(size_t) (index % capacity)];
    const auto value = [&slot] (Field field) { return slot.values[(size_t) field].load (std::memory_order_relaxed); };

    BlockLevels levels;
    levels.input = { value (inputLeft), value (inputRight), value (inputAll) };
    levels.compressed = { value (compressedLeft), value (compressedRight), value (compressedAll) };
    levels.output = { value (outputLeft), value (outputRight), value (outputAll) };
    levels.deepestReductionDb = value (deepestReduction);
    levels.bypassed = slot.bypassed.load (std::memory_order_relaxed);
    return levels;
}

//==============================================================================
MeterFeed::Reader::Reader (const MeterFeed& feedToRead) noexcept
    : feed (feedToRead), position (feedToRead.published.load (std::memory_order_acquire))
{
}

bool MeterFeed::Reader::read (BlockLevels& levels) noexcept
{
    const auto end = feed.published.load (std::memory_order_acquire);

    if (end == position)
        return false;

    // Fallen behind by more than the ring holds: the whole ring, the newest blocks there are.
    auto index = end - position > (std::uint64_t) capacity ? end - (std::uint64_t) capacity : position;

    // Starts from default levels (zero peaks, no reduction, not bypassed). For example, with
    // position 100 and end 2000, the gap of 1900 exceeds 1024, so blocks 976 to 1999 are folded
    // in.
    BlockLevels combined;

    for (; index < end; ++index)
        combined.combineWith (feed.levelsAt (index));

    position = end;
    levels = combined;
    return true;
}

std::optional<double> MeterFeed::Reader::takePreparedSampleRate() noexcept
{
    const auto count = feed.preparations.load (std::memory_order_acquire);

    // preparationsSeen starts at 0, so a reader made after a prepare still takes that rate on its
    // first call.
    if (count == preparationsSeen)
        return std::nullopt;

    preparationsSeen = count;
    return feed.preparedSampleRate.load();
}
