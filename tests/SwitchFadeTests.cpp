// No switch thrown while audio plays clicks: a 200 Hz tone at 0.5 under about 10 dB of gain
// reduction, and each switch of the signal path (oversampling on and off, every change of
// factor in both faces, either bypass both ways, a face switch, the side-chain on and off):
// in the 30 ms after the switch no step from one sample to the next is larger than 1.5 times
// the larger of the steady steps before and after it. After the fade the new path sounds as
// it would have without the switch.

#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

/** The same compression in both faces: "Kick Drum" (ratio 5, attack 8 ms, release 100 ms) at
    -20 dB, no make-up, no output gain; the tone's reduction is about 11 dB. */
void compressTheToneInBothFaces (ProcessorHarness& h)
{
    h.set ("presetChoicesSmallUI", 2.0f);
    h.set ("thresholdSmallUI", -20.0f);
    h.set ("makeupSmallUI", 0.0f);
    h.set ("makeup", 0.0f);
    h.set ("threshold", -20.0f);
    h.set ("ratio", 5.0f);
    h.set ("attack", 8.0f);
    h.set ("release", 100.0f);
    h.set ("knee", 1.0f);
}

struct Switch
{
    const char* name;
    std::function<void (ProcessorHarness&)> before, after;
    bool hostBypassBefore = false, hostBypassAfter = false;
};

void set (ProcessorHarness& h, std::initializer_list<std::pair<const char*, float>> values)
{
    for (const auto& [id, value] : values)
        h.set (id, value);
}

const Switch switches[] = {
    { "oversampling on (advanced, 4x)", [] (auto& h) { set (h, { { "simpleInterface", 0 }, { "oversampling", 0 }, { "os4X", 1 } }); },
      [] (auto& h) { h.set ("oversampling", 1.0f); } },
    { "oversampling off from 4x (advanced)", [] (auto& h) { set (h, { { "simpleInterface", 0 }, { "oversampling", 1 }, { "os4X", 1 } }); },
      [] (auto& h) { h.set ("oversampling", 0.0f); } },
    { "2x to 4x (advanced)", [] (auto& h) { set (h, { { "simpleInterface", 0 }, { "oversampling", 1 }, { "os4X", 0 } }); },
      [] (auto& h) { h.set ("os4X", 1.0f); } },
    { "4x to 8x (advanced)", [] (auto& h) { set (h, { { "simpleInterface", 0 }, { "oversampling", 1 }, { "os4X", 1 } }); },
      [] (auto& h) { set (h, { { "os4X", 0 }, { "os8X", 1 } }); } },
    { "8x to 2x (advanced)", [] (auto& h) { set (h, { { "simpleInterface", 0 }, { "oversampling", 1 }, { "os4X", 0 }, { "os8X", 1 } }); },
      [] (auto& h) { h.set ("os8X", 0.0f); } },
    { "oversampling on (simple, 8x)", [] (auto& h) { set (h, { { "oversampleSmallUI", 0 }, { "os4XSmallUI", 0 }, { "os8XSmallUI", 1 } }); },
      [] (auto& h) { h.set ("oversampleSmallUI", 1.0f); } },
    { "4x to 2x (simple)", [] (auto& h) { set (h, { { "oversampleSmallUI", 1 }, { "os4XSmallUI", 1 } }); },
      [] (auto& h) { h.set ("os4XSmallUI", 0.0f); } },
    { "oversampling off from 8x (simple)", [] (auto& h) { set (h, { { "oversampleSmallUI", 1 }, { "os4XSmallUI", 0 }, { "os8XSmallUI", 1 } }); },
      [] (auto& h) { h.set ("oversampleSmallUI", 0.0f); } },
    { "\"bypass\" on", [] (auto& h) { set (h, { { "simpleInterface", 0 } }); }, [] (auto& h) { h.set ("bypass", 1.0f); } },
    { "\"bypass\" off at 4x", [] (auto& h) { set (h, { { "simpleInterface", 0 }, { "oversampling", 1 }, { "bypass", 1 } }); },
      [] (auto& h) { h.set ("bypass", 0.0f); } },
    { "the host's bypass on", [] (auto& h) { set (h, { { "simpleInterface", 0 } }); }, [] (auto&) {}, false, true },
    { "the host's bypass off at 8x", [] (auto& h) { set (h, { { "oversampleSmallUI", 1 }, { "os4XSmallUI", 0 }, { "os8XSmallUI", 1 } }); },
      [] (auto&) {}, true, false },
    { "advanced to simple face, 4x to the base rate", [] (auto& h) { set (h, { { "simpleInterface", 0 }, { "oversampling", 1 }, { "os4X", 1 } }); },
      [] (auto& h) { h.set ("simpleInterface", 1.0f); } },
    { "simple to advanced face", [] (auto& h) { set (h, { { "simpleInterface", 1 } }); }, [] (auto& h) { h.set ("simpleInterface", 0.0f); } },
    { "side-chain on", [] (auto& h) { set (h, { { "simpleInterface", 0 } }); }, [] (auto& h) { h.set ("sidechainEnabled", 1.0f); } },
    { "side-chain off, 4x", [] (auto& h) { set (h, { { "simpleInterface", 0 }, { "oversampling", 1 }, { "sidechainEnabled", 1 } }); },
      [] (auto& h) { h.set ("sidechainEnabled", 0.0f); } },
};

