#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The host's musical position as the beat-grid hold of the release sees it: the last position
    record, the position, in quarter notes, of the last sample of the last piece seen, and the
    host's position that the count runs on from while its timeline runs on (the anchor). */
struct TempoGrid
{
    juce::AudioPlayHead::CurrentPositionInfo currentPosition;
    double samplesPerMinute = 0.0;
    double lastPpqPosition = 0.0;
    bool hasLastPosition = false;

    bool anchored = false;
    juce::int64 anchorTimelineSample = 0, nextTimelineSample = 0;
    double anchorPpqPosition = 0.0, anchorBpm = 0.0;
};
