// The same sound whatever blocks the host sends: with steady parameters, the output of the same
// audio cut into blocks of any size from 1 to 8192, varying within a run, and under any prepared
// maximum at least as large, is that of 512-sample blocks, with every automatic setting, both
// holds and the tempo sync, in both faces and at every oversampling factor.

#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
struct Settings
{
    const char* name;
    std::vector<std::pair<const char*, float>> parameters;
};

const Settings settingsTable[] = {
    { "automatic attack, release and threshold",
      { { "simpleInterface", 0.0f }, { "makeup", 0.0f }, { "autoAttack", 1.0f }, { "autoRelease", 1.0f }, { "autoThreshold", 1.0f } } },
    { "every automatic setting at 4x, mix 0.6",
      { { "simpleInterface", 0.0f }, { "autoAttack", 1.0f }, { "autoRelease", 1.0f }, { "autoThreshold", 1.0f }, { "autoKnee", 1.0f },
        { "makeup", 1.0f }, { "oversampling", 1.0f }, { "os4X", 1.0f }, { "mix", 0.6f } } },
    { "release synced to the tempo with automatic attack and threshold at 2x",
      { { "simpleInterface", 0.0f }, { "makeup", 0.0f }, { "syncReleaseToBpm", 1.0f }, { "syncChoices", 3.0f }, { "autoAttack", 1.0f },
        { "autoThreshold", 1.0f }, { "oversampling", 1.0f }, { "os4X", 0.0f } } },
    { "beat-grid hold at 8x",
      { { "simpleInterface", 0.0f }, { "makeup", 1.0f }, { "threshold", -30.0f }, { "holdReleaseSync", 1.0f }, { "syncChoices", 1.0f },
        { "release", 80.0f }, { "oversampling", 1.0f }, { "os4X", 0.0f }, { "os8X", 1.0f } } },
    { "release hold with automatic attack",
      { { "simpleInterface", 0.0f }, { "makeup", 1.0f }, { "threshold", -28.0f }, { "releaseHold", 60.0f }, { "release", 120.0f },
        { "autoAttack", 1.0f } } },
    { "side-chain keyed, automatic times",
      { { "simpleInterface", 0.0f }, { "makeup", 0.0f }, { "threshold", -25.0f }, { "sidechainEnabled", 1.0f }, { "autoAttack", 1.0f },
        { "autoRelease", 1.0f } } },
    { "simple face, \"Automatic\"", { { "presetChoicesSmallUI", 4.0f } } },
    { "simple face, \"Sync\" at 8x", { { "presetChoicesSmallUI", 6.0f }, { "oversampleSmallUI", 1.0f }, { "os4XSmallUI", 0.0f }, { "os8XSmallUI", 1.0f } } },
    { "simple face, \"Bass\" at 2x", { { "presetChoicesSmallUI", 7.0f }, { "oversampleSmallUI", 1.0f }, { "os4XSmallUI", 0.0f } } },
};

struct Scheme
{
    const char* name;
    std::vector<int> blockSizes;
    int preparedMaximum;
};

/** Random block sizes from 1 to 8192, most of them short. */
std::vector<int> varyingBlockSizes()
{
    std::mt19937 random (7);
    std::vector<int> sizes;

    for (int i = 0; i < 200; ++i)
    {
        const auto kind = random() % 4;
        sizes.push_back (kind == 0 ? 1 + (int) (random() % 8) : kind == 1 ? 1 + (int) (random() % 700) : kind == 2 ? 512 : 1 + (int) (random() % 8192));
    }

    return sizes;
}

const Scheme schemes[] = {
    { "blocks of 64", { 64 }, 64 },
    { "blocks of 64 under a prepared 8192", { 64 }, 8192 },
    { "blocks of 333 and 4096", { 333, 4096 }, 4096 },
    { "blocks of 8192", { 8192 }, 8192 },
    { "sizes from 1 to 8192 varying within the run", varyingBlockSizes(), 8192 },
};

constexpr double sampleRate = 48000.0;
constexpr double bpm = 120.0;

/** Processes the signal in the given blocks, the host's play head moving on with the audio. */
juce::AudioBuffer<float> processWithPlayHead (ProcessorHarness& h, const juce::AudioBuffer<float>& signal, const std::vector<int>& blockSizes)
{
    juce::AudioBuffer<float> output (signal);
    size_t next = 0;

    for (int start = 0; start < signal.getNumSamples();)
    {
        const auto length = juce::jmin (blockSizes[next], signal.getNumSamples() - start);
        next = (next + 1) % blockSizes.size();

        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
        h.playHead.set (bpm, 2.0 + start / sampleRate * bpm / 60.0);
        h.process (block);
        start += length;
    }

    return output;
}

