#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/** The host's musical position as the beat-grid hold of the release sees it: the last position
    record and the position, in quarter notes, of every sample of the last block. */
struct TempoGrid
{
    juce::AudioPlayHead::CurrentPositionInfo currentPosition;
    double samplesPerMinute = 0.0;
    std::vector<double> samplePpqPositions = std::vector<double> (1, 0.0);
};
