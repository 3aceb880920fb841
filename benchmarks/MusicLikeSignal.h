#pragma once

// The music-like audio of the speed benchmarks, on its own so that a program that hosts the
// built plug-in (and so does not link its code) can feed it the same audio.

#include <juce_audio_basics/juce_audio_basics.h>

namespace Bench
{
constexpr double sampleRate = 48000.0;

/** 60 s of music-like stereo audio at 48 kHz, made once: kick, snare, hi-hat, bass, chords and
    a lead at 120 BPM, peaking near -1 dBFS, the right channel differently mixed from the left. */
const juce::AudioBuffer<float>& musicLikeSignal();
} // namespace Bench
