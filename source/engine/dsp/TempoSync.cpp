#include "engine/dsp/SimpleCompressor.h"

#include "engine/ParameterWrites.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <optional>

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

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    playHead->getCurrentPosition (tempoGrid.currentPosition);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    const double bpm = isUsableTempo (tempoGrid.currentPosition.bpm) ? tempoGrid.currentPosition.bpm : (double) currentBpm.load();
    const double beatsPerSample = 1.0 / (tempoGrid.samplesPerMinute / bpm);
    const auto firstPosition = musicalPositionOfPiece (*position, numSamples, bpm, beatsPerSample);

    // At the start of each step the release is decided from the position of the last sample of
    // the step before (or, with none seen yet, of this piece's first sample): held during one
    // half of every grid period, released in the other.
    if (pieceBeginsStep && (tempoGrid.hasLastPosition || firstPosition.has_value()))
    {
        const float period = syncNoteValue() * 0.5f;
        const float half = period * 0.5f;
        const double decidingPosition = tempoGrid.hasLastPosition ? tempoGrid.lastPpqPosition : *firstPosition;

        // A floored remainder, so that the grid runs on through negative positions (pre-roll).
        double phase = std::fmod (decidingPosition, static_cast<double> (period));

        if (phase < 0.0)
            phase += period;

        releaseHeldThisStep = shiftSyncHoldPositionParam->get() ? phase > half : phase < half;
    }

    if (releaseHeldThisStep)
        reductionStage.holdRelease();
    else
        reductionStage.setReleaseMs (releaseParam->get());

    if (numSamples > 0 && firstPosition.has_value())
    {
        tempoGrid.lastPpqPosition = *firstPosition + (double) (numSamples - 1) * beatsPerSample;
        tempoGrid.hasLastPosition = true;
    }
}

std::optional<double> SimpleCompressor::musicalPositionOfPiece (const juce::AudioPlayHead::PositionInfo& position, int numSamples, double bpm, double beatsPerSample) noexcept
{
    const auto ppq = position.getPpqPosition();

    if (! ppq.hasValue() || ! std::isfinite (*ppq))
        return std::nullopt;

    // Hosts round the positions they give (Ardour to 1/1920 of a beat), each block's afresh.
    // While the host's timeline runs on from the piece before at a steady tempo, the position is
    // counted on from where it was last taken, so that it does not depend on where the host's
    // blocks begin; a jump of the timeline or a change of tempo takes the host's position again.
    const auto timelineSample = position.getTimeInSamples();

    if (! timelineSample.hasValue())
    {
        tempoGrid.anchored = false;
        return *ppq;
    }

    if (! (tempoGrid.anchored && *timelineSample == tempoGrid.nextTimelineSample && bpm == tempoGrid.anchorBpm))
    {
        tempoGrid.anchored = true;
        tempoGrid.anchorTimelineSample = *timelineSample;
        tempoGrid.anchorPpqPosition = *ppq;
        tempoGrid.anchorBpm = bpm;
    }

    tempoGrid.nextTimelineSample = *timelineSample + numSamples;
    return tempoGrid.anchorPpqPosition + (double) (*timelineSample - tempoGrid.anchorTimelineSample) * beatsPerSample;
}

void SimpleCompressor::applyReleaseHold()
{
    const float hold = releaseHoldParam->get();

    if (hold <= 1.0f)
        return;

    // Once per step: the time since the reduction last deepened moves on by the step, and a
    // reduction deeper than any since the hold was armed, in the step before, arms it again.
    if (pieceBeginsStep)
    {
        const auto sampleRate = static_cast<float> (reductionStage.sampleRate);
        releaseHoldElapsedMs += static_cast<double> (grid.stepLength()) / sampleRate * 1000.0;

        if (stepBeforeDeepestDb < releaseHoldLowestDb)
        {
            releaseHoldLowestDb = stepBeforeDeepestDb;
            releaseHoldElapsedMs = 0.0;
        }

        // Held for the hold time; at exactly the hold time the release wins.
        releaseHeldThisStep = releaseHoldElapsedMs < hold;

        // A whole release after the hold without a deeper reduction: the hold re-arms itself.
        if (releaseHoldElapsedMs >= releaseParam->get() + hold)
        {
            releaseHoldLowestDb = 0.0f;
            releaseHoldElapsedMs = 0.0;
        }
    }

    if (releaseHeldThisStep)
        reductionStage.holdRelease();
    else
        reductionStage.setReleaseMs (releaseParam->get());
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