/** The largest step from one sample to the next of a channel over [start, end). */
float largestStep (const juce::AudioBuffer<float>& audio, int channel, int start, int end)
{
    float largest = 0.0f;

    for (int i = std::max (1, start); i < end; ++i)
        largest = std::max (largest, std::abs (audio.getSample (channel, i) - audio.getSample (channel, i - 1)));

    return largest;
}

/** Two seconds of the tone with the switch thrown after one (at a block boundary), in the
    harness's blocks; the side-chain carries the same tone. */
juce::AudioBuffer<float> toneAcrossTheSwitch (ProcessorHarness& h, const Switch& s, int switchAt)
{
    compressTheToneInBothFaces (h);
    s.before (h);

    const auto tone = sine (sampleRate, 0.5f, 200.0);
    const auto signal = h.makeSignal (2 * switchAt, tone, tone);
    juce::AudioBuffer<float> output (signal);
    juce::MidiBuffer midi;

    for (int start = 0; start < signal.getNumSamples(); start += blockSize)
    {
        if (start == switchAt)
            s.after (h);

        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, blockSize);
        const bool hostBypassed = start < switchAt ? s.hostBypassBefore : s.hostBypassAfter;

        if (hostBypassed)
            h.processor.processBlockBypassed (block, midi);
        else
            h.process (block);

        h.processor.timerCallback(); // the host learns the latency
    }

    return output;
}
} // namespace

TEST (SwitchFades, NoSwitchOfThePathClicks)
{
    const int switchAt = (int) sampleRate / blockSize * blockSize;
    const int afterWindow = (int) (0.03 * sampleRate);

    for (const auto& s : switches)
    {
        SCOPED_TRACE (s.name);
        ProcessorHarness h (sampleRate, blockSize);
        const auto output = toneAcrossTheSwitch (h, s, switchAt);

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto steadyBefore = largestStep (output, channel, switchAt - (int) (0.1 * sampleRate), switchAt);
            const auto steadyAfter = largestStep (output, channel, switchAt + (int) (0.5 * sampleRate), switchAt + (int) (0.7 * sampleRate));
            const auto atTheSwitch = largestStep (output, channel, switchAt, switchAt + afterWindow);

            EXPECT_LE (atTheSwitch, 1.5f * std::max (steadyBefore, steadyAfter))
                << "channel " << channel << ": steady " << steadyBefore << " before and " << steadyAfter << " after";
        }
    }
}

TEST (SwitchFades, TheToneIsCompressedByAboutTenDecibels)
{
    // The fixture of the test above: the steady output is the tone at about 11 dB below it.
    ProcessorHarness h (sampleRate, blockSize);
    compressTheToneInBothFaces (h);
    h.useAdvancedInterface();
    compressTheToneInBothFaces (h);

    const auto signal = h.makeSignal (48000, sine (sampleRate, 0.5f, 200.0));
    const auto output = h.processInBlocks (signal, { blockSize });
    const auto reductionDb = juce::Decibels::gainToDecibels (rmsOf (output, 0, 24000, 24000) / rmsOf (signal, 0, 24000, 24000));

    EXPECT_NEAR (reductionDb, -11.0f, 1.5f);
}

