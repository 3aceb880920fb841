#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The host's musical position as the beat-grid hold of the release sees it: the last position
    record, and the position, in quarter notes, of the last sample of the last piece seen. */
struct TempoGrid
{
    juce::AudioPlayHead::CurrentPositionInfo currentPosition;
    double samplesPerMinute = 0.0;
    double lastPpqPosition = 0.0;
    bool hasLastPosition = false;
};