std::unique_ptr<ProcessorHarness> preparedWith (const Settings& settings, int preparedMaximum)
{
    auto h = std::make_unique<ProcessorHarness> (sampleRate, preparedMaximum);

    for (const auto& [id, value] : settings.parameters)
        h->set (id, value);

    return h;
}

/** The largest difference between two outputs' main channels. */
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int& where)
{
    float largest = 0.0f;

    for (int channel = 0; channel < 2; ++channel)
    {
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const auto difference = std::abs (a.getSample (channel, i) - b.getSample (channel, i));

            if (! (difference <= largest))
            {
                largest = difference;
                where = i;
            }
        }
    }

    return largest;
}
} // namespace

TEST (HostBlocks, TheOutputDoesNotDependOnHowTheHostCutsTheAudio)
{
    const auto signalLength = (int) (3.0 * sampleRate);

    for (const auto& settings : settingsTable)
    {
        SCOPED_TRACE (settings.name);
        auto reference = preparedWith (settings, 512);
        const auto signal = reference->makeSignal (signalLength, drumsAndBass (sampleRate), drumsAndBass (sampleRate * 0.9));
        const auto expected = processWithPlayHead (*reference, signal, { 512 });

        int where = -1;
        ASSERT_GT (largestDifference (expected, signal, where), 0.05f) << "the settings change the sound";

        for (const auto& scheme : schemes)
        {
            SCOPED_TRACE (scheme.name);
            auto h = preparedWith (settings, scheme.preparedMaximum);
            const auto output = processWithPlayHead (*h, signal, scheme.blockSizes);

            EXPECT_LE (largestDifference (output, expected, where), 1.0e-4f) << "at sample " << where;
        }
    }
}

TEST (HostBlocks, BlocksOfOneSampleSoundLikeBlocksOf512)
{
    // The hardest cut: every sample a block of its own (half a second).
    const auto signalLength = (int) (0.5 * sampleRate);

    for (const auto* settings : { &settingsTable[1], &settingsTable[3], &settingsTable[7] })
    {
        SCOPED_TRACE (settings->name);
        auto reference = preparedWith (*settings, 512);
        auto h = preparedWith (*settings, 1);
        const auto signal = reference->makeSignal (signalLength, drumsAndBass (sampleRate), drumsAndBass (sampleRate * 0.9));

        const auto expected = processWithPlayHead (*reference, signal, { 512 });
        const auto output = processWithPlayHead (*h, signal, { 1 });

        int where = -1;
        EXPECT_LE (largestDifference (output, expected, where), 1.0e-4f) << "at sample " << where;
    }
}

TEST (HostBlocks, TimingIsTheSameAtEverySampleRate)
{
    // The clock's cells and steps, the crest factor's smoothing and the holds are times, not
    // sample counts: in 512-sample blocks at 44.1, 48 and 96 kHz, the cells last about 10.7 ms
    // and the automatic times follow a change of material (music, then a steady tone) at the
    // same pace, 150 ms after the change as at its end.
    std::vector<double> attacks, releases;

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        ProcessorHarness h (rate, 512);
        h.useAdvancedInterface();
        h.set ("autoAttack", 1.0f);
        h.set ("autoRelease", 1.0f);

        const auto cellMs = 1000.0 * h.processor.compressor.grid.cellLength() / rate;
        EXPECT_NEAR (cellMs, 10.67, 0.1);

        const auto music = drumsAndBass (rate);
        const auto changeAt = (int) (2.0 * rate);
        const auto signal = h.makeSignal ((int) (2.15 * rate), [&] (int channel, int i)
        {
            return i < changeAt ? music (channel, i) : 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / rate);
        });
        h.processInBlocks (signal, { 512 });

        attacks.push_back (h.processor.compressor.reductionStage.attackSeconds);
        releases.push_back (h.processor.compressor.reductionStage.releaseSeconds);
    }

    for (size_t i = 1; i < attacks.size(); ++i)
    {
        EXPECT_NEAR (attacks[i], attacks[0], 0.05 * attacks[0]);
        EXPECT_NEAR (releases[i], releases[0], 0.05 * releases[0]);
    }
}

namespace
{
/** A host's transport as Ardour reports it: the timeline position in samples, and the musical
    position rounded down to 1/1920 of a quarter note at each block. */
struct TransportPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        const auto quarterNotes = (double) timelineSample / sampleRate * tempo / 60.0;

        PositionInfo info;
        info.setBpm (tempo);
        info.setIsPlaying (playing);
        info.setTimeInSamples (timelineSample);
        info.setPpqPosition (roundsToTicks ? std::floor (quarterNotes * 1920.0) / 1920.0 : quarterNotes);
        return info;
    }

    juce::int64 timelineSample = 0;
    bool playing = false;
    double tempo = bpm;
    bool roundsToTicks = true;
};