TEST (SwitchFades, AfterTheFadeTheNewPathSoundsAsIfItHadRunAllAlong)
{
    // A switch of factor while the tone plays, against a processor that ran at the new factor
    // from the start: once the fade is over, the oversampler that took over (primed with the
    // recent input) gives what the one that ran all along gives.
    ProcessorHarness switched (sampleRate, blockSize), allAlong (sampleRate, blockSize);

    for (auto* h : { &switched, &allAlong })
    {
        compressTheToneInBothFaces (*h);
        set (*h, { { "simpleInterface", 0 }, { "oversampling", 1 }, { "os4X", 0 }, { "os8X", 1 } });
    }

    switched.set ("os8X", 0.0f); // 2x first

    const auto tone = sine (sampleRate, 0.5f, 200.0);
    const auto signal = switched.makeSignal (48000, tone);
    juce::AudioBuffer<float> a (signal), b (signal);

    for (int start = 0; start < signal.getNumSamples(); start += blockSize)
    {
        if (start == 12800)
            switched.set ("os8X", 1.0f);

        juce::AudioBuffer<float> blockA (a.getArrayOfWritePointers(), a.getNumChannels(), start, blockSize);
        juce::AudioBuffer<float> blockB (b.getArrayOfWritePointers(), b.getNumChannels(), start, blockSize);
        switched.process (blockA);
        allAlong.process (blockB);
    }

    // The gain computers differ by what the fade's 5 ms at 2x left; well after the attack and
    // release the outputs agree.
    const auto from = 12800 + (int) (0.3 * sampleRate);
    float largest = 0.0f;

    for (int i = from; i < signal.getNumSamples(); ++i)
        largest = std::max (largest, std::abs (a.getSample (0, i) - b.getSample (0, i)));

    EXPECT_LT (largest, 1.0e-5f);
}

TEST (SwitchFades, TheFirstBlockAtANewFactorRunsWithItsCoefficients)
{
    ProcessorHarness h (sampleRate, blockSize);
    compressTheToneInBothFaces (h);
    set (h, { { "simpleInterface", 0 }, { "oversampling", 1 }, { "os4X", 1 } });
    h.process (blockSize, sine (sampleRate, 0.5f, 200.0));

    const auto& stage = h.processor.compressor.reductionStage;

    for (const auto& [fourTimes, eightTimes, factor] : { std::tuple (0.0f, 1.0f, 8.0f), std::tuple (0.0f, 0.0f, 2.0f), std::tuple (1.0f, 0.0f, 4.0f) })
    {
        SCOPED_TRACE (factor);
        set (h, { { "os4X", fourTimes }, { "os8X", eightTimes } });
        h.process (blockSize, sine (sampleRate, 0.5f, 200.0));

        EXPECT_EQ (stage.oversamplingFactor, factor);
        EXPECT_EQ (stage.attackCoefficient, timeConstantCoefficient ((float) sampleRate, 0.008f, factor));
        EXPECT_EQ (stage.releaseCoefficient, timeConstantCoefficient ((float) sampleRate, 0.1f, factor));
    }
}

TEST (SwitchFades, AChangeOfMindDuringAFadeNeverJumps)
{
    // "bypass" on and off again within a fade, and a factor switched twice within one: the
    // output moves no faster than the steadier of the two paths it was between does (the
    // bypassed tone, the compressed one).
    ProcessorHarness h (sampleRate, 64);
    compressTheToneInBothFaces (h);
    set (h, { { "simpleInterface", 0 }, { "oversampling", 1 }, { "os4X", 1 } });

    const auto tone = sine (sampleRate, 0.5f, 200.0);
    const auto signal = h.makeSignal (48000, tone);
    juce::AudioBuffer<float> output (signal);

    for (int start = 0, block = 0; start < signal.getNumSamples(); start += 64, ++block)
    {
        if (block == 300) h.set ("bypass", 1.0f);
        if (block == 302) h.set ("bypass", 0.0f);
        if (block == 400) h.set ("os4X", 0.0f);
        if (block == 401) h.set ("os8X", 1.0f);

        juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), output.getNumChannels(), start, 64);
        h.process (view);
    }

    const auto steady = std::max ({ largestStep (output, 0, 15000, 19200), largestStep (output, 0, 40000, 48000), largestStep (signal, 0, 0, 48000) });
    EXPECT_LE (largestStep (output, 0, 19200, 30000), 1.5f * steady);
}
