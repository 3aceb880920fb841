#include "engine/dsp/SimpleCompressor.h"

#include "engine/ParameterWrites.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

// The release can follow the host tempo or a typed tempo, be held during every other half of a
// beat grid, or be held for a while after the gain reduction last deepened. A tempo release lasts
// 60000 / bpm * noteValue / 16 ms: the note value 16 is one beat, 4 a quarter of a beat.

namespace
{
constexpr float noteValues[] = { 0.5f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f };
constexpr float simpleInterfaceNoteValue = 4.0f;
constexpr float fallbackBpm = 120.0f;

/** Hosts have been seen to report a tempo of 0 while stopped; such a tempo is ignored. */
bool isUsableTempo (double bpm)
{
    return std::isfinite (bpm) && bpm > 0.0;
}
} // namespace

float SimpleCompressor::syncNoteValue() const
{
    return noteValues[juce::jlimit (0, (int) std::size (noteValues) - 1, syncChoicesParam->getIndex())];
}

void SimpleCompressor::syncReleaseToHostTempo (juce::AudioPlayHead* playHead)
{
    if (playHead == nullptr)
        return;

    const auto position = playHead->getPosition();

    if (! position.hasValue())
        return;

    const auto hostBpm = position->getBpm();

    if (! hostBpm.hasValue() || ! isUsableTempo (*hostBpm))
        return;

    const float noteValue = simpleInterfaceParam->get() ? simpleInterfaceNoteValue : syncNoteValue();

    currentBpm = static_cast<float> (*hostBpm);
    tempoReleaseMs = static_cast<float> (60000.0 / static_cast<double> (currentBpm)) * (noteValue * 0.0625f);
    reductionStage.setReleaseMs (tempoReleaseMs);
}

float SimpleCompressor::typedBpm() const noexcept
{
    // "bpm" runs from 1; a tempo of 1 or less (a typed 0 or 1) falls back to 120.
    const float bpm = bpmParam->get();
    return bpm > 1.0f ? bpm : fallbackBpm;
}

void SimpleCompressor::applyManualBpmRelease()
{
    if (! setManualBPMParam->get())
        return;

    // The typed tempo lives in "bpm", so a restored state and host automation carry it too.
    const float bpm = typedBpm();
    currentBpm = bpm;

    tempoReleaseMs = static_cast<float> (60000.0 / static_cast<double> (bpm));
    tempoReleaseMs = (syncNoteValue() * 0.0625f) * tempoReleaseMs;
    reductionStage.setReleaseMs (tempoReleaseMs);
}

void SimpleCompressor::holdReleaseOnBeatGrid (juce::AudioPlayHead* playHead, int numSamples)
{
    if (playHead == nullptr)
        return;

    const auto position = playHead->getPosition();

    if (! position.hasValue())
        return;

    if (const auto hostBpm = position->getBpm(); hostBpm.hasValue() && isUsableTempo (*hostBpm))
        currentBpm = static_cast<float> (*hostBpm);

    auto& positions = tempoGrid.samplePpqPositions;
    const auto count = std::min ((size_t) std::max (0, numSamples), positions.size());

    // The release in force for the coming block is decided from the last position stored by the
    // previous call: held during one half of every grid period, released in the other.
    if (count > 0)
    {
        const float period = syncNoteValue() * 0.5f;
        const float half = period * 0.5f;

        // A floored remainder, so that the grid runs on through negative positions (pre-roll).
        double phase = std::fmod (positions[count - 1], static_cast<double> (period));

        if (phase < 0.0)
            phase += period;

        const bool held = shiftSyncHoldPositionParam->get() ? phase > half : phase < half;

        if (held)
            reductionStage.holdRelease();
        else
            reductionStage.setReleaseMs (releaseParam->get());
    }

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    playHead->getCurrentPosition (tempoGrid.currentPosition);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    const double bpm = isUsableTempo (tempoGrid.currentPosition.bpm) ? tempoGrid.currentPosition.bpm : (double) currentBpm.load();
    const double beatsPerSample = 1.0 / (tempoGrid.samplesPerMinute / bpm);

    double offset = 0.0;

    for (size_t i = 0; i < count; ++i)
    {
        positions[i] = tempoGrid.currentPosition.ppqPosition + offset;
        offset += beatsPerSample;
    }
}

void SimpleCompressor::applyReleaseHold (int numSamples)
{
    if (releaseHoldParam->get() <= 1.0f)
        return;

    const auto sampleRate = static_cast<float> (reductionStage.sampleRate);
    releaseHoldElapsedMs += static_cast<double> (numSamples) / sampleRate * 1000.0;

    // Deepest reduction of the previous block: a deeper one re-arms the hold.
    const float deepest = reductionStage.deepestReductionDb.load();

    if (deepest < releaseHoldLowestDb)
    {
        releaseHoldLowestDb = deepest;
        releaseHoldElapsedMs = 0.0;
    }

    if (releaseHoldParam->get() >= releaseHoldElapsedMs)
        reductionStage.holdRelease();

    if (releaseHoldElapsedMs >= releaseHoldParam->get())
        reductionStage.setReleaseMs (releaseParam->get());

    if (releaseHoldElapsedMs >= releaseParam->get() + releaseHoldParam->get())
    {
        releaseHoldLowestDb = 0.0f;
        releaseHoldElapsedMs = 0.0;
    }
}

void SimpleCompressor::setManualBpm (float bpm)
{
    // "bpm" runs linearly from 1 to 250; a typed tempo outside that range pins it to an end.
    // The parameter is the hand-over to the audio thread (an atomic store); the host hears of
    // it only when the tempo actually changes.
    writePlainValue (*bpmParam, bpm);

    currentBpm = typedBpm();
}

void SimpleCompressor::configureBpmEditor (juce::TextEditor& editor)
{
    editor.setTextToShowWhenEmpty ("Bpm", juce::Colour (0xff808080));
    editor.setInputRestrictions (3, "0123456789");
    editor.setJustification (juce::Justification::centred);
    editor.setReadOnly (! setManualBPMParam->get());
    editor.setText (bpmEditorText(), false);
}

juce::String SimpleCompressor::bpmEditorText() const
{
    // The typed tempo is a whole number ("bpm" moves in steps of 1): shown as the digits the
    // box accepts, so that it can be typed over.
    if (setManualBPMParam->get())
        return juce::String (juce::roundToInt (typedBpm()));

    return juce::String (currentBpm.load());
}