/** Some blocks of silence with the transport stopped, then the signal from the timeline's
    start with the transport playing, in blocks of the given size; the output while playing. */
juce::AudioBuffer<float> renderAfterPreRoll (const Settings& settings, const juce::AudioBuffer<float>& signal, int preRollSamples, int blockSize,
                                             TransportPlayHead transport = {})
{
    auto h = preparedWith (settings, blockSize);
    h->processor.setPlayHead (&transport);

    for (int done = 0; done < preRollSamples; done += blockSize)
        h->process (juce::jmin (blockSize, preRollSamples - done), constant (0.0f));

    juce::AudioBuffer<float> output (signal);
    transport.playing = true;

    for (int start = 0; start < signal.getNumSamples(); start += blockSize)
    {
        const auto length = juce::jmin (blockSize, signal.getNumSamples() - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
        transport.timelineSample = start;
        h->process (block);
    }

    h->processor.setPlayHead (nullptr);
    return output;
}
} // namespace

TEST (HostBlocks, ARenderSoundsLikePlaybackHoweverLongTheHostRanBefore)
{
    // Hosts run a plug-in while their transport stands (Ardour, for a few seconds before an
    // export), for as many samples as it happens: playback in blocks of 64 after 2 s and 320
    // samples of that, and a render in blocks of 1024 after 3 s and 1536 samples, give the
    // same audio, because the compressor's clock follows the host's timeline once it plays
    // (after a second of silence every state has settled alike). The beat-grid hold counts the
    // musical position on from where the transport started, so positions that the host rounds
    // at every block do not move its decisions.
    const auto signalLength = (int) (2.5 * sampleRate);

    for (const auto* settings : { &settingsTable[0], &settingsTable[1], &settingsTable[3], &settingsTable[7] })
    {
        SCOPED_TRACE (settings->name);
        ProcessorHarness maker;
        const auto signal = maker.makeSignal (signalLength, drumsAndBass (sampleRate), drumsAndBass (sampleRate * 0.9));

        const auto playback = renderAfterPreRoll (*settings, signal, 2 * 48000 + 320, 64);
        const auto render = renderAfterPreRoll (*settings, signal, 3 * 48000 + 1536, 1024);

        int where = -1;
        EXPECT_LE (largestDifference (playback, render, where), 1.0e-4f) << "at sample " << where;
    }
}

TEST (HostBlocks, TheBeatGridHoldIsDecidedOnTheHostsTimelineNotOnItsRoundedPositions)
{
    // At 93.7 bpm a host that rounds its musical position down to 1/1920 of a quarter note at
    // every block (as Ardour does) reports positions up to 16 samples early, by a different
    // amount at each block: the hold decides as it does with exact positions.
    for (const auto* settings : { &settingsTable[3] })
    {
        SCOPED_TRACE (settings->name);
        ProcessorHarness maker;
        const auto signal = maker.makeSignal ((int) (4.0 * sampleRate), drumsAndBass (sampleRate));

        TransportPlayHead exact, rounded;
        exact.tempo = rounded.tempo = 93.7;
        exact.roundsToTicks = false;

        const auto a = renderAfterPreRoll (*settings, signal, 0, 64, exact);
        const auto b = renderAfterPreRoll (*settings, signal, 0, 64, rounded);

        int where = -1;
        EXPECT_LE (largestDifference (a, b, where), 1.0e-4f) << "at sample " << where;
    }
}

TEST (HostBlocks, ALocateOrALoopMovesTheClockToTheTimeline)
{
    ProcessorHarness h;
    h.useAdvancedInterface();
    TransportPlayHead transport;
    transport.playing = true;
    h.processor.setPlayHead (&transport);
    auto& grid = h.processor.compressor.grid;

    const std::pair<juce::int64, int> blocks[] = { { 0, 300 }, { 300, 300 }, { 10000, 256 }, { 10256, 100 }, { 700, 64 }, { -900, 512 } };

    for (const auto& [timelineSample, length] : blocks)
    {
        transport.timelineSample = timelineSample;
        h.process (length, sine (sampleRate, 0.5f, 440.0));

        const auto expected = (int) ((((timelineSample + length) % 512) + 512) % 512);
        EXPECT_EQ (grid.positionInCell(), expected) << "block at " << timelineSample;
    }

    // Stopped, the clock runs on by itself.
    transport.playing = false;
    const auto before = grid.positionInCell();
    h.process (100, sine (sampleRate, 0.5f, 440.0));
    EXPECT_EQ (grid.positionInCell(), (before + 100) % 512);

    h.processor.setPlayHead (nullptr);
}
